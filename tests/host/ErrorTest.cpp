/*
 * Checks the Windows-style error layer: errno values become Windows codes, codes become message
 * texts, and the last error is kept per thread.
 */
#include "host/Error.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(HostError, ErrnoMapsToWindowsCodes)
{
    struct Case {
        int error;
        std::uint32_t code;
    };
    // Two errno values may share a code: EACCES and EPERM both become ErrorAccessDenied, so the
    // mapping cannot be reversed.
    for (const Case c : {Case{ENOENT, host::ErrorFileNotFound}, Case{ENOTDIR, host::ErrorPathNotFound},
                         Case{EACCES, host::ErrorAccessDenied}, Case{EPERM, host::ErrorAccessDenied},
                         Case{EEXIST, host::ErrorAlreadyExists}, Case{ENOTEMPTY, host::ErrorDirNotEmpty},
                         Case{ENAMETOOLONG, host::ErrorFilenameExcedRange}, Case{ENOSPC, host::ErrorDiskFull},
                         Case{EXDEV, host::ErrorNotSameDevice}, Case{EBADF, host::ErrorInvalidHandle},
                         Case{EROFS, host::ErrorWriteProtect}, Case{ELOOP, host::ErrorCantResolveFilename}})
        EXPECT_EQ(host::errorFromErrno(c.error), c.code) << c.error;
}

TEST(HostError, TextsEndWithALineBreakAndUnknownCodesHaveNone)
{
    EXPECT_EQ(host::errorText(host::ErrorFileNotFound), u"The system cannot find the file specified.\r\n");
    EXPECT_EQ(host::errorText(host::ErrorAccessDenied), u"Access is denied.\r\n");
    EXPECT_EQ(host::errorText(host::ErrorAlreadyExists), u"Cannot create a file when that file already exists.\r\n");
    // An unknown code gives an empty text, without even the line break.
    EXPECT_EQ(host::errorText(99999), u"");
}

TEST(HostError, LastErrorBelongsToItsThread)
{
    host::setLastError(host::ErrorAccessDenied);
    // Starts as something other than ErrorSuccess, so the check below proves that the new thread
    // wrote it.
    std::uint32_t seen = 1;
    std::thread other([&] {
        seen = host::getLastError();
        host::setLastError(host::ErrorDiskFull);
    });
    // The join must come before seen is read. It also ensures that the other thread has set
    // ErrorDiskFull, which must not show up here.
    other.join();
    EXPECT_EQ(seen, host::ErrorSuccess);
    EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);
    EXPECT_EQ(host::lastErrorText(), u"Access is denied.\r\n");
}

} // namespace
