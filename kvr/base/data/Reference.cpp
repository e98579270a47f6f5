/*
 * Ties a reference to an item through two links: baseLink_ points at the node where paths start,
 * targetLink_ at the item. Before the item is needed, itemPath_ holds the path and pathPending_ is
 * set; getItem resolves it from the base, links the target and clears the path. From then on the
 * path is worked out from the tree on request. If a resolved target goes away without
 * unlinkKeepingPath, neither link nor path is left, and setPath has to supply a new path.
 */
#include "kvr/base/data/Reference.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/data/DisplayPath.h"
#include "kvr/base/data/LinkParentBase.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

namespace {

// The argument of "Invalid base": shown untranslated, the word for an empty path
// translated first.
std::u16string pathArgument(const ItemPath& path)
{
    return kvr::markDeveloperText(path.isEmpty() ? kvr::tr(u"Empty") : path.toWString());
}

[[noreturn]] void throwInvalidBase(const ItemPath& path, const kvr::LogNameEntry& function)
{
    throw kvr::Exception(kvr::LogText(&cat::MSG_InvalidBase, pathArgument(path)), KVR_SITE(function, cat::CLS_Reference));
}

// A new link of the prototype's class, linked to `parent` when one is given.
std::unique_ptr<LinkChild> makeLink(const LinkChild& prototype, std::uint8_t usage, bool baseLink,
                                    LinkParentBase* parent, PathNode* owner)
{
    // makeNew keeps the prototype's class but not its settings, so usage, flag and owner are set
    // here, before the parent lists the link.
    std::unique_ptr<LinkChild> link = kvr::downcast<LinkChild>(prototype.makeNew());
    link->setUsage(usage);
    link->setBaseLink(baseLink);
    link->setBackwardPointer(owner);
    if (parent)
        link->link(parent, true);
    return link;
}

// Identifiers are exact: paths that differ only in case name different items.
bool sameNames(const ItemPath& a, const ItemPath& b)
{
    return a.getNames() == b.getNames();
}

} // namespace

// Both links get the same usage and differ in the base flag: usage 1 is stored as 0x81 in the base
// link and 0x01 in the target link.
Reference::Reference(LinkParentBase* base, std::uint8_t usage)
    : ReferenceBase(usage), targetLink_(std::make_unique<LinkChild>(usage, false)),
      baseLink_(std::make_unique<LinkChild>(usage, true))
{
    setBase(base);
}

Reference::Reference(std::unique_ptr<LinkChild> baseLink, std::unique_ptr<LinkChild> targetLink, const ItemPath& path,
                     LinkParentBase* base, std::uint8_t usage)
    : ReferenceBase(usage), targetLink_(std::move(targetLink)), itemPath_(path), baseLink_(std::move(baseLink))
{
    // The links handed in may carry other settings; they are overwritten so that each fits its
    // role. Both pointers must be non-null.
    baseLink_->setUsage(usage);
    baseLink_->setBaseLink(true);
    targetLink_->setUsage(usage);
    targetLink_->setBaseLink(false);
    setBase(base);
}

Reference::Reference(const Reference& source, bool keepLinks) : Reference(source, source.getUsage(), keepLinks) {}

Reference::Reference(const Reference& source, std::uint8_t usage, bool keepLinks)
    : ReferenceBase(usage), PathNode(), BackwardPointer(nullptr)
{
    // The links are still null at this point and there is no owner yet; copyFrom creates both
    // links.
    copyFrom(source, usage, keepLinks);
}

Reference& Reference::operator=(const Reference& source)
{
    // Assigning a reference to itself would needlessly replace both links. The owner is not taken
    // over from the source.
    if (this == &source)
        return *this;
    setUsage(source.getUsage());
    copyFrom(source, source.getUsage(), true);
    return *this;
}

Reference::~Reference() = default;

void Reference::copyFrom(const Reference& source, std::uint8_t usage, bool keepLinks)
{
    ItemPath path;
    bool pending = true;
    // Path and pending flag are copied as they stand when the source has no target or the copy
    // gets the same target. Otherwise the copy loses the link, so the path is worked out now and
    // left pending for the copy to resolve.
    if (!source.isLinked() || keepLinks) {
        path = source.itemPath_;
        pending = source.pathPending_;
    } else {
        path = source.linkedPath();
    }
    // Both new links are finished before a member changes, so a failure up to here leaves path and
    // links as they were. The base is shared in every case, the target only with keepLinks.
    std::unique_ptr<LinkChild> baseLink = makeLink(*source.baseLink_, usage, source.baseLink_->isBaseLink(),
                                                   source.baseLink_->getParent(), getBackwardPointer());
    std::unique_ptr<LinkChild> targetLink = makeLink(*source.targetLink_, usage, false,
                                                     keepLinks ? source.targetLink_->getParent() : nullptr,
                                                     getBackwardPointer());
    itemPath_ = path;
    pathPending_ = pending;
    baseLink_.swap(baseLink);
    targetLink_.swap(targetLink);
    // The links replaced here leave their parents as they go.
}

