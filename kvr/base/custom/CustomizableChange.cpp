/*
 * Builds the change event of a settings object from sender, originator and kind, optionally
 * starting its path with an element's name.
 */
#include "kvr/base/custom/CustomizableChange.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

CustomizableChange::CustomizableChange(const Iid& sender, const Iid& originator, std::int32_t kind)
    : CompositeNotification(sender, originator), kind_(kind)
{
}

CustomizableChange::CustomizableChange(const Iid& sender, const Iid& originator, const std::u16string& elementName,
                                       std::int32_t kind)
    : CompositeNotification(sender, originator), kind_(kind)
{
    prependPathName(elementName);
}

// Every argument gets the same exception, so a caller holding only the base type must be ready to
// catch it.
std::int32_t CustomizableChange::translateModification(std::int32_t) const
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CanNotTranslateModification),
                         KVR_SITE(cat::FNC_translateModification, cat::CLS_CustomizableChange));
}

} // namespace kvr::base
