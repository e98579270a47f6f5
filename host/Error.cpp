/*
 * Keeps, for each thread, the code of the last failure and an optional sentence about the object
 * it concerns, and turns both into message text. Both setters write the two parts together, so a
 * sentence does not outlive the code it was set with. Failures of system calls come in as errno
 * values and are translated to a code before they are stored. A caller that must clean up before
 * reporting takes a copy of the pair first and puts it back afterwards, since the cleanup calls
 * overwrite it.
 */
#include "host/Error.h"

#include <cerrno>

namespace host {

namespace {

thread_local std::uint32_t lastError = ErrorSuccess;
// Made on first use in each thread: a thread that never sets one has none to destroy.
std::u16string& lastErrorDetail()
{
    thread_local std::u16string detail;
    return detail;
}

struct ErrorMessage {
    std::uint32_t code;
    const char16_t* text;
};

// Searched from the start by code, so the order carries no meaning. A code without an entry here
// gets an empty text from errorText.
constexpr ErrorMessage messages[] = {
    {ErrorSuccess, u"The operation completed successfully."},
    {ErrorFileNotFound, u"The system cannot find the file specified."},
    {ErrorPathNotFound, u"The system cannot find the path specified."},
    {ErrorTooManyOpenFiles, u"The system cannot open the file."},
    {ErrorAccessDenied, u"Access is denied."},
    {ErrorInvalidHandle, u"The handle is invalid."},
    {ErrorNotEnoughMemory, u"Not enough memory resources are available to process this command."},
    {ErrorInvalidDrive, u"The system cannot find the drive specified."},
    {ErrorNotSameDevice, u"The system cannot move the file to a different disk drive."},
    {ErrorNoMoreFiles, u"There are no more files."},
    {ErrorWriteProtect, u"The media is write protected."},
    {ErrorGenFailure, u"A device attached to the system is not functioning."},
    {ErrorSharingViolation, u"The process cannot access the file because it is being used by another process."},
    {ErrorNotSupported, u"The request is not supported."},
    {ErrorBadNetPath, u"The network path was not found."},
    {ErrorFileExists, u"The file exists."},
    {ErrorInvalidParameter, u"The parameter is incorrect."},
    {ErrorDiskFull, u"There is not enough space on the disk."},
    {ErrorInsufficientBuffer, u"The data area passed to a system call is too small."},
    {ErrorInvalidName, u"The filename, directory name, or volume label syntax is incorrect."},
    {ErrorNegativeSeek, u"An attempt was made to move the file pointer before the beginning of the file."},
    {ErrorDirNotEmpty, u"The directory is not empty."},
    {ErrorBusy, u"The requested resource is in use."},
    {ErrorAlreadyExists, u"Cannot create a file when that file already exists."},
    {ErrorFilenameExcedRange, u"The filename or extension is too long."},
    {ErrorDirectory, u"The directory name is invalid."},
    {ErrorIoDevice, u"The request could not be performed because of an I/O device error."},
    {ErrorNoneMapped, u"No mapping between account names and security IDs was done."},
    {ErrorCantResolveFilename, u"The name of the file cannot be resolved by the system."},
};

} // namespace

std::uint32_t getLastError() { return lastError; }
void setLastError(std::uint32_t code)
{
    lastError = code;
    // A sentence left from an earlier failure would otherwise be appended by lastErrorText to the
    // message of the new code.
    if (std::u16string& detail = lastErrorDetail(); !detail.empty())
        detail.clear();
}

void setLastError(std::uint32_t code, std::u16string detail)
{
    lastError = code;
    lastErrorDetail() = std::move(detail);
}

SavedError saveLastError() { return {lastError, lastErrorDetail()}; }

bool restoreLastError(SavedError saved)
{
    // An empty saved detail also replaces whatever sentence the calls in between have set.
    setLastError(saved.code, std::move(saved.detail));
    // Lets a failing function end with `return restoreLastError(failure);`, as copyOverHostFile
    // does.
    return false;
}

std::uint32_t errorFromErrno(int error)
{
    switch (error) {
    case 0: return ErrorSuccess;
    case ENOENT: return ErrorFileNotFound;
    case ENOTDIR: return ErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return ErrorAccessDenied;
    case EROFS: return ErrorWriteProtect;
    // Callers that need ErrorFileExists, such as createFile, test for EEXIST themselves before
    // they come here.
    case EEXIST: return ErrorAlreadyExists;
    case ENOTEMPTY: return ErrorDirNotEmpty;
    case ENAMETOOLONG: return ErrorFilenameExcedRange;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorDiskFull;
    case EXDEV: return ErrorNotSameDevice;
    case EBADF: return ErrorInvalidHandle;
    case ENOMEM: return ErrorNotEnoughMemory;
    case EMFILE:
    case ENFILE: return ErrorTooManyOpenFiles;
    case EINVAL: return ErrorInvalidParameter;
    case ELOOP: return ErrorCantResolveFilename;
    case EBUSY: return ErrorBusy;
    case ETXTBSY: return ErrorSharingViolation;
    case EIO: return ErrorIoDevice;
    // On Linux EOPNOTSUPP has the same value, so a case of its own would be a duplicate label.
    case ENOTSUP: return ErrorNotSupported;
    // An errno without a case still reports a failure, not success: EAGAIN, for one, gives
    // ErrorGenFailure (31).
    default: return ErrorGenFailure;
    }
}

void setLastErrorFromErrno(int error) { setLastError(errorFromErrno(error)); }

std::u16string errorText(std::uint32_t code)
{
    for (const auto& message : messages)
        if (message.code == code)
            return std::u16string(message.text) + u"\r\n";
    return {};
}

std::u16string lastErrorText()
{
    // Code 267 with the detail "'C:\Data' is a folder." gives "The directory name is invalid." and
    // then the detail, each ended by CR LF. With a code missing from the table, the detail line
    // stands alone.
    std::u16string text = errorText(lastError);
    if (const std::u16string& detail = lastErrorDetail(); !detail.empty())
        text += detail + u"\r\n";
    return text;
}

} // namespace host
