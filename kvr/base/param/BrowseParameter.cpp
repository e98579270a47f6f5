/*
 * Adds the dialog kind to what Parameter stores and reads, as one more integer element after the
 * base class's own.
 */
#include "kvr/base/param/BrowseParameter.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

namespace {

constexpr char16_t browseModeKey[] = u"browseMode";

} // namespace

BrowseParameter::BrowseParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                                 bool visible, const std::u16string& description, const std::u16string& help,
                                 const std::u16string& owner, std::unique_ptr<ValueType> defaultValue,
                                 std::int32_t browseMode)
    : Parameter(identifier, name, editable, visible, description, help, owner, std::move(defaultValue), {}),
      browseMode_(browseMode)
{
}

void BrowseParameter::addToArray(Array& array) const
{
    Parameter::addToArray(array);
    array.addInt(browseModeKey, browseMode_, Iid::silent());
}

void BrowseParameter::fromArray(const Array& array, bool notify)
{
    // The base class reads silently, so the one announcement below comes when the mode is up to
    // date as well.
    Parameter::fromArray(array, false);
    // An array without this element gives a parameter that browses for files.
    browseMode_ = array.getInt(browseModeKey, BrowseFile);
    if (notify)
        notifyChange({}, Iid::null());
}

} // namespace kvr::base
