#pragma once
// The plain link, with an owner named by its backward pointer.

#include "kvr/base/data/BackwardPointer.h"
#include "kvr/base/data/LinkChildBase.h"

namespace kvr::base {

class LinkChild : public LinkChildBase, public BackwardPointer {
public:
    static constexpr Uid uid = 0x2001d;

    explicit LinkChild(std::uint8_t usage = 1, bool baseLink = false) : LinkChildBase(usage, baseLink) {}
    // Same usage, no owner, linked to the other link's parent.
    LinkChild(const LinkChild& other);
    LinkChild& operator=(const LinkChild&) = delete;
    // Leaves its parent first.
    ~LinkChild() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LinkChildBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"LinkChild"; }

    bool link(LinkParentBase* parent, bool notifyParent) override;
    bool unlink(bool notifyParent) override;
    LinkParentBase* getParent() const override { return parent_; }

    // The linked parent resolves; the walks up go through the owner.
    PathNode* resolvePathFrom(const ItemPath& path, std::uint32_t level) override;
    PathNode* determineInternalPath(ItemPath& path, PathNode* base) override;
    PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) override;
    void onNotifyBack(Notification& notification) override;
    PathNode* getParentNode() const override { return getBackwardPointer(); }

protected:
    LinkChild* doClone() const override { return new LinkChild(*this); }
    LinkChildBase* makeNewDerived() const override { return new LinkChild(1, false); }

private:
    LinkParentBase* parent_ = nullptr;
};

} // namespace kvr::base
