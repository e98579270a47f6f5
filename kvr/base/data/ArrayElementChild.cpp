/*
 * Link end that turns what happens to an array element into calls of the owner's onNotifyBack:
 * changes arrive as marked copies, a cut link as a fresh Unlink change. Without an owner both are
 * dropped.
 */
#include "kvr/base/data/ArrayElementChild.h"

#include "kvr/base/data/ArrayChange.h"
#include "kvr/base/pointer/SmartPointer.h"

namespace kvr::base {

void ArrayElementChild::notify(Notification& notification)
{
    PathNode* owner = getBackwardPointer();
    if (!owner)
        return;
    // The relayed mark goes on a copy because the element hands the same notification to its other
    // links afterwards.
    const SmartPointer<Notification> copy = cloneNotification(notification);
    if (copy->isOfType(CompositeNotification::uid))
        static_cast<CompositeNotification&>(*copy).setRelayed(true);
    owner->onNotifyBack(*copy);
}

bool ArrayElementChild::unlink(bool notifyParent)
{
    const bool wasLinked = LinkChild::unlink(notifyParent);
    if (wasLinked) {
        if (PathNode* owner = getBackwardPointer()) {
            const SmartPointer<ArrayChange> change(
                new ArrayChange(ArrayChangeSubject::Unlink, kvr::Iid::null(), kvr::Iid::null()));
            owner->onNotifyBack(*change);
        }
    }
    return wasLinked;
}

} // namespace kvr::base
