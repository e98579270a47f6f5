/*
 * Applies a trimming rule to a text and saves or loads that rule as three array entries; the text
 * passed in is left unchanged.
 */
#include "kvr/base/textparam/WStringTrimmer.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"

namespace kvr::base {

namespace {

constexpr char16_t trailingKey[] = u"trailing";
constexpr char16_t leadingKey[] = u"leading";
constexpr char16_t whatKey[] = u"what";

} // namespace

std::u16string WStringTrimmer::trim(const std::u16string& text) const
{
    return StringConverter::trim(text, trailing_, leading_, what_);
}

void WStringTrimmer::addToArray(Array& array) const
{
    array.addBool(trailingKey, trailing_, Iid::null());
    array.addBool(leadingKey, leading_, Iid::null());
    array.addWChar(whatKey, what_, Iid::null());
}

void WStringTrimmer::fromArray(const Array& array, bool)
{
    // No fallback values are given here, so the array should hold the entries addToArray writes.
    trailing_ = array.getBool(trailingKey);
    leading_ = array.getBool(leadingKey);
    what_ = array.getWChar(whatKey);
}

} // namespace kvr::base
