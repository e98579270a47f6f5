/*
 * Keeps an array element, its value, the links pointing at it and the holding array in step. The
 * value names this node as its parent and the node names the array, so a change below climbs
 * through onNotifyBack: first to the links, then to the array with this element's name added to
 * the path. Where the value is exchanged, detachValue has to run before the base class acts and
 * attachValue after it.
 */
#include "kvr/base/data/ArrayElementNode.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayChange.h"
#include "kvr/base/data/ArrayElementChild.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/data/LinkChildBase.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

namespace {

// Keeps a counted notification alive while it travels; one that was never counted
// belongs to its creator's scope and is left alone.
SmartPointer<Notification> holdIfCounted(Notification& notification)
{
    return notification.wasReferenced() ? SmartPointer<Notification>(&notification) : SmartPointer<Notification>();
}

} // namespace

ArrayElementNode::ArrayElementNode(Array* array, std::unique_ptr<ValueType> value, std::int32_t index)
    : ArrayElement(std::move(value), index)
{
    setBackwardPointer(array);
    attachValue();
}

ArrayElementNode::~ArrayElementNode()
{
    // A nested array is shared and may outlive this node, so it must stop naming the node as its
    // parent first.
    detachValue();
    cutAllLinks();
}

void ArrayElementNode::attachValue()
{
    // The null old owner means that an array is claimed only while nobody holds it; one that
    // already names another node keeps that parent.
    if (ValueType* value = getValue())
        value->replaceBackwardPointer(this, nullptr);
}

void ArrayElementNode::detachValue()
{
    // Naming this node as the old owner leaves an array alone that another node has claimed.
    if (ValueType* value = getValue())
        value->replaceBackwardPointer(nullptr, this);
}

void ArrayElementNode::moveFrom(ArrayElement& other)
{
    detachValue();
    ArrayElement::moveFrom(other);
    // A plain element has no parent to hand over, so the present one stays; the overload that
    // takes an Array sets it explicitly.
    if (auto* node = dynamic_cast<ArrayElementNode*>(&other))
        setBackwardPointer(node->getBackwardPointer());
    attachValue();
}

void ArrayElementNode::moveFrom(Array& array, ArrayElement& other)
{
    detachValue();
    ArrayElement::moveFrom(other);
    setBackwardPointer(&array);
    attachValue();
}

void ArrayElementNode::setValue(std::unique_ptr<ValueType> value)
{
    // The old value has to be released here, while getValue() still returns it.
    if (value.get() != getValue())
        detachValue();
    ArrayElement::setValue(std::move(value));
    attachValue();
}

Array* ArrayElementNode::getArray() const
{
    PathNode* parent = getParentNode();
    if (!parent)
        return nullptr;
    Array* array = kvr::downcast<Array>(parent);
    if (array->isBeingDestroyed() || array->isDying())
        return nullptr;
    return array;
}

std::uint32_t ArrayElementNode::getIndex() const
{
    // A living array is asked for the position; the cached index answers only when there is none,
    // and may then be out of date.
    Array* array = getArray();
    return array ? array->positionOf(*this) : static_cast<std::uint32_t>(getCachedIndex());
}

TypeInfo ArrayElementNode::getTypeInfo() const
{
    return getValue()->getTypeInfo();
}

bool ArrayElementNode::addLink(LinkChildBase* link, bool notifyLink)
{
    if (!LinkParent::addLink(link, notifyLink))
        return false;
    // A node whose array is being destroyed has no one left to tell.
    if (isReportedUsage(link->getUsage()) && isAttached()) {
        // The array's own hook runs before the change is sent out. A link of usage 3 is added all
        // the same, but the array hears nothing of it.
        if (Array* array = getArray()) {
            array->afterLink(array->positionOf(*this), findId());
            array->sendElementChange(ArrayChangeSubject::Link, *this, kvr::Iid::null());
        }
    }
    return true;
}

bool ArrayElementNode::removeLink(LinkChildBase* link, bool notifyLink)
{
    if (!LinkParent::removeLink(link, notifyLink))
        return false;
    // The link is read again after its removal, so it must stay alive until this call returns.
    if (isReportedUsage(link->getUsage()) && isAttached()) {
        if (Array* array = getArray()) {
            array->afterUnlink(array->positionOf(*this), findId());
            array->sendElementChange(ArrayChangeSubject::Unlink, *this, kvr::Iid::null());
        }
    }
    return true;
}

