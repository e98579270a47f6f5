/*
 * Opens folders, making those that are missing, and then works on their entries through the open
 * handle. openMaking climbs towards the root until a folder opens, then makes each missing one
 * inside its opened parent. The entry operations need the folder that it leaves open, and
 * removeEntry falls back on moveAside for directories.
 */
#include "host/Error.h"
#include "host/Folders.h"
#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/SystemError_p.h"

namespace kvr::os {

namespace {

// The caller passes its own function name, so the error's site shows the operation and not this
// helper.
[[noreturn]] void raiseInTheWay(const WindowsPath& path, const LogNameEntry& function)
{
    throw Exception(LogText(&cat::MSG_EntryInTheWay, markDeveloperText(path.getText())),
                    KVR_SITE(function, cat::CLS_OpenFolder), detail::systemErrorData());
}

} // namespace

OpenFolder OpenFolder::openMaking(const WindowsPath& path)
{
    OpenFolder opened;
    opened.path_ = path;
    opened.folder_ = host::openFolder(path.getText());
    if (opened.folder_)
        return opened;
    // Saved at once, before later calls can replace the last error.
    const std::uint32_t error = host::getLastError();
    WindowsPath above;
    above.setToDirectoryOf(path);
    WindowsPath name;
    name.setToNameOf(path);
    if (detail::isInTheWay(error))
        raiseInTheWay(path, cat::FNC_openMaking);
    // Only a missing folder is worth climbing for. An empty name or a parent equal to the path
    // means the top is reached, and without this test the recursion would not end.
    if ((error != host::ErrorPathNotFound && error != host::ErrorFileNotFound) || name.isEmpty() || above == path)
        throw Exception(LogText(&cat::MSG_CreateDirectoryFailed, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_openMaking, cat::CLS_OpenFolder), detail::systemErrorData());
    // The parent either comes back open or the call throws, so its handle can be used unchecked.
    // For C:\a\b with only C:\a present, C:\a opens and b is made in it.
    const OpenFolder parent = openMaking(above);
    opened.folder_ = host::openOrMakeFolderAt(*parent.folder_, name.getText());
    if (opened.folder_)
        return opened;
    if (detail::isInTheWay(host::getLastError()))
        raiseInTheWay(path, cat::FNC_openMaking);
    throw Exception(LogText(&cat::MSG_CreateDirectoryFailed, markDeveloperText(path.getText())),
                    KVR_SITE(cat::FNC_openMaking, cat::CLS_OpenFolder), detail::systemErrorData());
}

bool OpenFolder::removeEntry(const std::u16string& name) const
{
    if (host::removeEntryAt(*folder_, name))
        return true;
    const std::uint32_t error = host::getLastError();
    // A missing entry is no error; false tells the caller that there was nothing to remove.
    if (error == host::ErrorFileNotFound)
        return false;
    // A directory is not deleted but renamed with its contents; true then means only that the name
    // is free.
    if (error == host::ErrorDirectory) {
        moveAside(name);
        return true;
    }
    throw Exception(LogText(&cat::MSG_DeleteFileFailed, markDeveloperText((path_ + name).getText())),
                    KVR_SITE(cat::FNC_removeEntry, cat::CLS_OpenFolder), detail::systemErrorData());
}

WindowsPath OpenFolder::moveAside(const std::u16string& name) const
{
    std::u16string aside;
    // The host picks the new name and returns it in aside; the entry stays in the same folder.
    if (host::moveEntryAside(*folder_, name, aside))
        return path_ + aside;
    if (host::getLastError() == host::ErrorAlreadyExists)
        raiseInTheWay(path_ + name, cat::FNC_moveAside);
    throw Exception(LogText(&cat::MSG_RenameFailed, markDeveloperText((path_ + name).getText()),
                            markDeveloperText(path_.getText())),
                    KVR_SITE(cat::FNC_moveAside, cat::CLS_OpenFolder), detail::systemErrorData());
}

} // namespace kvr::os
