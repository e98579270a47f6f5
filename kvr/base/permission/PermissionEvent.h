#pragma once
// The announcement that a followed permission or permission group changed.

#include "kvr/AutoPointer.h"
#include "kvr/base/thread/Event.h"
#include "kvr/base/permission/Permission.h"

#include <cstdint>

namespace kvr::base {

class PermissionEvent : public Notification {
public:
    static constexpr Uid uid = 0x20089;

    enum Kind : std::uint32_t {
        // The changed permission copy is switched on.
        PermissionOn = 0,
        // The changed permission copy is switched off.
        PermissionOff = 1,
        GroupChanged = 2,
    };

    PermissionEvent(std::uint16_t groupId, const Iid& sender, const Iid& originator)
        : Notification(sender, originator), kind_(GroupChanged), groupId_(groupId)
    {
    }
    // The kind reports the copy's own switch, not whether the permission is granted.
    PermissionEvent(const Permission& permission, const Iid& sender, const Iid& originator)
        : Notification(sender, originator), permission_(permission.clone())
    {
        kind_ = permission_->isActive() ? PermissionOn : PermissionOff;
    }
    PermissionEvent(const PermissionEvent& other)
        : Notification(other), kind_(other.kind_), groupId_(other.groupId_),
          permission_(other.permission_ ? other.permission_->clone() : AutoPointer<Permission>())
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Notification::isOfType(u); }
    std::u16string getTypeName() const override { return u"PermissionEvent"; }

    std::uint32_t getKind() const { return kind_; }
    // The group number of a group event; 0 otherwise.
    std::uint16_t getGroupId() const { return groupId_; }
    // The copy of the changed permission; null for a group event.
    const Permission* getPermission() const { return permission_.get(); }

protected:
    PermissionEvent* doClone() const override { return new PermissionEvent(*this); }

private:
    std::uint32_t kind_ = PermissionOn;
    std::uint16_t groupId_ = 0;
    AutoPointer<Permission> permission_;
};

} // namespace kvr::base
