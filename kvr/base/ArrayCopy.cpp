/*
 * Copies the elements of one array into another and prints arrays as indented text. Both ways of
 * copying clone value by value in index order and keep an element's id where it has one;
 * cloneWithReferences also carries over the array's own settings and its current element. The
 * printing calls itself for nested arrays and for storable values, which are turned into arrays
 * first, one indent level deeper each time.
 */
#include "kvr/base/Array.h"

#include "kvr/StringConverter.h"
#include "kvr/base/ArrayElementNode.h"
#include "kvr/base/Storable.h"
#include "kvr/base/ValueType.h"
#include "kvr/base/Writer.h"

namespace kvr::base {

namespace {

constexpr char16_t lineEnd[] = u"\r\n";

std::u16string addressText(const void* address) { return StringConverter::pointerToWString(address); }

std::u16string hexText(std::uint32_t value) { return StringConverter::uintToHexWString(value, true, 8); }

} // namespace

void Array::appendArray(const Array& other, bool deep, const Iid& originator)
{
    // With an array of three elements appended to itself, room is made for six and indexes 0 to 2
    // are cloned to the end. If a clone raises midway, the elements added before it stay.
    reserve(getSize() + other.getSize());
    // Counted once: appending an array to itself copies what it held at the start.
    const std::uint32_t count = other.getSize();
    for (std::uint32_t index = 0; index < count; ++index) {
        std::unique_ptr<ValueType> copy = other.getValue(index)->clone(deep);
        // Ids are passed on only where they exist, so an element without one does not gain an id
        // by being copied. The id is put into a string of its own before the target array changes.
        if (other.hasId(index))
            addElement(std::move(copy), std::u16string(other.getId(index)), originator);
        else
            addElement(std::move(copy), originator);
    }
}

SmartPointer<Array> Array::cloneWithReferences(bool collectExternal, bool allowOutsideBase) const
{
    auto copy = makeSmartPointer<Array>();
    copy->shareLock(*this);
    // Has to come before the elements are added, so that ids occurring twice in the source can be
    // added to the copy.
    if (!uniqueIds_)
        copy->allowDuplicateIds();
    copy->reserve(getSize());
    for (std::uint32_t index = 0; index < getSize(); ++index) {
        std::unique_ptr<ValueType> value = getValue(index)->clone(true, collectExternal, allowOutsideBase);
        if (hasId(index))
            copy->addElement(std::move(value), getId(index), Iid::silent());
        else
            copy->addElement(std::move(value), Iid::silent());
    }
    copy->setTypeUid(typeUid_);
    copy->setTypeConversionMode(typeConversionMode_, Iid::silent());
    // The current element is carried over by position, since the pointer refers to an element of
    // the source. It can be set only now that the copy has its elements: position 2 here is
    // position 2 there.
    if (current_)
        copy->setCurrent(positionOf(*current_), Iid::null());
    return copy;
}

// Zero for both limits means the whole array.
void Array::dump(Writer& writer) const { dump(writer, 0, true, 0, 0, true); }

void Array::dump(Writer& writer, std::uint32_t indent, bool renumber, std::uint32_t first, std::uint32_t last,
                 bool verbose) const
{
    // The parameter hides the member function of the same name, hence the explicit this.
    if (renumber)
        this->renumber();
    const std::uint32_t size = getSize();
    // A start at or beyond the size ends the dump with a message, which includes any nonzero start
    // in an empty array.
    if (first != 0) {
        if (first >= size) {
            writer << std::u16string(u"first (") << StringConverter::uintToWString(first)
                   << std::u16string(u") is greater than the size (") << StringConverter::uintToWString(size)
                   << std::u16string(u") of the array.") << lineEnd;
            return;
        }
        writer << std::u16string(u"first element = ") << StringConverter::uintToWString(first) << lineEnd;
    }
    if (last > 0 && last < size && last < first) {
        writer << std::u16string(u"last (") << StringConverter::uintToWString(last)
               << std::u16string(u") is less than first (") << StringConverter::uintToWString(first)
               << std::u16string(u")") << lineEnd;
        return;
    }
    // The end is exclusive: of ten elements, first 2 and last 5 print indexes 2, 3 and 4. A last
    // of 0 or of 12 prints up to index 9.
    const std::uint32_t end = last == 0 || last >= size ? size : last;

    const std::u16string indentText(2 * static_cast<std::size_t>(indent), u' ');
    // Indent and dashes together fill 79 columns: indent 3 gives 6 spaces and 73 dashes. From
    // indent 40 on there are no dashes; the unsigned subtraction would wrap to a huge length
    // without the test.
    const std::size_t ruleLength = 2 * indent < 79 ? 79 - 2 * indent : 0;
    const std::u16string rule = indentText + std::u16string(ruleLength, u'-');
    const auto line = [&](const char16_t* label, const std::u16string& value) {
        writer << indentText << label << value << lineEnd;
    };

    if (verbose) {
        writer << rule << lineEnd;
        line(u"bwp      = ", addressText(getBackwardPointer()));
        // The cast fixes which base part's address is printed, as the bases of one object can have
        // different addresses.
        line(u"this     = ", addressText(static_cast<const PathNode*>(this)));
        line(u"uid      = 0x", hexText(getUid()));
        line(u"identity = 0x", hexText(typeUid_));
        line(u"size     = ", StringConverter::uintToWString(size));
        writer << rule << lineEnd;
    }
    for (std::uint32_t index = first; index < end; ++index) {
        const ArrayElement& element = *elements_[index];
        writer << indentText << element.toWString(verbose) << lineEnd;
        // Only an element that reports itself as a node may be cast to ArrayElementNode and asked
        // for its backward pointer.
        if (verbose && element.isNode()) {
            const auto& node = static_cast<const ArrayElementNode&>(element);
            line(u"bwp      = ", addressText(node.getBackwardPointer()));
            line(u"element  = ", addressText(static_cast<const LinkParent*>(&node)));
        }
        const ValueType& value = *element.getValue();
        // The limits apply to the outermost array only; nested ones are printed whole, with the
        // same renumber and verbose settings.
        if (value.getType() == ValueTypeIds::Array)
            value.toArray(false)->dump(writer, indent + 1, renumber, 0, 0, verbose);
        else if (value.getType() == ValueTypeIds::Storable)
            value.getStorable()->toArray()->dump(writer, indent + 1, renumber, 0, 0, verbose);
    }
    if (verbose)
        writer << rule << lineEnd;
}

} // namespace kvr::base