ItemPath Reference::linkedPath() const
{
    ItemPath path;
    // The reference must be linked, as the target's parent is used without a check. The walk
    // starts at the item and throws if it does not meet the base.
    targetLink_->getParent()->determineInternalPath(path, baseLink_->getParent());
    return path;
}

void Reference::setPath(const ItemPath& path)
{
    // A path that designates what the reference designates already changes nothing;
    // a broken reference takes any path.
    if (isLinked()) {
        try {
            if (sameNames(path, linkedPath()))
                return;
        } catch (const kvr::Exception&) {
            // the item lies outside its base: no path designates it
        }
    } else if (pathPending_ && sameNames(path, itemPath_)) {
        return;
    }
    // The old target has to go, or isLinked would stay true and getItem would keep answering the
    // old item instead of resolving the new path.
    targetLink_->unlink(true);
    itemPath_ = path;
    pathPending_ = true;
}

ItemPath Reference::getPath() const
{
    if (!isLinked())
        return itemPath_;
    // A null base would make the walk run up to the root and give a path relative to the wrong
    // node, so it is refused first.
    if (!getBase())
        throwInvalidBase(itemPath_, cat::FNC_getPath);
    return linkedPath();
}

DisplayPath Reference::getDisplayPath() const
{
    // Display names come from walking up from the real item, so a path that is merely stored
    // cannot supply them.
    if (!isLinked())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_DisplayPathNotAvailable),
                             KVR_SITE(cat::FNC_getDisplayPath, cat::CLS_Reference));
    if (!getBase())
        throwInvalidBase(itemPath_, cat::FNC_getDisplayPath);
    DisplayPath path;
    targetLink_->getParent()->determineTargetDisplayPath(path, getBase());
    return path;
}

void Reference::setBase(LinkParentBase* base)
{
    if (baseLink_->getParent() == base)
        return;
    // The target was found from the old base, so it is let go. A path that is still pending stays
    // and will be resolved from the new base.
    targetLink_->unlink(true);
    baseLink_->link(base, true);
}

bool Reference::changeBase(LinkParentBase* base)
{
    if (!isLinked())
        return false;
    if (baseLink_->getParent() == base)
        return true;
    // Unlike setBase this keeps the target. No path has to be rewritten, since getPath derives it
    // from whichever base is set; it fails if the item does not lie below the new one.
    return baseLink_->link(base, true);
}

LinkParentBase* Reference::getBase() const
{
    return baseLink_->getParent();
}

bool Reference::isLinked() const
{
    return targetLink_->getParent() != nullptr;
}

LinkParentBase* Reference::getLinkedItem() const
{
    // Answers null for an unresolved reference, where getItem would try to resolve it.
    return targetLink_->getParent();
}

LinkParentBase* Reference::getItem()
{
    if (LinkParentBase* item = targetLink_->getParent())
        return item;
    // The first call resolves and links; later calls take the short way above for as long as the
    // target stays linked.
    return linkItem(baseLink_->getParent(), itemPath_, 0);
}

LinkParentBase* Reference::linkItem(LinkParentBase* base, const ItemPath& path, std::uint32_t level)
{
    // Throws rather than answering null, so the link below gets a real item.
    LinkParentBase* item = resolveItemPath(base, path, level);
    targetLink_->link(item, true);
    return item;
}

LinkParentBase* Reference::resolveItemPath(LinkParentBase* base, const ItemPath& path, std::uint32_t level)
{
    // Reached without a pending path when a resolved target has gone: the path was cleared on
    // resolving, so there is nothing to look up.
    if (!pathPending_)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_ResolvePathNotAllowed),
                             KVR_SITE(cat::FNC_resolveItemPath, cat::CLS_Reference));
    if (!base)
        throwInvalidBase(path, cat::FNC_resolveItemPath);
    PathNode* node = base->resolvePathFrom(path, level);
    // A node may be found that links cannot point at; it is treated like a path that leads
    // nowhere.
    if (node && node->isOfType(LinkParentBase::uid)) {
        if (auto* item = dynamic_cast<LinkParentBase*>(node)) {
            // The path is given up only after success, so a failed lookup can be tried again. The
            // path argument may be itemPath_ itself and must not be read after the clear.
            pathPending_ = false;
            itemPath_.clear();
            return item;
        }
    }
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnableToResolvePath),
                         KVR_SITE(cat::FNC_resolveItemPath, cat::CLS_Reference));
}

