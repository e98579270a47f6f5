/*
 * Checks a write that replaces a whole file at once, by its result, the last error and what is
 * then on disk, and separately the naming of signals by Windows exception codes. The two parts
 * share no state: the first works in a temporary prefix, the second just calls functions.
 */
#include "host/CrashReport.h"
#include "host/Error.h"
#include "host/ReplaceFile.h"
#include "support/PrefixTest.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using HostReplaceFile = testsupport::PrefixTest;

// The cases run in one drive_c, and after them the folder is counted for leftovers.
TEST_F(HostReplaceFile, AWholeFileReplacesTheOldOneOrLeavesItAsItWas)
{
    write("kept-mode.lnk", "old", 0640);
    write("locked.lnk", "old", 0444);
    makeDirectory("folder");
    // Read from disk instead of written as a number, since a new folder's mode depends on the
    // umask.
    const mode_t folderMode = modeOf("folder");
    struct Case {
        const char* name;
        std::u16string path;
        std::uint32_t error;   // 0 when it is written
        std::string file;      // the host file afterwards (below drive_c)
        std::string content;   // its content afterwards
        // Zero means that nothing may exist at this path afterwards.
        mode_t mode;
    };
    // The umask can be read just by setting it, so it is put back at once. With 022 a new file
    // gets 0666 without those bits, 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const Case cases[] = {
        {"new file", u"C:\\new.lnk", 0, "new.lnk", "new", 0666 & ~mask},
        {"existing file keeps its mode", u"C:\\KEPT-MODE.lnk", 0, "kept-mode.lnk", "new", 0640},
        {"read-only file", u"C:\\locked.lnk", host::ErrorAccessDenied, "locked.lnk", "old", 0444},
        {"directory", u"C:\\folder", host::ErrorAccessDenied, "folder", "", folderMode},
        {"missing folder", u"C:\\missing\\a.lnk", host::ErrorPathNotFound, "missing", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the three letters without the closing null.
        const bool written = host::writeFileReplacing(c.path, "new", 3);
        EXPECT_EQ(written, c.error == 0);
        // Success must leave the last error at zero, too.
        EXPECT_EQ(host::getLastError(), c.error);
        if (c.mode != 0) {
            EXPECT_EQ(modeOf(c.file), c.mode);
            // The folder has no content to read, so for it the mode alone is compared.
            if (!c.content.empty()) {
                EXPECT_EQ(read(c.file), c.content);
            }
        } else {
            EXPECT_FALSE(exists(c.file));
        }
    }
    // Nothing is left beside the targets.
    std::size_t entries = 0;
    // Counts the three files and the folder. A temporary file left by a write, failed or not,
    // would make it five.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(prefix.driveC()))
        ++entries;
    EXPECT_EQ(entries, 4u);
}

TEST(HostCrashReport, SignalsAreNamedByTheirExceptionCodes)
{
    struct Case {
        int signal, code;
        bool nearStack;
        const char* name;
    };
    // The signal alone is often not enough: its code separates misalignment from a paging error,
    // and the flag separates a stack overflow from other access violations.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, "EXCEPTION_ACCESS_VIOLATION"},
        {SIGSEGV, SEGV_ACCERR, true, "EXCEPTION_STACK_OVERFLOW"},
        {SIGBUS, BUS_ADRALN, false, "EXCEPTION_DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, false, "EXCEPTION_IN_PAGE_ERROR"},
        {SIGILL, ILL_ILLOPC, false, "EXCEPTION_ILLEGAL_INSTRUCTION"},
        {SIGILL, ILL_PRVOPC, false, "EXCEPTION_PRIV_INSTRUCTION"},
        {SIGFPE, FPE_INTDIV, false, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTDIV, false, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, false, "EXCEPTION_FLT_INVALID_OPERATION"},
        {SIGTRAP, TRAP_BRKPT, false, "EXCEPTION_BREAKPOINT"},
        {SIGTRAP, TRAP_TRACE, false, "EXCEPTION_SINGLE_STEP"},
        {SIGABRT, SI_TKILL, false, "STATUS_FATAL_APP_EXIT"},
        {SIGUSR1, 0, false, "<UNKNOWN EXCEPTION>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(host::exceptionName(host::exceptionCodeOfSignal(c.signal, c.code, c.nearStack)), c.name);
    }
    // Near the stack the code no longer matters: SEGV_MAPERR is an access violation in the table,
    // but an overflow here.
    EXPECT_EQ(host::exceptionCodeOfSignal(SIGSEGV, SEGV_MAPERR, true), 0xC00000FDu);
    EXPECT_EQ(host::exceptionCodeOfSignal(SIGABRT, SI_USER, false), 0x40000015u);
    // A code without a known name gets the placeholder, not a null pointer.
    EXPECT_STREQ(host::exceptionName(0xE06D7363), "<UNKNOWN EXCEPTION>");
}

} // namespace
