/*
 * Wraps one host file handle and turns failed host calls into Exceptions that name the method at
 * fault. Every opening method refuses an object that is already open, asks the host layer for a
 * handle, and stores handle_ and mode_ only once it has a valid one, so a refused open leaves the
 * object closed. A handle of -1 means closed, and the reading, writing, positioning, flushing and
 * closing methods check for that through checkOpen before they touch the host. The opening methods
 * differ in how the file is found: by path, by name inside a folder held open, or as a new
 * replacement file.
 */
#include "kvr/os/OsFile.h"

#include "host/Error.h"
#include "host/Files.h"
#include "host/Paths.h"
#include "host/Security.h"
#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/SystemError_p.h"

#include <utility>

namespace kvr::os {

OsFile::~OsFile()
{
    // A destructor has no one to tell that the close failed; close() reports it.
    if (isOpen())
        [[maybe_unused]] const bool closed = host::closeHandle(handle_);
}

// The source is left with handle -1 and mode 0, so its destructor closes nothing and the handle
// has one owner at a time.
OsFile::OsFile(OsFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), mode_(std::exchange(other.mode_, 0))
{
}

OsFile& OsFile::operator=(OsFile&& other) noexcept
{
    // Without this check, an object moved onto itself would close its handle and then keep the
    // closed number as if it were open.
    if (this != &other) {
        // The file held so far is closed before its handle is overwritten, as nothing else would
        // close it. A failure is dropped because the operator is noexcept.
        if (isOpen())
            [[maybe_unused]] const bool closed = host::closeHandle(handle_);
        handle_ = std::exchange(other.handle_, -1);
        mode_ = std::exchange(other.mode_, 0);
    }
    return *this;
}

// The caller passes its own name entry, so the exception names the operation that was tried and
// not this helper. No system error is attached, since no host call has failed.
void OsFile::checkOpen(const LogNameEntry& function) const
{
    if (!isOpen())
        throw Exception(LogTextBase(&cat::MSG_FileNotOpen), KVR_SITE(function, cat::CLS_OsFile));
}

// An object that is already open is refused, not reopened: the caller must close() first, and the
// old file stays open after the exception.
void OsFile::open(const WindowsPath& path, std::int32_t mode)
{
    const std::u16string pathArgument = markDeveloperText(path.getText());
    if (isOpen())
        throw Exception(LogText(&cat::MSG_CloseFileHandleFailed, pathArgument),
                        KVR_SITE(cat::FNC_open, cat::CLS_OsFile), detail::systemErrorData());
    std::uint32_t access = 0;
    // The default for the modes that write: an existing file keeps its content and a missing one
    // is created. Reading insists on an existing file, and ModeOverwrite may switch to truncation.
    host::CreationDisposition disposition = host::OpenAlways;
    switch (mode) {
    case ModeRead:
        access = host::GenericRead;
        disposition = host::OpenExisting;
        break;
    case ModeWrite:
    case ModeAppend:
        access = host::GenericWrite;
        break;
    case ModeReadWrite:
        access = host::GenericRead | host::GenericWrite;
        break;
    case ModeOverwrite: {
        access = host::GenericWrite;
        const std::uint32_t attributes = host::getFileAttributes(path.getText());
        // Truncation needs an existing file, so it is chosen only when the attributes could be
        // read and the directory bit is clear. A missing target keeps OpenAlways and is created; a
        // directory keeps it too, and createFile decides what happens.
        if (attributes != host::InvalidFileAttributes && !(attributes & host::FileAttributeDirectory))
            disposition = host::TruncateExisting;
        break;
    }
    default:
        // An unknown mode is rejected before the host is asked to open or create anything.
        throw Exception(LogTextBase(&cat::MSG_InternalError), KVR_SITE(cat::FNC_open, cat::CLS_OsFile));
    }
    const host::FileHandle handle = host::createFile(path.getText(), access, disposition);
    if (handle == host::InvalidFileHandle)
        throw Exception(LogText(&cat::MSG_OpenFileFailed, pathArgument), KVR_SITE(cat::FNC_open, cat::CLS_OsFile),
                        detail::systemErrorData(), LogImportanceHigh);
    // Both fields must be set before the seek below, because setPosition raises on an object that
    // is not open.
    handle_ = handle;
    mode_ = mode;
    // Appending is one seek to the end at opening time; createFile is not told of the mode. A
    // later setPosition therefore moves the place of the next write even in ModeAppend.
    if (mode == ModeAppend) {
        try {
            setPosition(0, FromEnd);
        } catch (const Exception& cause) {
            // The failed seek becomes the cause of an exception that names the path. The handle is
            // already stored by then, so the object is still open and close() or the destructor
            // releases it.
            throw Exception(cause, LogText(&cat::MSG_AppendToFileFailed, pathArgument),
                            KVR_SITE(cat::FNC_open, cat::CLS_OsFile), detail::systemErrorData());
        }
    }
}

void OsFile::openForReading(const WindowsPath& path, LinkPolicy links, OpenFolder* folder)
{
    // Only absence comes back as false and is turned into an exception here; other failures have
    // already been raised inside the call.
    if (!openForReadingIfPresent(path, links, folder))
        throw Exception(LogText(&cat::MSG_OpenFileFailed, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_open, cat::CLS_OsFile), detail::systemErrorData(), LogImportanceHigh);
}

bool OsFile::openForReadingIfPresent(const WindowsPath& path, LinkPolicy links, OpenFolder* folder)
{
    const std::u16string pathArgument = markDeveloperText(path.getText());
    if (isOpen())
        throw Exception(LogText(&cat::MSG_CloseFileHandleFailed, pathArgument),
                        KVR_SITE(cat::FNC_open, cat::CLS_OsFile), detail::systemErrorData());
    std::shared_ptr<const host::OpenFolder> held;
    // The host hands over the containing folder only when the caller asked for one; otherwise it
    // gets a null pointer and `held` stays empty.
    const host::FileHandle handle = host::openFileForReading(path.getText(), links, folder ? &held : nullptr);
    if (handle == host::InvalidFileHandle) {
        // The error is read straight after the failed open, before another call can replace it.
        const std::uint32_t error = host::getLastError();
        // These three errors mean that no file is there: the name is missing, a folder above it is
        // missing, or a folder stands in its place. Anything else, such as a refused link, is
        // raised.
        if (error == host::ErrorFileNotFound || error == host::ErrorPathNotFound || error == host::ErrorDirectory)
            return false;
        throw Exception(LogText(&cat::MSG_OpenFileFailed, pathArgument), KVR_SITE(cat::FNC_open, cat::CLS_OsFile),
                        detail::systemErrorData(), LogImportanceHigh);
    }
    handle_ = handle;
    mode_ = ModeRead;
    // The caller's folder is filled in only after success, so it keeps its old value when the
    // result is false or an exception is raised.
    if (folder) {
        folder->folder_ = std::move(held);
        folder->path_.setToDirectoryOf(path);
    }
    return true;
}

bool OsFile::openInFolder(const OpenFolder& folder, const std::u16string& name)
{
    // The joined path serves the messages only. The file itself is opened by name through the held
    // folder, so renaming that folder meanwhile does not lead elsewhere.
    const std::u16string pathArgument = markDeveloperText((folder.getPath() + name).getText());
    if (isOpen())
        throw Exception(LogText(&cat::MSG_CloseFileHandleFailed, pathArgument),
                        KVR_SITE(cat::FNC_open, cat::CLS_OsFile), detail::systemErrorData());
    // Must come before the host call, which dereferences the folder pointer. No system error is
    // attached because the host was not asked.
    if (!folder.isOpen())
        throw Exception(LogText(&cat::MSG_OpenFileFailed, pathArgument), KVR_SITE(cat::FNC_open, cat::CLS_OsFile));
    const host::FileHandle handle = host::openFileInFolder(*folder.folder_, name);
    if (handle == host::InvalidFileHandle) {
        // Absence is narrower here than in openForReadingIfPresent: a folder under this name
        // raises instead of giving false.
        if (host::getLastError() == host::ErrorFileNotFound)
            return false;
        throw Exception(LogText(&cat::MSG_OpenFileFailed, pathArgument), KVR_SITE(cat::FNC_open, cat::CLS_OsFile),
                        detail::systemErrorData(), LogImportanceHigh);
    }
    handle_ = handle;
    mode_ = ModeRead;
    return true;
}

std::optional<Unreadable> OsFile::whatNotEveryUserMayRead(const OpenFolder& folder,
                                                          const WindowsPath& destination) const
{
    checkOpen(cat::FNC_whatNotEveryUserMayRead);
    if (!folder.isOpen())
        throw Exception(LogTextBase(&cat::MSG_InternalError),
                        KVR_SITE(cat::FNC_whatNotEveryUserMayRead, cat::CLS_OsFile));
    // The host judges the open folder and the open handle, not a path looked up again, so the
    // answer concerns the very file that was opened.
    const host::ClosedToSomeUsers closed = host::judgeForEveryUser(*folder.folder_, handle_, destination.getText());
    if (closed.what == host::ClosedToSomeUsers::Nothing)
        return std::nullopt;
    // Only the kind Folder sets the flag; any other kind is reported as the file itself.
    return Unreadable{WindowsPath(closed.path), closed.what == host::ClosedToSomeUsers::Folder};
}

void OsFile::openReplacement(const WindowsPath& target, WindowsPath& temporary, bool* replacing)
{
    const std::u16string pathArgument = markDeveloperText(target.getText());
    if (isOpen())
        throw Exception(LogText(&cat::MSG_CloseFileHandleFailed, pathArgument),
                        KVR_SITE(cat::FNC_open, cat::CLS_OsFile), detail::systemErrorData());
    // The path goes into a local first, so the caller's `temporary` changes only when the file was
    // created. `replacing` is handed straight to the host and has no such guarantee.
    std::u16string temporaryPath;
    const host::FileHandle handle = host::createReplacementFile(target.getText(), temporaryPath, replacing);
    if (handle == host::InvalidFileHandle)
        throw Exception(LogText(&cat::MSG_OpenFileFailed, pathArgument), KVR_SITE(cat::FNC_open, cat::CLS_OsFile),
                        detail::systemErrorData(), LogImportanceHigh);
    handle_ = handle;
    mode_ = ModeReadWrite;
    temporary = WindowsPath(temporaryPath);
}

void OsFile::openReplacementIn(const OpenFolder& folder, const std::u16string& name, host::HeldReplacement& replacement)
{
    const std::u16string pathArgument = markDeveloperText((folder.getPath() + name).getText());
    if (isOpen())
        throw Exception(LogText(&cat::MSG_CloseFileHandleFailed, pathArgument),
                        KVR_SITE(cat::FNC_open, cat::CLS_OsFile), detail::systemErrorData());
    const host::FileHandle handle = host::createHeldReplacement(folder.folder_, name, replacement);
    if (handle == host::InvalidFileHandle) {
        // The last error picks the message: ErrorAlreadyExists means that something occupies the
        // place, so the entry is reported as being in the way; other errors give the general
        // opening failure.
        const auto& message =
            host::getLastError() == host::ErrorAlreadyExists ? cat::MSG_EntryInTheWay : cat::MSG_OpenFileFailed;
        throw Exception(LogText(&message, pathArgument), KVR_SITE(cat::FNC_open, cat::CLS_OsFile),
                        detail::systemErrorData(), LogImportanceHigh);
    }
    handle_ = handle;
    mode_ = ModeReadWrite;
}

std::uint32_t OsFile::read(void* buffer, std::uint32_t count)
{
    checkOpen(cat::FNC_read);
    std::uint32_t done = 0;
    if (!host::readFile(handle_, buffer, count, done))
        throw Exception(LogTextBase(&cat::MSG_ReadFailed), KVR_SITE(cat::FNC_read, cat::CLS_OsFile),
                        detail::systemErrorData());
    // A short read is no error. If the host reads 40 of 100 bytes asked for, 40 is returned, and
    // the rest of the buffer must not be used.
    return done;
}

std::uint32_t OsFile::readAt(std::uint64_t position, void* buffer, std::uint32_t count)
{
    checkOpen(cat::FNC_read);
    std::uint32_t done = 0;
    // The host takes a signed offset, so `position` must fit into 63 bits.
    if (!host::readFileAt(handle_, static_cast<std::int64_t>(position), buffer, count, done))
        throw Exception(LogTextBase(&cat::MSG_ReadFailed), KVR_SITE(cat::FNC_read, cat::CLS_OsFile),
                        detail::systemErrorData());
    return done;
}

void OsFile::write(const void* buffer, std::uint32_t count)
{
    checkOpen(cat::FNC_write);
    std::uint32_t done = 0;
    // Unlike read, a partial transfer counts as failure: 60 of 100 bytes written raises. The file
    // may already hold those 60 bytes, so the caller cannot assume that it is unchanged.
    if (!host::writeFile(handle_, buffer, count, done) || done != count)
        throw Exception(LogTextBase(&cat::MSG_WriteFailed), KVR_SITE(cat::FNC_write, cat::CLS_OsFile),
                        detail::systemErrorData());
}

void OsFile::close()
{
    // Closing twice raises; only the destructor and the move assignment accept a closed object
    // quietly.
    checkOpen(cat::FNC_close);
    // The descriptor is gone even when the close reports an error, so the file
    // counts as closed either way: keeping it would close a reused descriptor later.
    const bool closed = host::closeHandle(handle_);
    // Cleared before the throw below, so the object can be opened again even after a failed close.
    handle_ = -1;
    mode_ = 0;
    if (!closed)
        throw Exception(LogTextBase(&cat::MSG_CloseFileHandleFailed), KVR_SITE(cat::FNC_close, cat::CLS_OsFile),
                        detail::systemErrorData());
}

void OsFile::flush()
{
    checkOpen(cat::FNC_flush);
    if (!host::flushFileBuffers(handle_))
        throw Exception(LogTextBase(&cat::MSG_FlushFailed), KVR_SITE(cat::FNC_flush, cat::CLS_OsFile),
                        detail::systemErrorData());
}

void OsFile::startWriteback()
{
    // startWriteback, flushData and flush share one function entry and one message, so an
    // exception does not tell which of them failed.
    checkOpen(cat::FNC_flush);
    if (!host::startWriteback(handle_))
        throw Exception(LogTextBase(&cat::MSG_FlushFailed), KVR_SITE(cat::FNC_flush, cat::CLS_OsFile),
                        detail::systemErrorData());
}

void OsFile::flushData()
{
    checkOpen(cat::FNC_flush);
    if (!host::flushFileData(handle_))
        throw Exception(LogTextBase(&cat::MSG_FlushFailed), KVR_SITE(cat::FNC_flush, cat::CLS_OsFile),
                        detail::systemErrorData());
}

std::uint64_t OsFile::getPosition()
{
    checkOpen(cat::FNC_getPosition);
    std::uint64_t position = 0;
    // Moving by 0 from the current place changes nothing but yields the resulting position, which
    // is the current one.
    if (!host::setFilePointer(handle_, 0, host::FileCurrent, &position))
        throw Exception(LogTextBase(&cat::MSG_GetFilePositionFailed), KVR_SITE(cat::FNC_getPosition, cat::CLS_OsFile),
                        detail::systemErrorData());
    return position;
}

void OsFile::setPosition(std::int64_t distance, std::int32_t origin)
{
    checkOpen(cat::FNC_setPosition);
    // A wrong origin is the caller's mistake, so it raises an internal error without system data.
    // The value goes to the host unconverted, so the From constants must agree with the host's.
    // With FromEnd, a distance of -10 in a file of 100 bytes gives position 90.
    if (origin != FromBegin && origin != FromCurrent && origin != FromEnd)
        throw Exception(LogTextBase(&cat::MSG_InternalError), KVR_SITE(cat::FNC_setPosition, cat::CLS_OsFile));
    if (!host::setFilePointer(handle_, distance, origin, nullptr))
        throw Exception(LogTextBase(&cat::MSG_SetFilePositionFailed), KVR_SITE(cat::FNC_setPosition, cat::CLS_OsFile),
                        detail::systemErrorData());
}

// Call setPosition first: after setPosition(10, FromBegin) this makes the file 10 bytes long.
void OsFile::setEndOfFile()
{
    checkOpen(cat::FNC_setEndOfFile);
    if (!host::setEndOfFile(handle_))
        throw Exception(LogTextBase(&cat::MSG_WriteFailed), KVR_SITE(cat::FNC_setEndOfFile, cat::CLS_OsFile),
                        detail::systemErrorData());
}

// Asks the host on each call and caches nothing, so the result follows earlier writes and
// setEndOfFile.
std::uint64_t OsFile::getSize()
{
    checkOpen(cat::FNC_getSize);
    std::uint64_t size = 0;
    if (!host::getFileSize(handle_, size))
        throw Exception(LogTextBase(&cat::MSG_InvalidFileSize), KVR_SITE(cat::FNC_getSize, cat::CLS_OsFile),
                        detail::systemErrorData());
    return size;
}

} // namespace kvr::os
