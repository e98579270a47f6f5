/*
 * Keeps a link and its parent pointing at each other, while walks and notifications go up through
 * the owner instead. With notifyParent, link and unlink call the parent with false, so the two
 * sides do not call each other in circles. The parent lists the link by plain pointer, so the link
 * must leave that list before it dies.
 */
#include "kvr/base/data/LinkChild.h"

#include "kvr/Exception.h"
#include "kvr/base/data/LinkParentBase.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

LinkChild::LinkChild(const LinkChild& other) : LinkChildBase(other), BackwardPointer(nullptr)
{
    if (!other.parent_)
        return;
    // When a constructor throws, the destructor of its own class does not run. The parent may list
    // this link by then, so it is taken out here; a second failure is dropped in favour of the
    // first.
    try {
        link(other.parent_, true);
    } catch (...) {
        try {
            unlink(true);
        } catch (...) {
        }
        throw;
    }
}

LinkChild::~LinkChild()
{
    try {
        unlink(true);
    } catch (...) {
    }
}

bool LinkChild::link(LinkParentBase* parent, bool notifyParent)
{
    if (!parent || parent == parent_)
        return false;
    // The old parent calls unlink(false) back, which clears parent_. The new parent is stored
    // after that, or the callback would wipe it.
    if (parent_)
        parent_->removeLink(this, true);
    parent_ = parent;
    if (notifyParent)
        parent->addLink(this, false);
    return true;
}

bool LinkChild::unlink(bool notifyParent)
{
    if (!parent_)
        return false;
    LinkParentBase* const parent = parent_;
    // Cleared before the parent is told, so the link is unlinked even if removeLink throws.
    parent_ = nullptr;
    if (notifyParent)
        parent->removeLink(this, false);
    return true;
}

PathNode* LinkChild::resolvePathFrom(const ItemPath& path, std::uint32_t level)
{
    return parent_ ? parent_->resolvePathFrom(path, level) : nullptr;
}

namespace {

[[noreturn]] void throwBaseNotFound(const kvr::LogNameEntry& function)
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_SpecifiedBaseNotFound), KVR_SITE(function, cat::CLS_LinkChild));
}

} // namespace

PathNode* LinkChild::determineInternalPath(ItemPath& path, PathNode* base)
{
    if (base == this)
        return this;
    if (PathNode* owner = getBackwardPointer())
        return owner->determineInternalPath(path, base);
    if (base)
        throwBaseNotFound(cat::FNC_determineInternalPath);
    // With neither owner nor base there is no node to answer, whereas a LinkParent without a
    // parent answers itself.
    return nullptr;
}

PathNode* LinkChild::determineDisplayPath(DisplayPath& path, PathNode* base)
{
    if (base == this)
        return this;
    if (PathNode* owner = getBackwardPointer())
        return owner->determineDisplayPath(path, base);
    if (base)
        throwBaseNotFound(cat::FNC_determineDisplayPath);
    return nullptr;
}

void LinkChild::onNotifyBack(Notification& notification)
{
    if (PathNode* owner = getBackwardPointer())
        owner->onNotifyBack(notification);
}

} // namespace kvr::base
