/*
 * Finds a free name by splitting a proposal into stem and number, then counting up until
 * isNameUsed finds no match in the watched arrays. The arrays are held weakly, and each look-up
 * also clears out those that have died.
 */
#include "kvr/base/param/SimpleNameGenerator.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"

namespace kvr::base {

namespace {

constexpr char16_t prefixKey[] = u"Prefix";

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void appendBlankUnlessPresent(std::u16string& stem)
{
    if (!stem.empty() && stem.back() != u' ')
        stem += u' ';
}

} // namespace

SimpleNameGenerator::SimpleNameGenerator(const SimpleNameGenerator& other) : Storable(other), prefix_(other.prefix_) {}

SmartPointer<Storable> SimpleNameGenerator::duplicate() const
{
    return makeSmartPointer<SimpleNameGenerator>(*this);
}

void SimpleNameGenerator::addWatchedArray(Array& array)
{
    watchedArrays_.emplace_back(&array);
}

bool SimpleNameGenerator::isNameUsed(const std::u16string& name, bool exact)
{
    bool used = false;
    for (auto entry = watchedArrays_.begin(); entry != watchedArrays_.end();) {
        const SmartPointer<Array> array = entry->lock();
        if (!array) {
            entry = watchedArrays_.erase(entry);
            continue;
        }
        ++entry;
        // The loop goes on after a hit so that dead arrays further down the list are still
        // dropped.
        if (used)
            continue;
        if (exact) {
            used = array->contains(name);
            continue;
        }
        for (std::uint32_t index = 0; index < array->getSize() && !used; ++index)
            used = StringConverter::compareWStrings(array->getId(index), name, false) == 0;
    }
    return used;
}

// "Item 7" splits into "Item " and 7, "Item" into "Item " and 1. If "Item 7" is taken,
// CountFromProposal tries "Item 8" next, while CountFromOne begins at "Item 1".
std::u16string SimpleNameGenerator::generateName(const std::u16string& proposal, std::int32_t mode)
{
    if (mode != CountFromOne && mode != CountFromProposal)
        return {};

    std::size_t digitsStart = proposal.size();
    while (digitsStart > 0 && isDigit(proposal[digitsStart - 1]))
        --digitsStart;

    std::u16string stem;
    std::uint32_t number = 1;
    if (digitsStart == proposal.size()) {
        stem = proposal;
        appendBlankUnlessPresent(stem);
    } else {
        try {
            number = StringConverter::wstringToUInt(proposal.substr(digitsStart));
            stem = proposal.substr(0, digitsStart);
        } catch (const kvr::Exception& e) {
            // Another conversion failure is passed on to the caller.
            if (e.getMessageEntry() != &kvr::cat::MSG_NumberTooBig)
                throw;
            // Too many digits for a number: they are part of the name.
            stem = proposal;
            appendBlankUnlessPresent(stem);
            number = 1;
        }
    }
    // A proposal that is empty or all digits has no stem; with an empty prefix too, the name is
    // the bare number.
    if (stem.empty())
        stem = prefix_;
    if (mode == CountFromOne)
        number = 1;

    // The first number is tried as it stands, so a free proposal can come back unchanged.
    std::u16string candidate;
    do {
        candidate = stem + StringConverter::uintToWString(number);
        ++number;
    } while (isNameUsed(candidate, false));
    return candidate;
}

void SimpleNameGenerator::addToArray(Array& array) const
{
    array.addWString(prefixKey, prefix_, Iid::silent());
}

void SimpleNameGenerator::fromArray(const Array& array, bool)
{
    prefix_ = array.getWString(prefixKey);
}

} // namespace kvr::base
