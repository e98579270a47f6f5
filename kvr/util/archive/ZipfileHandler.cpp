/*
 * Gives ZIP archives two handlers with a common interface: one reads and adds entries straight on
 * the archive stream, the other edits an unpacked copy in a temporary folder. The second is built
 * on the first: it unpacks through a read-only ZipfileHandler on construction, and on commit walks
 * its folder and feeds the files to a writable one over a replacement file. Passwords travel
 * beside the files in a map keyed by normalized entry path, and the writer gets the matching one
 * before each file. A writing handler must be finished, since its destructor discards a
 * replacement instead of completing it.
 */
#include "kvr/util/archive/ZipfileHandler.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/archive/EntryParsers.h"
#include "kvr/util/archive/ArchiveFiles.h"
#include "kvr/util/Messages.h"
#include "kvr/util/ZipEntry.h"

#include <exception>
#include <utility>
#include <vector>

namespace kvr::util {

using kvr::base::FileStream;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::base::StreamBase;
using kvr::base::StreamPointer;
using kvr::os::FileBase;
using kvr::os::FileSystem;
using kvr::os::WindowsFileProperties;
using kvr::os::WindowsPath;

namespace {

constexpr std::uint32_t copyChunk = StreamBase::defaultChunkSize;

SmartPointer<FileStream> openFile(const WindowsPath& path, std::int32_t mode)
{
    auto stream = makeSmartPointer<FileStream>();
    stream->open(path, mode);
    return stream;
}

// Compares with the count taken at construction instead of with zero, because a handler may itself
// be created by cleanup code that runs during unwinding. Started at 1 and still at 1, nothing new
// is passing; at 2, the handler's own scope is being left by an exception.
bool exceptionPassingSince(int uncaughtAtStart) { return std::uncaught_exceptions() > uncaughtAtStart; }

// Attributes and times as far as the file system keeps them; the content is what
// counts, so a file system that refuses them does not fail the extraction.
void applyFileProperties(const WindowsFileProperties& properties, const WindowsPath& target)
{
    [[maybe_unused]] const bool applied = properties.applyTo(target);
}

// The entry as the shadow's listing names it at commit: components joined with "\",
// without empty or "." components, so that "sub/a.xml", ".\sub\a.xml" and
// "sub\\a.xml" are one entry (letter case is left to the map's comparison). ".." never
// gets this far: the directory handler refuses it before the file is touched.
WindowsPath entryKey(const WindowsPath& path)
{
    const std::u16string& text = path.getText();
    std::u16string key;
    std::size_t start = 0;
    // The bound is inclusive so that text ending in a separator, or empty text, ends cleanly: for
    // "a\" the second round starts at 2, equal to the size, finds an empty component, skips it and
    // moves start to 3. Taking the text's data pointer plus start is still valid at that position.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(u"\\/", start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string_view component(text.data() + start, end - start);
        if (!component.empty() && component != u".") {
            // The separator goes in front of every component but the first, so the key never
            // begins or ends with one; a path of only "." and separators gives an empty key.
            if (!key.empty())
                key += u'\\';
            key += component;
        }
        start = end + 1;
    }
    return WindowsPath(std::move(key));
}

} // namespace

// --- ZipfileHandler ----------------------------------------------------------------------

ZipfileHandler::ZipfileHandler(StreamBase* stream, const ZipPassword& password, bool readOnly, bool append)
    : stream_(stream), zipfile_(makeSmartPointer<Zipfile>(stream, append)), password_(password), readOnly_(readOnly),
      uncaughtExceptions_(std::uncaught_exceptions())
{
}

ZipfileHandler::~ZipfileHandler()
{
    if (finished_)
        return;
    // Nothing is written here, as nobody is left to hear of a failure: a replacement
    // is given up, so the file it was to replace keeps its old content, and the zip
    // file logs the changes it did not write. Whoever writes finishes the handler.
    if (auto* replacement = dynamic_cast<kvr::os::ReplacementFile*>(stream_.get()))
        replacement->discard();
}

void ZipfileHandler::finish()
{
    if (finished_)
        return;
    // Set before the work that can throw, so neither a second call nor the destructor repeats any
    // of it after a failure.
    finished_ = true;
    auto* replacement = dynamic_cast<kvr::os::ReplacementFile*>(stream_.get());
    if (replacement && exceptionPassingSince(uncaughtExceptions_)) {
        // Closing while an exception passes: what was written is incomplete, so the
        // file being replaced keeps its old content.
        replacement->discard();
        return;
    }
    // The flush must come before the stream is completed or closed, as it still writes to that
    // stream.
    if (!readOnly_)
        zipfile_->flush();
    if (replacement && keepReplacement_)
        replacement->complete();
    else
        stream_->close();
}

