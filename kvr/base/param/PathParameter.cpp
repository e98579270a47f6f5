/*
 * Stores, reads and announces the part of a path parameter that goes beyond a browse parameter:
 * the caption and the character-case rule. Its keys follow the base class's in the same array.
 */
#include "kvr/base/param/PathParameter.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ValueEnum.h"

namespace kvr::base {

namespace {

constexpr char16_t captionKey[] = u"caption";

} // namespace

PathParameter::PathParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                             bool visible, const std::u16string& description, const std::u16string& help,
                             const std::u16string& owner, std::unique_ptr<ValueType> defaultValue,
                             std::int32_t browseMode, const std::u16string& caption)
    : BrowseParameter(identifier, name, editable, visible, description, help, owner, std::move(defaultValue),
                      browseMode),
      caption_(caption)
{
}

TypeInfoList PathParameter::getTypeInfo() const
{
    return TypeInfoList(TypeInfo(ValueTypeIds::WString));
}

void PathParameter::addToArray(Array& array) const
{
    BrowseParameter::addToArray(array);
    array.addWString(captionKey, caption_, Iid::silent());
    addCharacterCaseToArray(array);
}

// The base class reads silently, so listeners hear one change, sent after the caption and the case
// rule are in place. An array without a caption gives the empty text, so only the caption's
// absence is tolerated here.
void PathParameter::fromArray(const Array& array, bool notify)
{
    BrowseParameter::fromArray(array, false);
    caption_ = array.getWString(captionKey, std::u16string());
    readCharacterCaseFromArray(array);
    if (notify)
        notifyChange({}, Iid::null());
}

// Passes a change of the case rule on as a change of this parameter.
void PathParameter::onCharacterCaseChanged(const std::u16string& key, const Iid& originator)
{
    notifyChange(key, originator);
}

} // namespace kvr::base
