#pragma once
// The host's identity of a file as the OS layer's.

#include "host/Folders.h"
#include "kvr/os/FileIdentity.h"

namespace kvr::os::detail {

inline FileIdentity fromHost(const host::FileIdentity& identity)
{
    return FileIdentity(
        {identity.device, identity.inode, identity.size, static_cast<std::uint64_t>(identity.lastWriteNanoseconds)});
}

} // namespace kvr::os::detail