// Must be called before finish(), which reads the flag set here to choose between completing the
// replacement and closing it. With any other kind of stream the cast yields null, the flag stays
// false and finish() closes as usual.
kvr::base::SmartPointer<kvr::os::ReplacementFile> ZipfileHandler::keepReplacement()
{
    kvr::base::SmartPointer<kvr::os::ReplacementFile> replacement(
        dynamic_cast<kvr::os::ReplacementFile*>(stream_.get()));
    keepReplacement_ = static_cast<bool>(replacement);
    return replacement;
}

// The caller passes its own name entry, so the exception names the operation that was refused and
// not this helper.
void ZipfileHandler::checkWritable(const LogNameEntry& function) const
{
    if (readOnly_)
        throw Exception(LogTextBase(&cat::MSG_NoWriteAccess), KVR_SITE(function, cat::CLS_ZipfileHandler));
}

// The returned stream is given only the zip file, not the path: which entry it reads is state of
// the zip file that all streams of this handler share. Finish with one entry before opening the
// next.
StreamPointer ZipfileHandler::openForReading(const WindowsPath& path)
{
    zipfile_->open(path, FileBase::ModeRead, password_);
    return StreamPointer(new ZipfileStream(zipfile_.get()));
}

StreamPointer ZipfileHandler::open(const WindowsPath& path, std::int32_t mode)
{
    if (readOnly_) {
        // readOnly_ is known to be true here, so this call always throws; it is used for its
        // exception.
        if (mode != FileBase::ModeRead)
            checkWritable(cat::FNC_open);
        return openForReading(path);
    }
    if (mode != FileBase::ModeOverwrite)
        throw Exception(LogTextBase(&cat::MSG_CanNotAppendToFile), KVR_SITE(cat::FNC_open, cat::CLS_ZipfileHandler));
    // Entries cannot be replaced in place, so a name that is already taken is refused here. The
    // create methods of this class make no such check themselves.
    if (isFile(path))
        throw Exception(LogText(&cat::MSG_FileAlreadyExists, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_open, cat::CLS_ZipfileHandler));
    return create(path);
}

StreamPointer ZipfileHandler::create(const WindowsPath& path) { return create(path, WindowsFileProperties()); }

StreamPointer ZipfileHandler::create(const WindowsPath& path, const WindowsFileProperties& properties)
{
    checkWritable(cat::FNC_create);
    // The manifest stays readable without the password.
    const ZipPassword none;
    zipfile_->openWriteStream(path, properties, path == manifestEntryPath() ? none : password_);
    return StreamPointer(new ZipfileStream(zipfile_.get()));
}

WindowsPath ZipfileHandler::getFullPath(const WindowsPath&) { return WindowsPath(); }

void ZipfileHandler::importEntry(ArchiveHandler& source, const WindowsPath& sourcePath, const WindowsPath& path,
                                 std::int32_t overwriteMode)
{
    // The call is turned round: the source looks up the entry and its properties, then calls back
    // writeStream on this handler. That way neither side needs to know what kind of handler the
    // other is.
    source.exportTo(sourcePath, *this, path, overwriteMode);
}

void ZipfileHandler::writeStream(StreamBase& source, const WindowsFileProperties& properties, const WindowsPath& path,
                                 std::int32_t)
{
    StreamPointer entry = create(path, properties);
    entry->copyFrom(source, copyChunk);
    // Closing finishes the entry and raises what that meets.
    entry->close();
}

void ZipfileHandler::addFile(const WindowsPath& source, const WindowsPath& path, std::int32_t)
{
    const WindowsFileProperties properties(source);
    WindowsPath name = path;
    // An empty path means the entry takes the file's own name: "C:\data\a.xml" is added as
    // "a.xml".
    if (name.isEmpty())
        name.setToNameOf(source);
    StreamPointer entry = create(name, properties);
    copyFileToStream(source, *entry);
    entry->close();
}

void ZipfileHandler::exportTo(const WindowsPath& path, ArchiveHandler& target, const WindowsPath& targetPath,
                              std::int32_t overwriteMode)
{
    WindowsFileProperties properties;
    // The properties are fetched before the entry is opened, and go to the target together with
    // the stream, so that it can store both.
    zipfile_->getFileProperties(path, properties);
    StreamPointer entry = openForReading(path);
    target.writeStream(*entry, properties, targetPath, overwriteMode);
}

void ZipfileHandler::extract(const WindowsPath& path, StreamBase& target)
{
    StreamPointer entry = openForReading(path);
    target.copyFrom(*entry, copyChunk);
}

