#pragma once
// A link parent with its list of links, placed in the tree by a backward pointer.

#include "kvr/base/data/BackwardPointer.h"
#include "kvr/base/data/LinkParentBase.h"

#include <vector>

namespace kvr::base {

class LinkParent : public LinkParentBase, public BackwardPointer {
public:
    static constexpr Uid uid = 0x20016;

    LinkParent() = default;
    LinkParent(const LinkParent&) = delete;
    LinkParent& operator=(const LinkParent&) = delete;
    // Cuts every link first: a link never points at a dead node.
    ~LinkParent() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LinkParentBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"LinkParent"; }

    bool addLink(LinkChildBase* link, bool notifyLink) override;
    bool removeLink(LinkChildBase* link, bool notifyLink) override;
    void removeAllLinks() override;
    LinkChildBase* getLink(std::uint32_t position) const override;
    std::uint32_t getLinkCount(std::uint8_t usage) const override;
    std::uint32_t getLinkCount() const override { return static_cast<std::uint32_t>(links_.size()); }

    // Walks up to `base` without adding a name; a root answers itself for a null base.
    PathNode* determineInternalPath(ItemPath& path, PathNode* base) override;
    PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) override;
    void onNotifyBack(Notification& notification) override;
    PathNode* getParentNode() const override { return getBackwardPointer(); }

protected:
    // Logs a change of the link list made while a notification walks it; the change
    // still takes place.
    void checkNotificationBusy() const;
    bool isNotificationBusy() const { return notificationBusy_; }
    void setNotificationBusy(bool busy) { notificationBusy_ = busy; }
    // removeAllLinks for destructors: every link is cut and nothing is thrown.
    void cutAllLinks() noexcept;

private:
    void unlinkAll(bool passFailures);

    bool notificationBusy_ = false;
    std::vector<LinkChildBase*> links_;
};

} // namespace kvr::base
