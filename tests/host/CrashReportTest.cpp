/*
 * Checks how a POSIX signal with its si_code becomes a Windows exception code, and how that code
 * becomes a name. Table rows run through both functions at once; the checks after them pin single
 * codes.
 */
#include "host/CrashReport.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(HostCrashReport, SignalsAreNamedByTheirExceptionCodes)
{
    struct Case {
        int signal, code;
        bool nearStack;
        const char* name;
    };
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
    // Nearness to the stack outweighs the si_code: SEGV_MAPERR is an access violation in the
    // table, but a stack overflow here.
    EXPECT_EQ(host::exceptionCodeOfSignal(SIGSEGV, SEGV_MAPERR, true), 0xC00000FDu);
    // SIGABRT gives this code for SI_USER as well as for SI_TKILL.
    EXPECT_EQ(host::exceptionCodeOfSignal(SIGABRT, SI_USER, false), 0x40000015u);
    // A code without a name gets the same text as the unmapped SIGUSR1.
    EXPECT_STREQ(host::exceptionName(0xE06D7363), "<UNKNOWN EXCEPTION>");
}

} // namespace