void ZipfileHandler::extractToFile(const WindowsPath& path, const WindowsPath& target, std::int32_t)
{
    WindowsFileProperties properties;
    zipfile_->getFileProperties(path, properties);
    // A directory entry has no content to copy, so it is answered with a folder and never opened
    // for reading.
    if (properties.isDirectory()) {
        FileSystem::createPath(target);
        applyFileProperties(properties, target);
        return;
    }
    StreamPointer entry = openForReading(path);
    writeStreamToFile(*entry, properties, target);
}

bool ZipfileHandler::isFile(const WindowsPath& path)
{
    // The search gives a position, not a match, so both tests are needed. With entries "a" and
    // "c", looking for "b" lands on "c" and fails the comparison, while "d" gives 2, which equals
    // the count and must not be used as an index.
    const std::uint32_t index = zipfile_->lowerBound(path);
    return index < zipfile_->getCount() && zipfile_->getEntryPath(index) == path;
}

bool ZipfileHandler::isDirectory(const WindowsPath&) { return true; }

void ZipfileHandler::commit()
{
    checkWritable(cat::FNC_commit);
    zipfile_->flush();
}

kvr::os::DirectoryIterator ZipfileHandler::createParser(const WindowsPath& path, const std::u16string& pattern,
                                                        bool recursive)
{
    if (recursive)
        return kvr::os::DirectoryIterator(std::make_unique<RecursiveZipfileParser>(zipfile_, path, WindowsPath(pattern)));
    return kvr::os::DirectoryIterator(std::make_unique<ZipfileParser>(zipfile_, path, pattern));
}

WindowsPath ZipfileHandler::getRootPath() { return WindowsPath(); }

std::uint32_t ZipfileHandler::getCrc(const WindowsPath& path) { return zipfile_->getCrc(path); }

bool ZipfileHandler::checkIntegrity() { return zipfile_->checkIntegrity(password_); }

bool ZipfileHandler::checkPassword(bool stopAfterFirst)
{
    // With an empty password the answer is false without asking the zip file, even if the archive
    // holds no encrypted entry.
    return !password_.empty() && zipfile_->checkPassword(password_, stopAfterFirst);
}

bool ZipfileHandler::isEncrypted(const WindowsPath& path) { return zipfile_->isEncrypted(path); }

void ZipfileHandler::getFileProperties(const WindowsPath& path, WindowsFileProperties& properties)
{
    zipfile_->getFileProperties(path, properties);
}

// --- ShadowZipHandler --------------------------------------------------------------------

ShadowZipHandler::ShadowZipHandler(const WindowsPath& path, const ZipPassword& password, bool append, bool existing,
                                   bool singlePassword)
    : DirectoryHandler(false), path_(path), password_(password), append_(append), singlePassword_(singlePassword)
{
    setRoot(FileSystem::createUniqueTempDirectory());
    // The destructor does not run for an object whose constructor throws, so the folder created
    // above has to be removed here before the exception goes on.
    try {
        if (existing && FileSystem::isFile(path_))
            extractArchive();
    } catch (...) {
        // A shadow that does not hold the whole archive must never be committed over it.
        removeShadow();
        throw;
    }
}

ShadowZipHandler::~ShadowZipHandler() { removeShadow(); }

// Runs in the destructor and while another exception is being handled, so a failed deletion must
// not raise an Exception of its own.
void ShadowZipHandler::removeShadow()
{
    try {
        FileSystem::deleteDirectoryTree(getRootPath());
    } catch (const Exception&) {
        // The folder is private to the user; nothing more can be done here.
    }
}

void ShadowZipHandler::extractArchive()
{
    SmartPointer<FileStream> file = openFile(path_, FileBase::ModeRead);
    ZipfileHandler reader(file.get(), password_, true, append_);
    for (auto entries = reader.createParser(WindowsPath(), std::u16string(), true); !entries.isEnd(); ++entries) {
        const WindowsPath entry = *entries;
        // Has to come before the entry is joined to the root, since the joined path is then
        // created and written to.
        checkEntryPath(entry);
        const WindowsPath target = getRootPath() / entry;
        WindowsFileProperties properties;
        reader.getFileProperties(entry, properties);
        if (properties.isDirectory()) {
            FileSystem::createPath(target);
            continue;
        }
        // The file is created privately first and then opened for overwriting, so the decrypted
        // content goes into a file that already has its restricted access.
        reserveFile(target);
        {
            SmartPointer<FileStream> out = openFile(target, FileBase::ModeOverwrite);
            reader.extract(entry, *out);
            out->close();
        }
        // Applied after the stream is closed, because writing to the file would change its
        // modification time again.
        applyFileProperties(properties, target);
        // Entries that were in the clear get no record, so commit writes them in the clear again
        // even though the handler has a password.
        if (!singlePassword_ && reader.isEncrypted(entry))
            passwords_[entryKey(entry)] = password_;
    }
    file->close();
}

