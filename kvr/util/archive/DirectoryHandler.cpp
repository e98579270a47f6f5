/*
 * Serves a plain directory as an archive, each entry being a real file or directory below the
 * root. Methods that take an entry path first turn it into a full path, and those that change the
 * archive then check for write access before they touch the disk. ShadowDirectoryHandler reuses
 * all of this on a temporary copy of its target: changes stay in the copy until commit mirrors it
 * back, and are lost if the handler is destroyed before that.
 */
#include "kvr/util/archive/DirectoryHandler.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/walk/RecursiveFileSystemParser.h"
#include "kvr/util/Messages.h"
#include "kvr/util/ZipEntry.h"
#include "kvr/util/archive/ArchiveFiles.h"

#include <algorithm>
#include <set>
#include <vector>

namespace kvr::util {

using kvr::base::StreamPointer;
using kvr::os::FileBase;
using kvr::os::FileSystem;
using kvr::os::WindowsPath;

namespace {

StreamPointer openFileStream(const WindowsPath& path, std::int32_t mode)
{
    kvr::base::SmartPointer<kvr::base::FileStream> stream(new kvr::base::FileStream());
    stream->open(path, mode);
    return stream;
}

} // namespace

// The root is the real directory, not a private copy, so writeStreamFor replaces files through
// openReplacingStream.
DirectoryHandler::DirectoryHandler(const WindowsPath& root, bool readOnly)
    : root_(root), readOnly_(readOnly), privateRoot_(false)
{}

// For a derived class that works on a private copy: the root is not known yet and must be set with
// setRoot before entries are used.
DirectoryHandler::DirectoryHandler(bool readOnly) : readOnly_(readOnly), privateRoot_(true) {}

DirectoryHandler::~DirectoryHandler() = default;

// An empty path means the root itself and skips the entry check. Any other path is checked before
// it is joined, so new methods should come through here and not join paths themselves.
WindowsPath DirectoryHandler::toFullPath(const WindowsPath& path) const
{
    if (path.isEmpty())
        return root_;
    checkEntryPath(path);
    WindowsPath full(root_);
    full.appendPath(path);
    return full;
}

// Callers resolve their paths first, so a refused path is reported ahead of missing write access.
void DirectoryHandler::checkWritable() const
{
    if (readOnly_)
        throw Exception(LogTextBase(&cat::MSG_NoWriteAccess),
                        KVR_SITE(cat::FNC_checkWritable, cat::CLS_DirectoryHandler));
}

// In a private root a half-written file stays out of the target until commit, so overwriting in
// place is enough there.
StreamPointer DirectoryHandler::writeStreamFor(const WindowsPath& full)
{
    createParentDirectory(full);
    if (privateRoot_)
        return openFileStream(full, FileBase::ModeOverwrite);
    return openReplacingStream(full);
}

StreamPointer DirectoryHandler::openForReading(const WindowsPath& path)
{
    return openFileStream(toFullPath(path), FileBase::ModeRead);
}

StreamPointer DirectoryHandler::open(const WindowsPath& path, std::int32_t mode)
{
    const WindowsPath full = toFullPath(path);
    // Reading needs no write access and must not create directories, so it leaves before both
    // steps.
    if (mode == FileBase::ModeRead)
        return openFileStream(full, mode);
    checkWritable();
    // Takes the same way as create. The remaining modes work on the existing file itself, so they
    // open it directly.
    if (mode == FileBase::ModeOverwrite)
        return writeStreamFor(full);
    createParentDirectory(full);
    return openFileStream(full, mode);
}

StreamPointer DirectoryHandler::create(const WindowsPath& path)
{
    const WindowsPath full = toFullPath(path);
    checkWritable();
    return writeStreamFor(full);
}

WindowsPath DirectoryHandler::getFullPath(const WindowsPath& path) { return toFullPath(path); }

// The source does the writing and sees only an outside file path, so it cannot know that this
// archive is read-only; the check has to be made here.
void DirectoryHandler::importEntry(ArchiveHandler& source, const WindowsPath& sourcePath, const WindowsPath& path,
                                   std::int32_t overwriteMode)
{
    const WindowsPath full = toFullPath(path);
    checkWritable();
    source.extractToFile(sourcePath, full, overwriteMode);
}

void DirectoryHandler::writeStream(kvr::base::StreamBase& source, const kvr::os::WindowsFileProperties& properties,
                                   const WindowsPath& path, std::int32_t)
{
    const WindowsPath full = toFullPath(path);
    checkWritable();
    writeStreamToFile(source, properties, full);
}

void DirectoryHandler::addFile(const WindowsPath& sourceFile, const WindowsPath& path, std::int32_t overwriteMode)
{
    WindowsPath target;
    // The empty path is handled apart because toFullPath would turn it into the root directory,
    // which is no place to copy a file to. A source of C:\in\a.xml becomes a.xml at the root.
    if (path.isEmpty()) {
        WindowsPath name;
        name.setToNameOf(sourceFile);
        target = toFullPath(name);
    } else {
        target = toFullPath(path);
    }
    checkWritable();
    copyFileCreatingPath(sourceFile, target, overwriteMode);
}

// An entry here is already a file on disk, so the target can fetch it by its full path. This
// archive is only read; write access is for the target to check.
void DirectoryHandler::exportTo(const WindowsPath& path, ArchiveHandler& target, const WindowsPath& targetPath,
                                std::int32_t overwriteMode)
{
    target.addFile(toFullPath(path), targetPath, overwriteMode);
}

void DirectoryHandler::extract(const WindowsPath& path, kvr::base::StreamBase& target)
{
    copyFileToStream(toFullPath(path), target);
}

void DirectoryHandler::extractToFile(const WindowsPath& path, const WindowsPath& targetFile, std::int32_t overwriteMode)
{
    FileSystem::copyFile(toFullPath(path), targetFile, overwriteMode);
}

bool DirectoryHandler::isFile(const WindowsPath& path) { return FileSystem::isFile(toFullPath(path)); }

bool DirectoryHandler::isDirectory(const WindowsPath& path) { return FileSystem::isDirectory(toFullPath(path)); }

// Both paths are entries of this archive, and both are resolved before anything is copied.
void DirectoryHandler::copy(const WindowsPath& path, const WindowsPath& newPath, std::int32_t overwriteMode)
{
    const WindowsPath from = toFullPath(path);
    const WindowsPath to = toFullPath(newPath);
    checkWritable();
    FileSystem::copyFile(from, to, overwriteMode);
}

void DirectoryHandler::rename(const WindowsPath& path, const WindowsPath& newPath)
{
    const WindowsPath from = toFullPath(path);
    const WindowsPath to = toFullPath(newPath);
    checkWritable();
    FileSystem::rename(from, to);
}

void DirectoryHandler::deleteFile(const WindowsPath& path)
{
    const WindowsPath full = toFullPath(path);
    checkWritable();
    FileSystem::deleteFile(full);
}

void DirectoryHandler::createDirectory(const WindowsPath& path)
{
    const WindowsPath full = toFullPath(path);
    checkWritable();
    FileSystem::createDirectory(full);
}

// Nothing is held back here, since changes are made in the root directory itself;
// ShadowDirectoryHandler overrides this with the real work.
void DirectoryHandler::commit() {}

kvr::os::DirectoryIterator DirectoryHandler::createParser(const WindowsPath& path, const std::u16string& pattern,
                                                          bool recursive)
{
    // A path that is refused or a directory that cannot be opened gives a default-constructed
    // iterator instead of an error. Only making the iterator is covered, not stepping through it
    // later.
    try {
        const WindowsPath full = toFullPath(path);
        const std::u16string wildcard = pattern.empty() ? std::u16string(kvr::os::defaultSearchPattern) : pattern;
        if (recursive)
            return kvr::os::DirectoryIterator(std::make_unique<kvr::os::RecursiveFileSystemParser>(full, wildcard));
        return kvr::os::DirectoryIterator(full, wildcard, true);
    } catch (const Exception&) {
        return kvr::os::DirectoryIterator();
    }
}

WindowsPath DirectoryHandler::getRootPath() { return root_; }

// Ignored, because here the root is also the place where changes end up.
void DirectoryHandler::setTargetPath(const WindowsPath&) {}

// --- ShadowDirectoryHandler ------------------------------------------------------------

namespace {

// The names of a directory's entries, files and directories apart.
struct Listing {
    // Names keep their own letter case, as paths are built from them; nameKey folds them only for
    // comparing.
    std::set<std::u16string> files;
    std::set<std::u16string> directories;
};

// Names compare as the file system does: letter case ignored.
std::u16string nameKey(const WindowsPath& name)
{
    // "Config.XML" and "config.xml" give the same key, so a file whose name differs only in case
    // is not taken for a leftover and deleted.
    std::u16string key = name.getText();
    for (char16_t& c : key)
        c = StringConverter::foldCase(c);
    return key;
}

// Whether both files hold the same bytes; false when either cannot be read.
bool sameContent(const WindowsPath& a, const WindowsPath& b)
{
    try {
        kvr::base::FileStream first;
        kvr::base::FileStream second;
        first.open(a, FileBase::ModeRead);
        second.open(b, FileBase::ModeRead);
        // Differing sizes settle the matter without reading any content.
        if (first.getSize() != second.getSize())
            return false;
        std::vector<char> left(65536);
        std::vector<char> right(65536);
        while (true) {
            const std::uint32_t count = first.read(left.data(), static_cast<std::uint32_t>(left.size()));
            // The second file is asked for as many bytes as the first gave, and a shorter answer
            // counts as a difference before the buffers are compared. With full reads, two equal
            // files of 70000 bytes take rounds of 65536, 4464 and 0 bytes.
            if (second.read(right.data(), count) != count ||
                !std::equal(left.begin(), left.begin() + count, right.begin()))
                return false;
            if (count == 0)
                return true;
        }
    } catch (const Exception&) {
        // A file missing from the target ends up here too, so mirrorDirectory copies it. If the
        // source is the unreadable one, that copy attempt is what reports the error.
        return false;
    }
}

// The listing is complete before the caller changes the directory, so no iterator is running while
// entries are added or deleted.
Listing listDirectory(const WindowsPath& directory)
{
    Listing listing;
    for (kvr::os::DirectoryIterator it(directory, true); !it.isEnd(); ++it)
        (it.isDirectory() ? listing.directories : listing.files).insert((*it).getText());
    return listing;
}

// Makes the target equal to the source: changed and new files copied over (each replaced
// only once its copy is complete), missing directories made, and then what the source no
// longer holds deleted.
void mirrorDirectory(const WindowsPath& source, const WindowsPath& target)
{
    if (!FileSystem::isDirectory(target))
        FileSystem::createPath(target);
    const Listing wanted = listDirectory(source);
    std::set<std::u16string> keep;
    for (const std::u16string& name : wanted.files) {
        // Files with equal content are left alone, so mirroring again rewrites only what changed.
        if (!sameContent(source + name, target + name))
            FileSystem::copyFile(source + name, target + name, kvr::os::MayOverwrite);
        keep.insert(nameKey(name));
    }
    for (const std::u16string& name : wanted.directories) {
        mirrorDirectory(source + name, target + name);
        keep.insert(nameKey(name));
    }
    // Listed after the copying, so it holds the new names as well, which keep protects. Deleting
    // comes last: if a copy fails, nothing has been deleted from this directory itself yet. With
    // A.xml in the source and a.xml and old.xml in the target, only old.xml goes.
    const Listing present = listDirectory(target);
    for (const std::u16string& name : present.files)
        if (!keep.contains(nameKey(name)))
            FileSystem::deleteFile(target + name);
    for (const std::u16string& name : present.directories)
        if (!keep.contains(nameKey(name)))
            FileSystem::deleteDirectoryTree(target + name);
}

} // namespace

// The inherited operations all work on the copy, so the target is only read until commit.
ShadowDirectoryHandler::ShadowDirectoryHandler(const WindowsPath& target) : DirectoryHandler(false), target_(target)
{
    if (!FileSystem::isDirectory(target_)) {
        // Raises the OS layer's "does not exist" for a source that is no directory.
        FileSystem::copyDirectory(target_, FileSystem::getTempDirectory(), kvr::os::MayNotOverwrite);
    }
    // The copy goes into the new directory itself, which only the user may enter (the
    // copy may hold decrypted settings); it is not made again with default rights.
    const WindowsPath copy = FileSystem::createUniqueTempDirectory();
    try {
        mirrorDirectory(target_, copy);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the partial copy
        // has to be removed here before the error is passed on.
        [[maybe_unused]] const bool removed = deleteTemporaryTree(copy);
        throw;
    }
    // Set only once the copy is complete, so the handler never works on part of the target.
    setRoot(copy);
}

// Does not commit: changes made since the last commit go with the copy.
ShadowDirectoryHandler::~ShadowDirectoryHandler()
{
    // What cannot be removed stays in the user's private temporary folder.
    [[maybe_unused]] const bool removed = deleteTemporaryTree(getRootPath());
}

// The same mirroring in the other direction, so entries deleted from the copy are deleted from the
// target too. The copy remains in use, and commit can be called again after further changes.
void ShadowDirectoryHandler::commit() { mirrorDirectory(getRootPath(), target_); }

// Affects later commits only; the copy is not read again from the new place. The next commit makes
// that directory equal to the copy, which also deletes whatever else it holds.
void ShadowDirectoryHandler::setTargetPath(const WindowsPath& path) { target_ = path; }

} // namespace kvr::util