void Reference::restoreStoredPath(const ItemPath& path, bool pending)
{
    // Sets the path state alone; links are left untouched, so the caller must keep the two in
    // agreement.
    itemPath_ = path;
    pathPending_ = pending;
}

bool Reference::unlinkKeepingPath()
{
    if (!isLinked())
        return false;
    // Worked out while the target is still linked, because linkedPath needs it. If the walk
    // throws, the reference stays linked and unchanged.
    itemPath_ = linkedPath();
    pathPending_ = true;
    targetLink_->unlink(true);
    return true;
}

bool Reference::hasTypeInfo() const
{
    if (const LinkParentBase* item = getLinkedItem())
        return item->hasTypeInfo();
    // Resolving would change this reference, so a clone does it and takes its link along when it
    // is destroyed. A clone that finds no item gives false.
    const std::unique_ptr<Reference> probe = kvr::cloneAs(*this);
    const LinkParentBase* item = probe->tryGetItem();
    return item && item->hasTypeInfo();
}

TypeInfo Reference::getTypeInfo() const
{
    const LinkParentBase* item = getLinkedItem();
    std::unique_ptr<Reference> probe; // keeps the item linked while it is asked
    if (!item) {
        probe = kvr::cloneAs(*this);
        try {
            // Gives an item or throws, so item is not null below. The failure is passed on as the
            // cause of the new exception.
            item = probe->getItem();
        } catch (const kvr::Exception& e) {
            throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_TypeInformationUnavailable),
                                 KVR_SITE(cat::FNC_getTypeInfo, cat::CLS_Reference));
        }
    }
    if (!item->hasTypeInfo())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_TypeInformationNotSupported),
                             KVR_SITE(cat::FNC_getTypeInfo, cat::CLS_Reference));
    return item->getTypeInfo();
}

std::unique_ptr<ReferenceBase> Reference::cloneWithUsage(std::uint8_t usage) const
{
    // The false drops the target link, so the clone of a resolved reference carries the path and
    // resolves it again on its own.
    return std::make_unique<Reference>(*this, usage, false);
}

std::unique_ptr<ReferenceBase> Reference::cloneUnlinked() const
{
    return std::make_unique<Reference>(*this, getUsage(), false);
}

void Reference::setBackwardPointer(PathNode* owner)
{
    // The links send their walks and notifications to their own owner, so all three pointers must
    // name the same node.
    BackwardPointer::setBackwardPointer(owner);
    targetLink_->setBackwardPointer(owner);
    baseLink_->setBackwardPointer(owner);
}

namespace {

// The walks up go through the owner; without one a reference stands alone, like a
// link without one.
template <class Path>
PathNode* walkThroughOwner(PathNode* self, PathNode* owner, Path& path, PathNode* base,
                           PathNode* (PathNode::*walk)(Path&, PathNode*), const kvr::LogNameEntry& function)
{
    if (base == self)
        return self;
    // The call through the member pointer is still virtual, so the owner's own override runs and
    // one template serves both kinds of path.
    if (owner)
        return (owner->*walk)(path, base);
    if (base)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_SpecifiedBaseNotFound), KVR_SITE(function, cat::CLS_Reference));
    return nullptr;
}

} // namespace

PathNode* Reference::determineInternalPath(ItemPath& path, PathNode* base)
{
    return walkThroughOwner(this, getBackwardPointer(), path, base, &PathNode::determineInternalPath,
                            cat::FNC_determineInternalPath);
}

PathNode* Reference::determineDisplayPath(DisplayPath& path, PathNode* base)
{
    return walkThroughOwner(this, getBackwardPointer(), path, base, &PathNode::determineDisplayPath,
                            cat::FNC_determineDisplayPath);
}

void Reference::onNotifyBack(Notification& notification)
{
    // Without an owner the notification stops here, as the default in PathNode would throw.
    if (PathNode* owner = getBackwardPointer())
        owner->onNotifyBack(notification);
}

} // namespace kvr::base