void ArrayElementNode::cutLinksQuietly()
{
    while (LinkChildBase* link = getLink(0)) {
        // The qualified call goes past this class's removeLink, which would report an Unlink
        // change to the array.
        LinkParent::removeLink(link, false);
        // ArrayElementChild::unlink sends its owner an Unlink change even when called with false,
        // hence the separate quiet call.
        if (auto* elementLink = dynamic_cast<ArrayElementChild*>(link))
            elementLink->unlinkQuietly();
        else
            link->unlink(false);
    }
}

void ArrayElementNode::notifyChildren(Notification& notification)
{
    // Clears the busy mark on every way out, also when a link's notify throws.
    struct BusyMark {
        ArrayElementNode& node;
        ~BusyMark() { node.setNotificationBusy(false); }
    };
    setNotificationBusy(true);
    BusyMark mark{*this};
    // The count is fixed before the loop, so links appended by a receiver are not visited in this
    // round. A position that no longer holds a link is logged and passed over, and the remaining
    // ones are still tried.
    const std::uint32_t count = getLinkCount();
    for (std::uint32_t position = 0; position < count; ++position) {
        if (LinkChildBase* link = getLink(position)) {
            link->notify(notification);
            continue;
        }
        kvr::Log::write(kvr::LogItem(kvr::LogTextBase(&cat::MSG_ChildListChangedDuringNotification),
                                     KVR_SITE(cat::FNC_notifyChildren, cat::CLS_ArrayElementNode), kvr::LogTypeError));
    }
}

PathNode* ArrayElementNode::resolvePathFrom(const ItemPath& path, std::uint32_t level)
{
    // Levels count from 1: with a path of two names, level 2 is still resolved by the value, while
    // level 3 means the path ends at this element.
    if (level > path.getCount())
        return this;
    return getValue()->resolvePathNode(path, level);
}

PathNode* ArrayElementNode::determineInternalPath(ItemPath& path, PathNode* base)
{
    (void)getIndex(); // brings the cached position behind the index name up to date
    // The walk runs from the inside out, so each outer element puts its name before those already
    // collected.
    path.prepend(getName());
    if (PathNode* array = getParentNode())
        return array->determineInternalPath(path, base);
    return LinkParent::determineInternalPath(path, base);
}

PathNode* ArrayElementNode::determineDisplayPath(DisplayPath& path, PathNode* base)
{
    // Unlike the internal path, no name is added here; the array builds the whole display path.
    if (PathNode* array = getParentNode())
        return array->determineDisplayPath(path, base);
    return LinkParent::determineDisplayPath(path, base);
}

PathNode* ArrayElementNode::determineTargetDisplayPath(DisplayPath& path, PathNode* base)
{
    ValueType* value = getValue();
    if (value && value->getType() == Array::valueType)
        return value->toArray(false)->determineDisplayPath(path, base);
    return determineDisplayPath(path, base);
}

void ArrayElementNode::onNotifyBack(Notification& notification)
{
    // Tested before getArray(), whose null can mean a missing parent or a dying array. The first
    // is an error here, the second a quiet return.
    PathNode* parent = getParentNode();
    if (!parent || !parent->isOfType(Array::uid))
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_ElementNodeWithoutArray),
                             KVR_SITE(cat::FNC_onNotifyBack, cat::CLS_ArrayElementNode));
    Array* array = getArray();
    if (!array)
        return; // the holding array is being destroyed: nobody is left to hear it
    SmartPointer<Notification> held = holdIfCounted(notification);

    // Only composite notifications carry a path, so others travel on unchanged.
    if (!notification.isOfType(CompositeNotification::uid)) {
        notifyChildren(notification);
        array->onNotifyBack(notification);
        return;
    }
    // A change relayed from a sibling of this element is reported by the array itself.
    if (notification.getSender() == array->getIid())
        return;
    // The links hear the change before the path grows, so they see it relative to this element.
    notifyChildren(notification);
    // A notification shared with another thread is never changed: its path grows on
    // a copy.
    Notification* travelling = &notification;
    if (notification.getFlags() & Event::forwardedFlag) {
        held = cloneNotification(notification);
        travelling = held.get();
    }
    auto& composite = static_cast<CompositeNotification&>(*travelling);
    const auto position = static_cast<std::int32_t>(array->positionOf(*this));
    // If the path so far is b and this element is named a, the array receives a followed by b.
    composite.prependPathName(getName());
    if (composite.isOfType(ArrayChange::uid)) {
        auto& change = static_cast<ArrayChange&>(composite);
        if (change.needsAdjustment()) {
            if (hasId()) {
                change.setIndexAndId(position, findId());
            } else {
                // Without an identifier only the index is filled in. The mark is cleared so that
                // element nodes further out do not overwrite it with their own position.
                change.setIndex1(position);
                change.setNeedsAdjustment(false);
            }
        }
    }
    array->onNotifyBack(composite);
}

} // namespace kvr::base
