#pragma once
// Permissions: named rights identified by group, namespace (module) and number.
// Whether one is granted is decided by the permission sets; a permission object
// carries only its identity and one switch.

#include "kvr/AutoPointer.h"

#include <cstdint>
#include <string>

namespace kvr {

class Permission {
public:
    constexpr explicit Permission(bool isActive) : isActive_(isActive) {}
    constexpr Permission(const Permission& other) = default;
    Permission& operator=(const Permission& other) = default;
    constexpr virtual ~Permission() = default;

    virtual std::u16string getName() const = 0;
    // The namespace number of the library that declares it.
    virtual std::uint16_t getModuleId() const = 0;
    // Permissions switched on and off together share a group.
    virtual std::uint16_t getGroupId() const = 0;
    virtual std::uint16_t getNumber() const = 0;
    virtual std::u16string getDescription() const = 0;
    // Same dynamic type, identity and switch.
    virtual AutoPointer<Permission> clone() const = 0;
    virtual std::u16string toWString() const;

    // Group, then namespace, then number: the identity that sets and senders index by.
    std::uint64_t getKey() const
    {
        return (std::uint64_t{getGroupId()} << 32) | (std::uint64_t{getModuleId()} << 16) | getNumber();
    }
    bool operator<(const Permission& other) const { return getKey() < other.getKey(); }
    // The switch is not compared.
    bool operator==(const Permission& other) const { return getKey() == other.getKey(); }
    // The same permission, and both switched on.
    bool matchesActive(const Permission& other) const
    {
        return isActive_ && other.isActive_ && getKey() == other.getKey();
    }

    bool isActive() const { return isActive_; }
    // For the copies that permission sets and groups own.
    void setActive(bool isActive) { isActive_ = isActive; }

private:
    bool isActive_;
};

} // namespace kvr

namespace kvr::base {

// The four groups of a shared-list family: the permissions named after a collection
// followed by View, Use, Ctrl and Edit, which a library declares for each of its lists.
inline constexpr std::uint16_t permissionGroupSharedListView = 10037;
inline constexpr std::uint16_t permissionGroupSharedListUse = 10038;
inline constexpr std::uint16_t permissionGroupSharedListCtrl = 10039;
inline constexpr std::uint16_t permissionGroupSharedListEdit = 10040;

// The constant record of a fixed permission; lives for the whole process.
struct PermissionDescriptor {
    const char* name;
    std::uint16_t moduleId;
    std::uint16_t groupId;
    std::uint16_t number;
    const char16_t* description;
};

// A permission described by a descriptor.
class MetaPermission : public Permission {
public:
    constexpr MetaPermission(const PermissionDescriptor* descriptor, bool isActive)
        : Permission(isActive), descriptor_(descriptor)
    {
    }
    constexpr MetaPermission(const MetaPermission& other) = default;
    constexpr ~MetaPermission() override {}

    std::u16string getName() const override;
    std::uint16_t getModuleId() const override { return descriptor_->moduleId; }
    std::uint16_t getGroupId() const override { return descriptor_->groupId; }
    std::uint16_t getNumber() const override { return descriptor_->number; }
    std::u16string getDescription() const override { return descriptor_->description; }
    AutoPointer<Permission> clone() const override { return AutoPointer<Permission>(new MetaPermission(*this)); }

    const PermissionDescriptor* getDescriptor() const { return descriptor_; }

private:
    const PermissionDescriptor* descriptor_;
};

} // namespace kvr::base

// Declares the fixed permission `name` (switched on) and its descriptor
// `name##Descriptor`; both are constant data, built before any code runs. The
// permission's destructor does nothing, and none runs when the program ends.
#if defined(__clang__)
#define KVR_PERMISSION_NO_DESTROY [[clang::no_destroy]]
#else
#define KVR_PERMISSION_NO_DESTROY
#endif
#define KVR_PERMISSION(name, moduleId, groupId, number, description)                                                   \
    inline constexpr ::kvr::base::PermissionDescriptor name##Descriptor{#name, moduleId, groupId, number,              \
                                                                        description};                                  \
    KVR_PERMISSION_NO_DESTROY inline constexpr ::kvr::base::MetaPermission name { &name##Descriptor, true }