// Takes the full path in the shadow, not an entry path. An existing file is left as it is; for a
// new one the missing folders are created first.
void ShadowZipHandler::reserveFile(const WindowsPath& full)
{
    if (FileSystem::exists(full))
        return;
    WindowsPath folder;
    folder.setToDirectoryOf(full);
    if (!folder.isEmpty())
        FileSystem::createPath(folder);
    // Made private to the user before anything is written into it; a clash leaves
    // the operation to open the file that won.
    [[maybe_unused]] const bool created = FileSystem::tryCreateTempFile(full, false);
}

// Records the password in force at this moment, so a later setPassword does not alter entries
// already written. An empty password removes the record, so an entry overwritten without a
// password does not keep the one it had before.
void ShadowZipHandler::recordPassword(const WindowsPath& path)
{
    if (singlePassword_)
        return;
    if (password_.empty())
        passwords_.erase(entryKey(path));
    else
        passwords_[entryKey(path)] = password_;
}

void ShadowZipHandler::forgetPassword(const WindowsPath& path)
{
    if (!singlePassword_)
        passwords_.erase(entryKey(path));
}

// No record means no password, not the default one; only in single-password mode does the default
// apply to each entry, including those written before it was last changed.
ZipPassword ShadowZipHandler::getEntryPassword(const WindowsPath& path) const
{
    if (singlePassword_)
        return password_;
    const auto found = passwords_.find(entryKey(path));
    return found == passwords_.end() ? ZipPassword() : found->second;
}

StreamPointer ShadowZipHandler::open(const WindowsPath& path, std::int32_t mode)
{
    // Opening for reading neither creates a file nor touches the password record.
    if (mode != FileBase::ModeRead)
        reserveFile(getFullPath(entryKey(path)));
    StreamPointer stream = DirectoryHandler::open(path, mode);
    if (mode != FileBase::ModeRead)
        recordPassword(path);
    return stream;
}

StreamPointer ShadowZipHandler::create(const WindowsPath& path)
{
    reserveFile(getFullPath(entryKey(path)));
    StreamPointer stream = DirectoryHandler::create(path);
    // Recorded only after the file was created: if that throws, the earlier record stands. The
    // other writing methods keep the same order.
    recordPassword(path);
    return stream;
}

void ShadowZipHandler::importEntry(ArchiveHandler& source, const WindowsPath& sourcePath, const WindowsPath& path,
                                   std::int32_t overwriteMode)
{
    reserveFile(getFullPath(entryKey(path)));
    DirectoryHandler::importEntry(source, sourcePath, path, overwriteMode);
    recordPassword(path);
}

void ShadowZipHandler::writeStream(StreamBase& source, const WindowsFileProperties& properties, const WindowsPath& path,
                                   std::int32_t overwriteMode)
{
    reserveFile(getFullPath(entryKey(path)));
    DirectoryHandler::writeStream(source, properties, path, overwriteMode);
    recordPassword(path);
}

void ShadowZipHandler::addFile(const WindowsPath& source, const WindowsPath& path, std::int32_t overwriteMode)
{
    // The name is settled here and not left to the base class, because the password must be
    // recorded under the name the file really gets.
    WindowsPath name = path;
    if (name.isEmpty())
        name.setToNameOf(source);
    DirectoryHandler::addFile(source, name, overwriteMode);
    recordPassword(name);
}

void ShadowZipHandler::copy(const WindowsPath& path, const WindowsPath& newPath, std::int32_t overwriteMode)
{
    DirectoryHandler::copy(path, newPath, overwriteMode);
    // The copy is recorded with the handler's current password, not with the one recorded for the
    // source entry.
    recordPassword(newPath);
}

