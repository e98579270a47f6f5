/*
 * Serves a constant table of records through the general archive interface. Reading goes from a
 * path through find to a record, and from there through openForReading to a stream; open,
 * exportTo, extract and extractToFile all take their data from that one method. Operations that
 * would change the table end in refuseWriting. EmbeddedArchive keeps the table's address and
 * length and gives them to each handler it makes.
 */
#include "kvr/util/archive/EmbeddedArchive.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileBase.h"
#include "kvr/util/Messages.h"
#include "kvr/util/ZipStream.h"
#include "kvr/util/archive/ArchiveFiles.h"
#include "kvr/util/archive/EntryParsers.h"

namespace kvr::util {

using kvr::base::StreamPointer;
using kvr::os::WindowsPath;

namespace {

// Compiled-in files are constant: every attempt to change them is refused, so that a
// caller that writes never takes a lost write for a saved one.
[[noreturn]] void refuseWriting(const LogNameEntry& function)
{
    throw Exception(LogTextBase(&cat::MSG_NoWriteAccess), KVR_SITE(function, cat::CLS_EmbeddedArchiveHandler));
}

} // namespace

// The end is one past the last record, so a count of 0 makes both pointers equal and find returns
// null without reading a record.
EmbeddedArchiveHandler::EmbeddedArchiveHandler(const EmbeddedFile* files, std::uint32_t count)
    : begin_(files), end_(files + count)
{}

const EmbeddedFile* EmbeddedArchiveHandler::find(const WindowsPath& path) const
{
    // Table names use "/", so the asked path is brought to that form first: "res\a.txt" is
    // compared as "res/a.txt". Records without a name are skipped, since there is no text to
    // compare.
    const std::u16string name = kvr::os::PathBase::convertSeparators(path.getText(), u"\\", u"/");
    for (const EmbeddedFile* file = begin_; file != end_; ++file)
        if (file->name && StringConverter::compareWStrings(name.c_str(), file->name, false) == 0)
            return file;
    return nullptr;
}

StreamPointer EmbeddedArchiveHandler::openForReading(const WindowsPath& path)
{
    const EmbeddedFile* file = find(path);
    if (!file)
        throw Exception(LogText(&cat::MSG_FileNotFound, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_openForReading, cat::CLS_EmbeddedArchiveHandler));
    const StreamPointer bytes(new kvr::base::ConstMemoryStream(file->data, file->size));
    // The kind is a plain number in the record, not the enum type, so a value such as 2 can occur
    // and must end in the default branch instead of being handed out as file content.
    switch (file->kind) {
    case EmbeddedFile::Stored:
        return bytes;
    case EmbeddedFile::RawDeflate:
        return StreamPointer(new ZipStream(bytes.get(), ZipStream::ModeRead));
    default:
        throw Exception(LogTextBase(&cat::MSG_TypeNotSupported),
                        KVR_SITE(cat::FNC_openForReading, cat::CLS_EmbeddedArchiveHandler));
    }
}

StreamPointer EmbeddedArchiveHandler::open(const WindowsPath& path, std::int32_t mode)
{
    // The mode is tested before the lookup, so a request to write to a missing record reports the
    // refused write, not a missing file.
    if (mode != kvr::os::FileBase::ModeRead)
        refuseWriting(cat::FNC_open);
    return openForReading(path);
}

// No return statement is needed, because refuseWriting is declared noreturn and leaves only by its
// exception.
StreamPointer EmbeddedArchiveHandler::create(const WindowsPath&) { refuseWriting(cat::FNC_create); }

WindowsPath EmbeddedArchiveHandler::getFullPath(const WindowsPath&) { return WindowsPath(); }

// Like the other changing operations except open and create, this one reports FNC_write as the
// place of the refusal.
void EmbeddedArchiveHandler::importEntry(ArchiveHandler&, const WindowsPath&, const WindowsPath&, std::int32_t)
{
    refuseWriting(cat::FNC_write);
}

void EmbeddedArchiveHandler::writeStream(kvr::base::StreamBase&, const kvr::os::WindowsFileProperties&,
                                         const WindowsPath&, std::int32_t)
{
    refuseWriting(cat::FNC_write);
}

void EmbeddedArchiveHandler::addFile(const WindowsPath&, const WindowsPath&, std::int32_t)
{
    refuseWriting(cat::FNC_write);
}

void EmbeddedArchiveHandler::exportTo(const WindowsPath& path, ArchiveHandler& target, const WindowsPath& targetPath,
                                      std::int32_t overwriteMode)
{
    // The record is opened before the target is called, so a missing one raises while the target
    // is still unchanged. The overwrite mode is left to the target to apply.
    const StreamPointer entry = openForReading(path);
    target.writeStream(*entry, kvr::os::WindowsFileProperties(), targetPath, overwriteMode);
}

void EmbeddedArchiveHandler::extract(const WindowsPath& path, kvr::base::StreamBase& target)
{
    const StreamPointer entry = openForReading(path);
    target.copyFrom(*entry, kvr::base::StreamBase::defaultChunkSize);
}

// The overwrite mode is unnamed because it plays no part here. Opening the entry first means that
// a missing record raises before the target file is touched.
void EmbeddedArchiveHandler::extractToFile(const WindowsPath& path, const WindowsPath& targetFile, std::int32_t)
{
    const StreamPointer entry = openForReading(path);
    writeStreamToFile(*entry, kvr::os::WindowsFileProperties(), targetFile);
}

// Tells only that a record has this path; one of an unknown kind counts too, although
// openForReading raises for it.
bool EmbeddedArchiveHandler::isFile(const WindowsPath& path) { return find(path) != nullptr; }

bool EmbeddedArchiveHandler::isDirectory(const WindowsPath&) { return false; }

void EmbeddedArchiveHandler::copy(const WindowsPath&, const WindowsPath&, std::int32_t)
{
    refuseWriting(cat::FNC_write);
}

void EmbeddedArchiveHandler::rename(const WindowsPath&, const WindowsPath&) { refuseWriting(cat::FNC_write); }

void EmbeddedArchiveHandler::deleteFile(const WindowsPath&) { refuseWriting(cat::FNC_write); }

void EmbeddedArchiveHandler::createDirectory(const WindowsPath&) { refuseWriting(cat::FNC_write); }

void EmbeddedArchiveHandler::commit() {}

// The walk covers the same records as find, but compares the start directory with letter case: for
// "res/a.txt", find accepts "RES/a.txt" while a walk from "RES" does not list it.
kvr::os::DirectoryIterator EmbeddedArchiveHandler::createParser(const WindowsPath& path, const std::u16string& pattern,
                                                                bool recursive)
{
    return kvr::os::DirectoryIterator(std::make_unique<EmbeddedArchiveParser>(begin_, end_, path, pattern, recursive));
}

WindowsPath EmbeddedArchiveHandler::getRootPath() { return WindowsPath(); }

// --- EmbeddedArchive ------------------------------------------------------------------

EmbeddedArchive::EmbeddedArchive(const EmbeddedFile* files, std::uint32_t count)
    : Archive(ModeReadOnly), files_(files), count_(count)
{
    // Must stay in this constructor's body: the table members are set by now, and virtual calls
    // reach this class's createHandler, which they would not do from the base constructor.
    openHandler();
}

EmbeddedArchive::~EmbeddedArchive() { closeOnDestruction(); }

WindowsPath EmbeddedArchive::getPath() const { return WindowsPath(u"Embedded Archive"); }

std::unique_ptr<ArchiveHandler> EmbeddedArchive::createHandler(int mode)
{
    // ModeReadOnly needs no test of its own, since the handler refuses writing whatever the mode
    // is.
    if (mode & ModeNoHandler)
        return nullptr;
    return std::make_unique<EmbeddedArchiveHandler>(files_, count_);
}

} // namespace kvr::util
