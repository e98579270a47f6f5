/*
 * Picks the handler for a directory from the mode bits; ModeNoHandler is tested first and
 * outweighs the others.
 */
#include "kvr/util/archive/FileArchive.h"

#include "kvr/util/archive/DirectoryHandler.h"

namespace kvr::util {

FileArchive::FileArchive(const kvr::os::WindowsPath& directory, int mode) : Archive(mode), directory_(directory)
{
    // Follows the setting of directory_, which createHandler passes to the handler it makes.
    openHandler();
}

FileArchive::~FileArchive() { closeOnDestruction(); }

std::unique_ptr<ArchiveHandler> FileArchive::createHandler(int mode)
{
    if (mode & ModeNoHandler)
        return nullptr;
    if (mode & ModeShadow) {
        if (mode & ModeReadOnly)
            return nullptr;
        return std::make_unique<ShadowDirectoryHandler>(directory_);
    }
    return std::make_unique<DirectoryHandler>(directory_, (mode & ModeReadOnly) != 0);
}

} // namespace kvr::util