void ShadowZipHandler::rename(const WindowsPath& path, const WindowsPath& newPath)
{
    DirectoryHandler::rename(path, newPath);
    if (singlePassword_)
        return;
    // The entry moves with its password, and a folder with the passwords of the
    // entries below it: renaming never writes an entry in the clear.
    const WindowsPath from = entryKey(path);
    const WindowsPath to = entryKey(newPath);
    // The trailing separator keeps siblings apart: renaming "sub" must take along "sub\a.xml" but
    // not "subway\a.xml".
    const std::u16string folderPrefix = from.getText() + u'\\';
    // Matches are taken out first and put back after the loop. Inserting during the walk could
    // bring a moved key up again, as when "sub" becomes "sub2\sub" or only the letter case
    // changes.
    std::vector<std::pair<WindowsPath, ZipPassword>> moved;
    for (auto it = passwords_.begin(); it != passwords_.end();) {
        const std::u16string& key = it->first.getText();
        // Compared with the path comparison, as the map does, so that "SUB\a.xml" is also found
        // when "sub" is renamed.
        const bool same = from.compareTexts(key, from.getText()) == 0;
        const bool below = key.size() > folderPrefix.size() &&
                           from.compareTexts(key.substr(0, folderPrefix.size()), folderPrefix) == 0;
        if (!same && !below) {
            ++it;
            continue;
        }
        // Only the front part is exchanged: with "sub" renamed to "new", the key "sub\a.xml" keeps
        // its tail "\a.xml" and becomes "new\a.xml". For the entry itself the tail is empty. The
        // key is a reference into the map node, so it must be used before the erase below.
        moved.emplace_back(WindowsPath(to.getText() + key.substr(from.getText().size())), std::move(it->second));
        it = passwords_.erase(it);
    }
    // The renamed entry had no password, so a record left under the new name by an earlier entry
    // must not be applied to it.
    if (moved.empty())
        passwords_.erase(to);
    for (auto& [key, password] : moved)
        passwords_[key] = std::move(password);
}

void ShadowZipHandler::deleteFile(const WindowsPath& path)
{
    DirectoryHandler::deleteFile(path);
    // Comes after the deletion, so that a file that could not be deleted keeps its password for
    // the next commit.
    forgetPassword(path);
}

// Changes only where and how the next commit writes; the shadow's content and the password records
// stay.
void ShadowZipHandler::setTarget(const WindowsPath& path, bool append)
{
    path_ = path;
    append_ = append;
}

void ShadowZipHandler::commit()
{
    // The new archive is written beside the old one and renamed over it only when it
    // is complete and on disk.
    auto replacement = makeSmartPointer<kvr::os::ReplacementFile>(path_);
    // For appending, the old bytes are copied to the front of the replacement before the writer is
    // created on it, so the old file itself is only read.
    if (append_ && FileSystem::isFile(path_)) {
        SmartPointer<FileStream> old = openFile(path_, FileBase::ModeRead);
        replacement->copyFrom(*old, copyChunk);
        old->close();
    }
    // Starts without a password, as addFolder sets one for each file. If adding throws, the writer
    // is destroyed unfinished and discards the replacement, which leaves the old archive in place.
    ZipfileHandler writer(replacement.get(), ZipPassword(), false, append_);
    addFolder(writer, getRootPath(), WindowsPath());
    writer.finish();
}

// Walks the shadow depth first, with folder as the place on disk and relative as the same place
// inside the archive: in "sub", the file "a.xml" is added as "sub\a.xml". Folders get no entry of
// their own, so an empty one leaves no trace in the archive.
void ShadowZipHandler::addFolder(ZipfileHandler& writer, const WindowsPath& folder, const WindowsPath& relative)
{
    for (kvr::os::DirectoryIterator item(folder, true); !item.isEnd(); ++item) {
        WindowsPath name;
        name.setToNameOf(*item);
        const WindowsPath entry = relative.isEmpty() ? name : relative / name;
        if (item.isDirectory()) {
            addFolder(writer, folder / name, entry);
            continue;
        }
        // Must be set before addFile, which creates the entry with whatever password the writer
        // holds then. The manifest is the exception, as create ignores the password for it.
        writer.setPassword(getEntryPassword(entry));
        writer.addFile(folder / name, entry, kvr::os::MayOverwrite);
    }
}

// Reads the archive file on disk, not the shadow, so changes not yet committed are not covered.
bool ShadowZipHandler::checkIntegrity()
{
    SmartPointer<FileStream> file = openFile(path_, FileBase::ModeRead);
    ZipfileHandler reader(file.get(), password_, true, false);
    return reader.checkIntegrity();
}

bool ShadowZipHandler::checkPassword(bool stopAfterFirst)
{
    // Without an archive file there is nothing the password could fail to open, as with an archive
    // that is yet to be written by the first commit.
    if (!FileSystem::isFile(path_))
        return true;
    SmartPointer<FileStream> file = openFile(path_, FileBase::ModeRead);
    ZipfileHandler reader(file.get(), password_, true, append_);
    return reader.checkPassword(stopAfterFirst);
}

} // namespace kvr::util
