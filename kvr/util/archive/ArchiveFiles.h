#pragma once
// File helpers that the archive handlers share.

#include "kvr/base/stream/StreamBase.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>

namespace kvr::util {

// Creates the folder that holds the file, with its missing parents.
void createParentDirectory(const kvr::os::WindowsPath& file);

// Copies the file into the stream in 4096-byte chunks.
void copyFileToStream(const kvr::os::WindowsPath& file, kvr::base::StreamBase& target);

// Creates the target's folder with its parents, then copies the file (an existing
// target is replaced only with MayOverwrite, and only once the copy is complete).
void copyFileCreatingPath(const kvr::os::WindowsPath& source, const kvr::os::WindowsPath& target,
                          std::int32_t overwriteMode);

// Creates the target's folder with its parents and writes everything the source still
// yields as the target file, with the properties. An existing target is replaced only
// once the new content is complete and on the disk; a failure (also one to set the
// properties) leaves it as it was, and leaves no partial new file behind.
void writeStreamToFile(kvr::base::StreamBase& source, const kvr::os::WindowsFileProperties& properties,
                       const kvr::os::WindowsPath& target);

// Deletes a temporary tree (a shadow copy) as far as it can: read-only files are made
// writable first, and an entry that cannot be removed does not keep the others. Raises
// nothing; false when something stayed.
bool deleteTemporaryTree(const kvr::os::WindowsPath& directory) noexcept;

// A stream that writes a file through a replacement beside it: the file is replaced
// when the stream is closed, or destroyed while no exception is passing (a failure of
// that late replacement is logged). Destroyed by an exception, or given up with
// discard(), it leaves the old file as it was.
kvr::base::StreamPointer openReplacingStream(const kvr::os::WindowsPath& target);

} // namespace kvr::util
