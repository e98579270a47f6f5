#pragma once
// What tells, without reading a file, that two names lead to the same content: the
// same device and inode, and the same size and last-write time.

#include "kvr/os/WindowsPath.h"

#include <compare>
#include <cstdint>
#include <optional>

namespace kvr::os {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t lastWriteNanoseconds = 0; // since 1970
    auto operator<=>(const FileIdentity&) const = default;

    // What the path names now, a symbolic link followed as the file operations follow
    // it (never below the common application data folder); none when it cannot be read.
    static std::optional<FileIdentity> of(const WindowsPath& path);
};

} // namespace kvr::os
