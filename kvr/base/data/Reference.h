#pragma once
// A reference into the data tree: it holds its base and, once resolved, its item
// through links, so that it follows the item while elements are renamed or move.
//
// States: unlinked and resolvable (a stored path waits for the first getItem),
// linked (the stored path is used up; getPath computes the path from the links),
// broken (the item died or was let go; getItem raises "Resolve path is not allowed."
// until setPath gives a new path).

#include "kvr/base/data/BackwardPointer.h"
#include "kvr/base/data/DisplayPath.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/data/LinkChild.h"
#include "kvr/base/data/PathNode.h"
#include "kvr/base/data/ReferenceBase.h"

#include <cstdint>
#include <memory>

namespace kvr::base {

// The owner (backward pointer) is the element node that holds the reference's value;
// both links name it as their owner too, so that what they hear reaches that element.
// A constructed or copied reference has no owner.
class Reference : public ReferenceBase, public PathNode, public BackwardPointer {
public:
    static constexpr Uid uid = 0x2001e;

    // Unlinked and resolvable, with an empty path.
    explicit Reference(LinkParentBase* base = nullptr, std::uint8_t usage = 1);
    // With `keepLinks` the copy is linked to the same item (or keeps the stored path
    // of an unlinked source); without, a linked source is copied as its path from
    // the base, to resolve again. The base is kept either way.
    Reference(const Reference& source, bool keepLinks = true);
    Reference(const Reference& source, std::uint8_t usage, bool keepLinks);
    // Takes the source's usage, base, item or stored path; keeps its own owner.
    Reference& operator=(const Reference& source);
    ~Reference() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ReferenceBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"Reference"; }

    void setPath(const ItemPath& path) override;
    ItemPath getPath() const override;
    // Lets the item go (the reference is broken unless a path is still waiting);
    // a null base leaves the base as it is.
    void setBase(LinkParentBase* base) override;
    bool changeBase(LinkParentBase* base) override;
    LinkParentBase* getBase() const override;
    // Asked of the item; an unlinked reference asks a temporary linked copy, so that
    // it stays unlinked itself.
    bool hasTypeInfo() const override;
    TypeInfo getTypeInfo() const override;
    LinkParentBase* getItem() override;
    LinkParentBase* getLinkedItem() const override;
    bool unlinkKeepingPath() override;
    bool isLinked() const override;
    std::unique_ptr<ReferenceBase> cloneWithUsage(std::uint8_t usage) const override;
    std::unique_ptr<ReferenceBase> cloneUnlinked() const override;

    // The display names from below the base down to the linked item.
    virtual DisplayPath getDisplayPath() const;

    // Resolves `path` from name `level` on below `base` and links the item.
    virtual LinkParentBase* linkItem(LinkParentBase* base, const ItemPath& path, std::uint32_t level);

    // Whether a stored path waits to be resolved.
    bool isPathPending() const { return pathPending_; }

    // The owner, passed on to both links.
    void setBackwardPointer(PathNode* owner) override;

    // Nothing lies below a reference; the walks up and notifications go through the
    // owner.
    PathNode* resolvePathFrom(const ItemPath& path, std::uint32_t level) override { return nullptr; }
    PathNode* determineInternalPath(ItemPath& path, PathNode* base) override;
    PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) override;
    void onNotifyBack(Notification& notification) override;
    PathNode* getParentNode() const override { return getBackwardPointer(); }

protected:
    // Takes both links over; gives them the usage, the base link its flag.
    Reference(std::unique_ptr<LinkChild> baseLink, std::unique_ptr<LinkChild> targetLink, const ItemPath& path,
              LinkParentBase* base, std::uint8_t usage);

    // The item that `path` names below `base`; uses the stored path up.
    LinkParentBase* resolveItemPath(LinkParentBase* base, const ItemPath& path, std::uint32_t level);
    // Puts a stored path back after a resolution whose item was refused.
    void restoreStoredPath(const ItemPath& path, bool pending);
    LinkChild& getTargetLink() const { return *targetLink_; }
    const ItemPath& getStoredPath() const { return itemPath_; }

    Reference* doClone() const override { return new Reference(*this, true); }

private:
    // Takes the source's path state and copies of its links, made with `usage`.
    void copyFrom(const Reference& source, std::uint8_t usage, bool keepLinks);
    // The path from the base (or the root) to the linked item.
    ItemPath linkedPath() const;

    std::unique_ptr<LinkChild> targetLink_;
    ItemPath itemPath_;
    std::unique_ptr<LinkChild> baseLink_;
    bool pathPending_ = true;
};

} // namespace kvr::base
