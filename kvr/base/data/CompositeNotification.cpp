/*
 * Lets a notification gather its path while it climbs the data tree, and turns it into text. The
 * path object comes into being with the first name, so a missing path is a state of its own, which
 * copying and the text output both respect.
 */
#include "kvr/base/data/CompositeNotification.h"

#include "kvr/Exception.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/stream/Writer.h"

namespace kvr::base {

CompositeNotification::CompositeNotification(const Iid& sender, const Iid& originator)
    : Notification(sender, originator)
{
}

// The copy gets a path object of its own, so names put in front of one notification later do not
// show up in the other.
CompositeNotification::CompositeNotification(const CompositeNotification& other)
    : Notification(other), path_(other.path_ ? std::make_unique<ItemPath>(*other.path_) : nullptr),
      relayed_(other.relayed_)
{
}

CompositeNotification::~CompositeNotification() = default;

void CompositeNotification::prependPathName(const std::u16string& name)
{
    if (!path_)
        path_ = std::make_unique<ItemPath>();
    path_->prepend(name);
}

const ItemPath& CompositeNotification::getPath() const
{
    if (!path_)
        kvr::throwFatalExceptionForInvalidAutoPointer();
    return *path_;
}

std::u16string CompositeNotification::describeComposite() const
{
    std::u16string text = u"CompositeNotification";
    if (getSender() != kvr::Iid::null())
        text += u", Sender = " + getSender().toWString();
    if (getOriginator() != kvr::Iid::null())
        text += u", Originator = " + getOriginator().toWString();
    if (path_)
        text += u", Path = L\"" + path_->toWString() + u"\"";
    return text;
}

std::u16string CompositeNotification::toWString() const
{
    return describeComposite();
}

void CompositeNotification::describe(Writer& writer) const
{
    writer << toWString();
}

SmartPointer<Notification> cloneNotification(const Notification& notification)
{
    // The copy comes from the object's own clone, so it keeps the class it really has; release
    // then hands sole ownership to the counting pointer.
    std::unique_ptr<Notification> copy = kvr::downcast<Notification>(static_cast<const Cloneable&>(notification).clone());
    return SmartPointer<Notification>(copy.release());
}

} // namespace kvr::base
