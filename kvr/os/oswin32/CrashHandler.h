#pragma once
// The diagnostics report of processor faults. A fault (a bad memory access, a
// division by zero, a stack overflow, an abort) in any thread appends a report to
// "<product> Diagnostics.log" in the user's documents folder and then ends the
// process by its signal; a signal handler cannot turn it into an exception.
//
// The report: the time stamp with the build letter "R", the active software
// modules, the fault, the registers, the code mappings of the process, the crash
// address and the stack trace with the OS identifier, then 32 '-'. Lines end with
// CR LF; the text is UTF-8. `resolveStackTrace` turns its addresses into functions
// and lines with the program's file.

#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <string>

namespace kvr::os {

class CrashHandler {
public:
    // Prepares the report (its file, the module lines) and installs the signal
    // handlers for the process, the first time; gives the calling thread the
    // alternate stack on which a stack overflow can still be reported. Raises
    // "Crash handler could not be installed." when the system refuses.
    static void installCrashHandler();
    // Frees the calling thread's alternate stack.
    static void removeThreadCrashHandler();
    // Restores the signal handlers that were there before.
    static void uninstallCrashHandler();

    // Makes every framework thread install the crash handler while its body runs.
    static void enableForFrameworkThreads();

    // The name of a Windows exception code, as the report names the fault;
    // "<UNKNOWN EXCEPTION>" for a code it does not know.
    static std::u16string getExceptionName(std::uint32_t code);

    // The report file: the documents folder and the long name of the current
    // product's module (of module 0 when none is set) with " Diagnostics.log".
    static WindowsPath getReportPath();
};

// The crash handler of the calling thread while the object lives.
class CrashHandlerInstallation {
public:
    CrashHandlerInstallation() { CrashHandler::installCrashHandler(); }
    ~CrashHandlerInstallation() { CrashHandler::removeThreadCrashHandler(); }
    CrashHandlerInstallation(const CrashHandlerInstallation&) = delete;
    CrashHandlerInstallation& operator=(const CrashHandlerInstallation&) = delete;
};

} // namespace kvr::os
