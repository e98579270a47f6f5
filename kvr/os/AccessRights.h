#pragma once
// Access rights of directories: the built-in Users group may write what is created
// inside a directory after the grant.

#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <string>

namespace kvr::os {

class AccessRights {
public:
    AccessRights() = delete;

    // The well-known SID of the built-in Users group.
    static constexpr char16_t usersSid[] = u"S-1-5-32-545";
    static constexpr std::uint32_t objectInherit = 0x01;
    static constexpr std::uint32_t containerInherit = 0x02;
    static constexpr std::uint32_t inheritOnly = 0x08;
    // Read, write, delete, change permissions and take ownership.
    static constexpr std::uint32_t fullContentsAccess = 0xC00D0000;

    // Lets the Users group read, write and delete everything created below the
    // directory, and create entries in it. Raises "Could not set extended rights
    // for '...'." with the system's error text on failure; a symbolic link in place
    // of the directory is not followed but refused ("... is a symbolic link: ...").
    static void grantFullPermissionOnContentsToAllUsers(const WindowsPath& directory);

    // Adds one allow entry for the SID to the object's access list; an existing entry
    // of the same SID is merged, or replaced with `removeExisting`. Never throws: a
    // failing step prints one diagnostic line and makes the result false.
    [[nodiscard]] static bool addAccessAllowedAce(const std::u16string& fileName, const std::u16string& sid, std::uint32_t aceFlags,
                                    std::uint32_t accessMask, bool removeExisting);
};

} // namespace kvr::os
