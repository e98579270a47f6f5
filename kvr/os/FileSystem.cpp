/*
 * Carries out file and directory operations through host calls and turns their failures into
 * exceptions that mostly name the paths. The queries only read attributes or listings and answer
 * without throwing; making paths and copying directories consult them first. Work on whole trees
 * goes entry by entry through the single-step operations, so a failure part way leaves the earlier
 * steps done. Host calls report through a last-error value, which must be read before another call
 * can replace it. Temporary names are found and taken under one lock shared by the threads of the
 * process.
 */
#include "kvr/os/FileSystem.h"

#include "host/Error.h"
#include "host/Files.h"
#include "host/FolderNames.h"
#include "host/Paths.h"
#include "kvr/Exception.h"
#include "kvr/ProductVersion.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/os/Messages.h"
#include "kvr/os/SystemError_p.h"

#include <mutex>

namespace kvr::os {

namespace {

std::u16string pathArgument(const PathBase& path) { return markDeveloperText(path.getText()); }

// Serialises the making of temporary names; re-entrant because the unique
// directory holds it while it asks for a name.
std::recursive_mutex& tempNameLock()
{
    // A local static is constructed on first use, once even when several threads arrive together.
    static std::recursive_mutex lock;
    return lock;
}

std::u16string numbered(std::uint32_t counter)
{
    // The space belongs to the number: counter 1 gives a space and 00000001, while an unnumbered
    // name gets neither.
    return StringConverter::formatString(u" %1", StringConverter::uintToHexWString(counter, true, 8));
}

const char16_t* tempDirectoryPattern()
{
    // No space stands before %1, because the inserted number brings its own.
    return isCurrentProductMainProduct() ? u"Vantrel%1.tmp" : u"Brenvik%1.tmp";
}

} // namespace

std::u16string getOverwriteModeText(std::int32_t mode)
{
    switch (mode) {
    case MayOverwrite: return u"May overwrite";
    case MayNotOverwrite: return u"May not overwrite";
    // Copying treats such a value like MayNotOverwrite; only the text for the message is empty.
    default: return markDeveloperText(u"");
    }
}

std::u16string getLastErrorText() { return host::lastErrorText(); }

bool FileSystem::exists(const WindowsPath& path)
{
    return host::getFileAttributes(path.getText()) != host::InvalidFileAttributes;
}

bool FileSystem::isFile(const WindowsPath& path)
{
    const std::uint32_t attributes = host::getFileAttributes(path.getText());
    // The invalid marker is ruled out first, so that its bits are never taken for attributes.
    return attributes != host::InvalidFileAttributes && !(attributes & host::FileAttributeDirectory);
}

bool FileSystem::isPlainFile(const WindowsPath& path)
{
    WindowsPath name;
    name.setToNameOf(path);
    // A file, or a link to one, is needed in any case; the folder's listing below
    // costs a read of the whole folder, which a missing file does not need.
    if (name.isEmpty() || name.getText().find_first_of(u"*?") != std::u16string::npos || !isFile(path))
        return false;
    // Attribute queries follow links; the folder's listing reports a link as itself.
    // The name is matched ignoring case, so the entry of the exact name wins.
    host::FindData data;
    // The search takes a pattern, which is why names with * or ? were refused above: they could
    // match some other file.
    const std::unique_ptr<host::DirectorySearch> search = host::findFirstFile(path.getText(), data);
    if (!search)
        return false;
    std::uint32_t attributes = data.attributes;
    bool exact = data.name == name.getText();
    // With both "A.txt" and "a.txt" in the folder, a search for "a.txt" may yield "A.txt" first,
    // so the listing is read on until the exact spelling turns up. If it never does, the
    // attributes of the first match stand.
    for (host::FindData next; !exact && search->next(next);)
        if (next.name == name.getText()) {
            attributes = next.attributes;
            exact = true;
        }
    // A link to a file passes isFile above, since that query follows it, but its own entry carries
    // the reparse point flag and is refused here.
    constexpr std::uint32_t refused = host::FileAttributeDirectory | host::FileAttributeReparsePoint;
    return !(attributes & refused);
}

bool FileSystem::isAbsent(const WindowsPath& path)
{
    if (host::getFileAttributes(path.getText()) != host::InvalidFileAttributes)
        return false;
    // Only the two not-found errors prove absence. Any other, such as denied access, leaves the
    // question open and gives false, so this is not the opposite of exists.
    const std::uint32_t error = host::getLastError();
    return error == host::ErrorFileNotFound || error == host::ErrorPathNotFound;
}

bool FileSystem::isDirectory(const WindowsPath& path)
{
    const std::uint32_t attributes = host::getFileAttributes(path.getText());
    return attributes != host::InvalidFileAttributes && (attributes & host::FileAttributeDirectory);
}

void FileSystem::createDirectory(const WindowsPath& path)
{
    if (host::createDirectory(path.getText()))
        return;
    // An existing directory gets a message of its own, and the host may report it by either of two
    // codes.
    const std::uint32_t error = host::getLastError();
    if (error == host::ErrorAlreadyExists || error == host::ErrorFileExists)
        throw Exception(LogTextBase(&cat::MSG_DirectoryAlreadyExists),
                        KVR_SITE(cat::FNC_createDirectory, cat::CLS_FileSystem), detail::systemErrorData());
    throw Exception(LogText(&cat::MSG_CreateDirectoryFailed, pathArgument(path)),
                    KVR_SITE(cat::FNC_createDirectory, cat::CLS_FileSystem), detail::systemErrorData());
}

void FileSystem::createPath(const WindowsPath& path)
{
    if (path.isEmpty())
        return;
    // A trailing separator names the same directory; without this the directory
    // would be made once as the parent and then again, and fail as existing.
    const std::u16string& text = path.getText();
    if (path.endsWithSeparator(text) && text.size() > path.getSeparator().size() &&
        !(text.size() == 3 && text[1] == u':')) {
        createPath(WindowsPath(text.substr(0, text.size() - path.getSeparator().size())));
        return;
    }
    // This also runs for each parent, so a file standing in the middle of the path is reported by
    // its own path and not by the full one asked for.
    if (isFile(path))
        throw Exception(LogText(&cat::MSG_PathExistsAsFile, pathArgument(path)),
                        KVR_SITE(cat::FNC_createPath, cat::CLS_FileSystem));
    if (isDirectory(path))
        return;
    WindowsPath parent;
    parent.setToDirectoryOf(path);
    if (!parent.isEmpty())
        createPath(parent);
    createDirectory(path);
}

void FileSystem::deleteEmptyDirectory(const WindowsPath& path)
{
    if (!host::removeDirectory(path.getText()))
        throw Exception(LogText(&cat::MSG_DeleteDirectoryFailed, pathArgument(path)),
                        KVR_SITE(cat::FNC_deleteEmptyDirectory, cat::CLS_FileSystem), detail::systemErrorData());
}

void FileSystem::deleteDirectoryTree(const WindowsPath& path, bool onlyTheDirectoryItself)
{
    // The contents go first because the final call removes only an empty directory. With the flag
    // set, a directory that still holds something therefore makes that call throw.
    if (!onlyTheDirectoryItself) {
        for (DirectoryIterator it(path, true); it != DirectoryIterator(); ++it) {
            // The iterator gives names relative to the directory, so each is joined to it before
            // use.
            WindowsPath entry(path);
            entry.appendPath(*it);
            if (it.isDirectory())
                deleteDirectoryTree(entry, false);
            else
                deleteFile(entry);
        }
    }
    deleteEmptyDirectory(path);
}

void FileSystem::deleteFile(const WindowsPath& path)
{
    if (!host::deleteFile(path.getText()))
        throw Exception(LogText(&cat::MSG_DeleteFileFailed, pathArgument(path)),
                        KVR_SITE(cat::FNC_deleteFile, cat::CLS_FileSystem), detail::systemErrorData());
}

void FileSystem::copyFile(const WindowsPath& source, const WindowsPath& target, std::int32_t mode)
{
    // The host asks whether to fail on an existing target, the reverse of the mode: MayOverwrite
    // passes false, every other value true.
    if (!host::copyFile(source.getText(), target.getText(), mode != MayOverwrite))
        throw Exception(
            LogText(&cat::MSG_CopyFileFailed, pathArgument(source), pathArgument(target), getOverwriteModeText(mode)),
            KVR_SITE(cat::FNC_copyFile, cat::CLS_FileSystem), detail::systemErrorData());
}

void FileSystem::rename(const WindowsPath& source, const WindowsPath& target)
{
    if (!host::moveFile(source.getText(), target.getText()))
        throw Exception(LogText(&cat::MSG_RenameFailed, pathArgument(source), pathArgument(target)),
                        KVR_SITE(cat::FNC_rename, cat::CLS_FileSystem), detail::systemErrorData());
}

void FileSystem::copyDirectory(const WindowsPath& source, const WindowsPath& target, std::int32_t mode)
{
    if (!isDirectory(source))
        throw Exception(LogText(&cat::MSG_DirectoryDoesNotExist, pathArgument(source)),
                        KVR_SITE(cat::FNC_copyDirectory, cat::CLS_FileSystem));
    // A file at the target is refused even with MayOverwrite; only a directory is replaced.
    if (exists(target)) {
        if (mode != MayOverwrite || !isDirectory(target))
            throw Exception(LogText(&cat::MSG_CopyDirectoryFailed, pathArgument(source), pathArgument(target),
                                    getOverwriteModeText(mode)),
                            KVR_SITE(cat::FNC_copyDirectory, cat::CLS_FileSystem));
        // The old tree is removed, not merged, so files that only the target had are gone
        // afterwards. It must go completely, since copyDirectoryContents creates the target and
        // creating an existing directory throws.
        deleteDirectoryTree(target, false);
    }
    copyDirectoryContents(source, target);
}

void FileSystem::copyDirectoryContents(const WindowsPath& source, const WindowsPath& target)
{
    createDirectory(target);
    for (DirectoryIterator it(source, true); it != DirectoryIterator(); ++it) {
        const WindowsPath from = source / *it;
        const WindowsPath to = target / *it;
        // The target directory was just created empty, so no file should be in the way;
        // MayNotOverwrite makes one that appears meanwhile an error instead of replacing it.
        if (it.isDirectory())
            copyDirectoryContents(from, to);
        else
            copyFile(from, to, MayNotOverwrite);
    }
}

WindowsPath FileSystem::getTempDirectory()
{
    constexpr std::size_t bufferLength = 260;
    std::u16string text;
    // The limit counts a terminating null, so the longest path accepted has 259 characters.
    if (!host::getTempPath(text) || text.size() + 1 > bufferLength)
        throw Exception(LogTextBase(&cat::MSG_NoTempDirectory),
                        KVR_SITE(cat::FNC_getTempDirectory, cat::CLS_FileSystem), detail::systemErrorData());
    if (!text.empty() && text.back() == u'\\')
        text.pop_back();
    return WindowsPath(text);
}

void FileSystem::generateTempFilename(WindowsPath& result, const std::u16string& pattern, bool numberedName,
                                      bool keepFile)
{
    std::lock_guard<std::recursive_mutex> guard(tempNameLock());
    // Cleared first and set only at the very end, so the caller holds an empty path whenever this
    // throws.
    result = WindowsPath();
    const WindowsPath folder = getTempDirectory();
    // Without a place for the number every candidate would be the same, and the search below would
    // never end once that name existed.
    if (pattern.find(u"%1") == std::u16string::npos)
        throw Exception(LogText(&cat::MSG_TempFilenamePatternInvalid, markDeveloperText(pattern)),
                        KVR_SITE(cat::FNC_generateTempFilename, cat::CLS_FileSystem));
    std::uint32_t counter = 0;
    WindowsPath candidate =
        folder + StringConverter::formatString(pattern, numberedName ? numbered(counter) : std::u16string());
    // The counter rises before use. An unnumbered "Log%1.tmp" is tried as "Log.tmp", then with
    // 00000001; a numbered one starts with 00000000 and goes on to 00000001.
    while (exists(candidate))
        candidate = folder + StringConverter::formatString(pattern, numbered(++counter));
    // Without keepFile the file is deleted again at once: creating it only proved that the name
    // can be used, and nothing holds the name after the return.
    if (!tryCreateTempFile(candidate, !keepFile))
        throw Exception(LogText(&cat::MSG_CreateTempFileFailed, pathArgument(candidate)),
                        KVR_SITE(cat::FNC_generateTempFilename, cat::CLS_FileSystem));
    result = candidate;
}

bool FileSystem::tryCreateTempFile(const WindowsPath& path, bool deleteAfterwards)
{
    // CreateNew fails on an existing file, so a name taken since the caller's test gives false and
    // that file is not opened or emptied.
    const host::FileHandle handle = host::createFile(path.getText(), host::GenericRead | host::GenericWrite,
                                                     host::CreateNew, host::FileAttributeTemporary);
    if (handle == host::InvalidFileHandle || !host::closeHandle(handle))
        return false;
    // A failed deletion throws from deleteFile; the false result stands for failing to create or
    // close only.
    if (deleteAfterwards)
        deleteFile(path);
    return true;
}

WindowsPath FileSystem::createUniqueTempDirectory()
{
    std::lock_guard<std::recursive_mutex> guard(tempNameLock());
    const WindowsPath folder = getTempDirectory();
    // The name is taken by making the directory itself, exclusively and private to
    // the user, so that no other process can slip in between test and creation.
    for (std::uint32_t counter = 0;; ++counter) {
        const WindowsPath candidate = folder + StringConverter::formatString(tempDirectoryPattern(), numbered(counter));
        if (exists(candidate))
            continue;
        if (host::createDirectory(candidate.getText(), 0700))
            return candidate;
        // An existing entry means the number was taken after the test above, so the next one is
        // tried. Any other error would repeat for every number and ends the search, as does a
        // clash on the last number.
        if (host::getLastError() != host::ErrorAlreadyExists || counter == 0xFFFFFFFF)
            throw Exception(LogText(&cat::MSG_CreateDirectoryFailed, pathArgument(candidate)),
                            KVR_SITE(cat::FNC_createDirectory, cat::CLS_FileSystem), detail::systemErrorData());
    }
}

WindowsPath FileSystem::getSpecialFolder(int csidl)
{
    std::u16string text;
    // An unknown folder is no error here; callers have to test for an empty path.
    if (!host::getSpecialFolderPath(csidl, text))
        return WindowsPath();
    return WindowsPath(text);
}

WindowsPath FileSystem::getProgramFilesDirectory() { return getSpecialFolder(FolderProgramFiles); }
WindowsPath FileSystem::getCommonAppDataDirectory() { return getSpecialFolder(FolderCommonAppData); }
WindowsPath FileSystem::getPersonalDirectory() { return getSpecialFolder(FolderPersonal); }

std::string FileSystem::toHostPath(const WindowsPath& path)
{
    // An empty path stays empty and is not given to the host for mapping.
    return path.isEmpty() ? std::string() : host::toHostPath(path.getText());
}

// A running total: the cost of one piece of work is the difference between a reading before and
// one after it, both on the same thread.
std::uint64_t FileSystem::getNamesListedByLookUps() { return host::countLookUpNames(); }

WindowsPath FileSystem::fromHostPath(const std::string& hostPath)
{
    return hostPath.empty() ? WindowsPath() : WindowsPath(host::fromHostPath(hostPath));
}

} // namespace kvr::os
