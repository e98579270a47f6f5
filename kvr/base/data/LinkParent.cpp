/*
 * Holds the parent's side of the links: a list of plain pointers to links that others own. addLink
 * and removeLink change the list first and then, when asked, tell the link with false so that it
 * does not call back. Bulk removal empties the list before any link hears of it. Path walks and
 * notifications pass through to the parent node.
 */
#include "kvr/base/data/LinkParent.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/base/data/LinkChildBase.h"
#include "kvr/base/Messages.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace kvr::base {

LinkParent::~LinkParent()
{
    cutAllLinks();
}

bool LinkParent::addLink(LinkChildBase* link, bool notifyLink)
{
    checkNotificationBusy();
    // A link is listed at most once, so a single erase in removeLink is enough to forget it.
    if (!link || std::find(links_.begin(), links_.end(), link) != links_.end())
        return false;
    links_.push_back(link);
    // If the link still has another parent, its link method makes that parent drop it, so it does
    // not stay in two lists.
    if (notifyLink)
        link->link(this, false);
    return true;
}

bool LinkParent::removeLink(LinkChildBase* link, bool notifyLink)
{
    checkNotificationBusy();
    const auto found = std::find(links_.begin(), links_.end(), link);
    if (found == links_.end())
        return false;
    // Erased before the link is told: found is an iterator into links_, and a change of the list
    // during the call could invalidate it.
    links_.erase(found);
    if (notifyLink)
        link->unlink(false);
    return true;
}

void LinkParent::removeAllLinks()
{
    unlinkAll(true);
}

void LinkParent::cutAllLinks() noexcept
{
    try {
        unlinkAll(false);
    } catch (...) {
    }
}

// Both callers cut the same links; passFailures decides just whether a failure is thrown once the
// loop is done.
void LinkParent::unlinkAll(bool passFailures)
{
    checkNotificationBusy();
    // An unlinked link may report to its owner, and the owner may touch this list:
    // the links are taken out before any of them hears of it. Every link is cut,
    // also when the report of one of them fails.
    const std::vector<LinkChildBase*> links = std::exchange(links_, {});
    std::exception_ptr failure;
    for (LinkChildBase* link : links) {
        try {
            link->unlink(false);
        } catch (...) {
            // The first failure is kept and later ones are dropped, since one exception at most
            // can be rethrown.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure && passFailures)
        std::rethrow_exception(failure);
}

LinkChildBase* LinkParent::getLink(std::uint32_t position) const
{
    return position < links_.size() ? links_[position] : nullptr;
}

std::uint32_t LinkParent::getLinkCount(std::uint8_t usage) const
{
    // getUsage leaves out the base link flag, so a link stored as 0x81 counts for usage 1. Passing
    // 0x81 itself matches no link.
    return static_cast<std::uint32_t>(
        std::count_if(links_.begin(), links_.end(), [usage](const LinkChildBase* link) { return link->getUsage() == usage; }));
}

namespace {

[[noreturn]] void throwBaseNotFound(const kvr::LogNameEntry& function)
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_SpecifiedBaseNotFound), KVR_SITE(function, cat::CLS_LinkParent));
}

} // namespace

PathNode* LinkParent::determineInternalPath(ItemPath& path, PathNode* base)
{
    // Tested before going up, so the walk stops at the base even when the base has parents of its
    // own.
    if (base == this)
        return this;
    if (PathNode* parent = getParentNode())
        return parent->determineInternalPath(path, base);
    // The top was reached without meeting the requested base, so this node does not lie below it.
    if (base)
        throwBaseNotFound(cat::FNC_determineInternalPath);
    return this;
}

PathNode* LinkParent::determineDisplayPath(DisplayPath& path, PathNode* base)
{
    if (base == this)
        return this;
    if (PathNode* parent = getParentNode())
        return parent->determineDisplayPath(path, base);
    if (base)
        throwBaseNotFound(cat::FNC_determineDisplayPath);
    return this;
}

void LinkParent::onNotifyBack(Notification& notification)
{
    // At a node without a parent the notification ends here without an error.
    if (PathNode* parent = getParentNode())
        parent->onNotifyBack(notification);
}

void LinkParent::checkNotificationBusy() const
{
    if (!notificationBusy_)
        return;
    kvr::Log::write(kvr::LogItem(kvr::LogTextBase(&cat::MSG_NotificationBusy),
                                 KVR_SITE(cat::FNC_checkNotificationBusy, cat::CLS_LinkParent), kvr::LogTypeInternalError));
}

} // namespace kvr::base
