#pragma once
// Access lists of files and directories as POSIX access control lists.
//
// A Windows allow entry for a group becomes a named-group entry: in the access list
// of the object itself, and, when it is to be inherited, in the default list of a
// directory, which new files and directories below it take over. Windows rights
// map to r, w and x; a directory's entry always carries x so that it can be
// entered. Rights without a POSIX meaning (change permissions, take ownership) are
// not granted. An entry for a group that already has one is merged into it, so
// granting twice adds nothing twice. And whether every local user may read a file
// and pass the way to it, as the kernel decides it.

#include "host/Paths.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace host {

enum AceFlag : std::uint32_t {
    AceObjectInherit = 0x01,
    AceContainerInherit = 0x02,
    AceNoPropagateInherit = 0x04,
    AceInheritOnly = 0x08,
};

enum AccessRight : std::uint32_t {
    AccessReadData = 0x0001,
    AccessWriteData = 0x0002,
    AccessAppendData = 0x0004,
    AccessExecute = 0x0020,
    AccessDelete = 0x00010000,
    AccessReadControl = 0x00020000,
    AccessWriteDac = 0x00040000,
    AccessWriteOwner = 0x00080000,
    AccessGenericAll = 0x10000000,
    AccessGenericExecute = 0x20000000,
    AccessGenericWrite = 0x40000000,
    AccessGenericRead = 0x80000000,
};

// The well-known SID of the built-in Users group; its host group is "users".
inline constexpr char16_t builtinUsersSid[] = u"S-1-5-32-545";

// The POSIX group of a SID: the built-in Users group, or "S-1-22-2-<gid>" for any
// host group. Empty when the SID names nothing on this host.
std::string groupOfSid(std::u16string_view sid);

// POSIX rights (4 r, 2 w, 1 x) for a Windows access mask.
unsigned posixRights(std::uint32_t accessMask, bool directory);

// The access list (and, for a directory, the default list) of one object.
class SecurityDescriptor {
public:
    virtual ~SecurityDescriptor() = default;
    virtual bool isDirectory() const = 0;
    // Adds an allow entry; with `removeExisting` the group's old entry is replaced,
    // otherwise merged. False (last error set) for an unknown SID or a failed edit.
    [[nodiscard]] virtual bool addAllowedEntry(std::u16string_view sid, std::uint32_t aceFlags, std::uint32_t accessMask,
                                 bool removeExisting) = 0;
    // The rights of a group's entry (access list or default list), -1 when there is
    // none; `effective` applies the list's mask.
    virtual int groupRights(const std::string& group, bool defaultList, bool effective) const = 0;
};

// Whether every local user but root and the object's owner may do all of `rights` (4 r,
// 2 w, 1 x) with the object open as `descriptor` (an O_PATH descriptor too), as the kernel
// decides it for each class of users that the object's mode and access list name: each
// named user, each named group, the owning group and the others, the group classes
// through the list's mask. While the mode's group bits (the mask) grant nothing, the
// kernel skips the list and the mode decides alone. Root's group, as the owning group
// or a named one, holds no one but root. False when the object's status or access list
// cannot be read.
[[nodiscard]] bool everyUserMay(int descriptor, unsigned rights);

// What of a file and the way to it not every local user may read or pass (everyUserMay),
// named where it lies now.
struct ClosedToSomeUsers {
    enum What { Nothing, Folder, File } what = Nothing;
    std::u16string path; // Windows path of the folder or the file
};

// Judges the file open as `descriptor`, found in the open `folder`, for every local user
// but root and the file's owner, as a file to be copied into the folder `destination`
// names: whether each may read it, and search every folder from the host's root down to
// `folder` but those on the way to `destination` (firstClosedFolderOnTheWay, Paths.h).
// Names the first folder from the root down that not all may search, else the file when
// not all may read it.
ClosedToSomeUsers judgeForEveryUser(const OpenFolder& folder, int descriptor, std::u16string_view destination);

// Reads the lists of a file or directory; null with the last error on failure. Only
// the object the path names itself: a symbolic link in the last component is never
// followed and fails with ErrorCantResolveFilename (so does it in setFileSecurity).
std::unique_ptr<SecurityDescriptor> getFileSecurity(std::u16string_view path);
// Writes them back to the object itself (nothing below a directory changes).
[[nodiscard]] bool setFileSecurity(std::u16string_view path, const SecurityDescriptor& descriptor);

} // namespace host
