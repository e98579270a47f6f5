#pragma once
// The per-thread last error of the host layer, with the codes and message texts
// that the framework expects of the Windows services it was written for.

#include <cstdint>
#include <string>

namespace host {

enum ErrorCode : std::uint32_t {
    ErrorSuccess = 0,
    ErrorFileNotFound = 2,
    ErrorPathNotFound = 3,
    ErrorTooManyOpenFiles = 4,
    ErrorAccessDenied = 5,
    ErrorInvalidHandle = 6,
    ErrorNotEnoughMemory = 8,
    ErrorInvalidDrive = 15,
    ErrorNotSameDevice = 17,
    ErrorNoMoreFiles = 18,
    ErrorWriteProtect = 19,
    ErrorGenFailure = 31,
    ErrorSharingViolation = 32,
    ErrorNotSupported = 50,
    ErrorBadNetPath = 53,
    ErrorFileExists = 80,
    ErrorInvalidParameter = 87,
    ErrorDiskFull = 112,
    ErrorInsufficientBuffer = 122,
    ErrorInvalidName = 123,
    ErrorNegativeSeek = 131,
    ErrorDirNotEmpty = 145,
    ErrorBusy = 170,
    ErrorAlreadyExists = 183,
    ErrorFilenameExcedRange = 206,
    ErrorDirectory = 267,
    ErrorIoDevice = 1117,
    ErrorNoneMapped = 1332,
    ErrorCantResolveFilename = 1921,
};

std::uint32_t getLastError();
void setLastError(std::uint32_t code);
// Sets the code with a sentence about the object it concerns, which lastErrorText()
// adds to the code's text; every other setting of the last error drops it.
void setLastError(std::uint32_t code, std::u16string detail);

// The code that stands for an errno value. ENOENT gives "file not found"; callers
// that know that a parent directory is missing report "path not found" instead.
std::uint32_t errorFromErrno(int error);
void setLastErrorFromErrno(int error);

// The last error with its detail, for a caller that cleans up after a failure with
// calls of its own and then reports the failure.
struct SavedError {
    std::uint32_t code = ErrorSuccess;
    std::u16string detail;
};
SavedError saveLastError();
// Sets the saved error again and returns false.
bool restoreLastError(SavedError saved);

// The system's message for a code, ending with CR LF; empty for an unknown code.
std::u16string errorText(std::uint32_t code);
// The last error's message, followed by its detail on a line of its own when it has one.
std::u16string lastErrorText();

} // namespace host
