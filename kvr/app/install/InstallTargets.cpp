/*
 * Fills a record's set of target names from the comma-separated text of a description, and keeps
 * that set out of the array form in both directions.
 */
#include "kvr/app/install/InstallTargets.h"

#include "kvr/app/install/Description_p.h"
#include "kvr/base/data/Array.h"

namespace kvr::app::install {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string trimmed(std::u16string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

} // namespace

void InstallTargets::addToArray(base::Array&) const {}

void InstallTargets::fromArray(const base::Array&, bool) {}

void InstallTargets::readDescription(const base::Array& array)
{
    // Clearing first means that a description without the key leaves an empty set, not the names
    // of an earlier read.
    targets_.clear();
    if (!array.contains(u"targets"))
        return;
    // Trimming comes before the insert, so "a" and " a" end up as one name.
    for (const std::u16string& piece : detail::splitAtCommas(array.getWString(u"targets")))
        targets_.insert(trimmed(piece));
}

} // namespace kvr::app::install
