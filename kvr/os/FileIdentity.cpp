/*
 * Reads the status behind an open handle and packs device, inode, size and last-write nanoseconds,
 * in that order, into one comparable value.
 */
#include "kvr/os/FileIdentity.h"

#include "host/Files.h"

namespace kvr::os {

std::optional<FileIdentity> FileIdentity::of(const OsFile& file)
{
    host::FileIdentity identity;
    if (!file.isOpen() || !host::getFileIdentityByHandle(file.handle_, identity))
        return std::nullopt;
    return FileIdentity(
        {identity.device, identity.inode, identity.size, static_cast<std::uint64_t>(identity.lastWriteNanoseconds)});
}

} // namespace kvr::os
