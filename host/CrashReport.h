#pragma once
// The diagnostics report of a processor fault (a bad memory access, a division by
// zero, an illegal instruction, a trap, an abort). The fault signals are caught on an
// alternate stack, so that a stack overflow is caught too; the handler appends the
// report to a file and then lets the signal end the process, as it would have
// without the handler.
//
// The handler runs where almost nothing is allowed: it takes no lock and allocates
// nothing. Everything that would (the file's path, the texts that do not change, the
// time zone, loading the unwinder) is prepared when the handlers are installed. It
// looks no symbol up: the report carries the code mappings of the process, with
// which the addresses can be resolved later against the program's files.

#include <string>

namespace host {

struct CrashReportSetup {
    // The report file (host path); it is created with mode 0600 and appended to.
    std::string reportPath;
    // The build kind letter behind the time stamp ('R' or 'D').
    char buildLetter = 'R';
    // The lines of the active software modules, each ended by "\n".
    std::string moduleLines;
};

// Installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP and SIGABRT for
// the process, and an alternate stack for the calling thread. A later call replaces
// the setup. False (with the last error set) when a handler cannot be installed.
bool installCrashReport(const CrashReportSetup& setup);
// Restores the handlers that were there before; the setup stays for a reinstall.
void uninstallCrashReport();
bool isCrashReportInstalled();

// An alternate signal stack for the calling thread, unless it has one already; the
// stack is freed by `removeThreadCrashStack` or when the thread ends.
bool installThreadCrashStack();
void removeThreadCrashStack();

// The Windows exception code that stands for a signal and its si_code, as the
// report names the fault (0xC0000005 access violation, 0xC00000FD stack overflow,
// 0x40000015 abort, ...). `nearStack` tells that a bad access lay next to the
// thread's stack pointer.
unsigned exceptionCodeOfSignal(int signal, int code, bool nearStack);
// The name of a Windows exception code ("<UNKNOWN EXCEPTION>" for others).
const char* exceptionName(unsigned code);

} // namespace host
