/*
 * Makes a separate program crash in a child process and checks the report its crash handler leaves
 * behind, since a real fault would end the test run itself. A test names a scenario, runChild
 * tells how the child ended and what it printed, and the report is read from the path that
 * CrashHandler gives. Reports are appended to one file, so the test that expects a single report
 * from each of several runs removes the file before each. The last test also turns the addresses
 * of a report back into source lines.
 */
#include "host/Paths.h"
#include "kvr/SoftwareModule.h"
#include "kvr/Translation.h"
#include "kvr/StringConverter.h"
#include "kvr/os/oswin32/CrashHandler.h"
#include "kvr/os/oswin32/StackTrace.h"
#include "support/TempPrefix.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvr::os {
namespace {

// At most one of signal and exitCode is set by a run. When no pipe can be made both keep their
// defaults, so a test that expects a signal fails.
struct ChildRun {
    int signal = 0;     // the signal that ended it, 0 when it exited
    int exitCode = -1;
    std::string output; // standard output and error
};

// Runs the crashing program with the scenario; no core file is written.
ChildRun runChild(const std::string& scenario)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        // Resource limits survive exec, so setting this between fork and exec reaches the crashing
        // program and leaves the test process as it was.
        const rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execl(KVR_CRASH_CHILD, KVR_CRASH_CHILD, scenario.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    ChildRun run;
    char buffer[4096];
    ssize_t got;
    // The read gives 0 only once every write end is closed, which is why the parent closes its own
    // first. Reading comes before waitpid because a child that fills the pipe would block and
    // never end.
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by its fault has a signal and no exit code. Exit code 127 means that the
    // program could not be started.
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// A file that cannot be opened gives an empty string, so a missing report shows up as failed
// checks on its content.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts occurrences that do not overlap, as each search resumes behind the last find. The part
// must not be empty, or the search would not advance.
int count(const std::string& text, const std::string& part)
{
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

class CrashHandlerTest : public ::testing::Test {
protected:
    testsupport::TempPrefix prefix;

    // The handler names the file by a Windows path, while streams and system calls here need the
    // host's form.
    std::string reportFile() const { return host::toHostPath(CrashHandler::getReportPath().getText()); }
};

// Closes each report, so counting these in the file counts the reports.
constexpr const char* dashes = "--------------------------------\r\n";

// Checks one complete report at the start of `report`.
void expectReport(const std::string& report, const std::string& faultName)
{
    // In this raw string the R after the seconds is a plain letter that ends the time stamp.
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dR\r\n)"))) << report;
    // Built from the installer module at run time, so the check follows changes to that text.
    const std::string moduleLine =
        StringConverter::toUtf8(tr(getSoftwareModule(installerModuleId).toWString(2))) + "\r\n";
    EXPECT_NE(report.find("\r\n" + moduleLine), std::string::npos) << moduleLine;
    EXPECT_NE(report.find("kvr_crash_child caused an " + faultName + " in module "), std::string::npos) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("RAX=[0-9A-F]{16}  RBX=[0-9A-F]{16}"))) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("RIP=[0-9A-F]{16}  FLG=[0-9A-F]{16}\r\nCS=[0-9A-F]{4}")));
    EXPECT_TRUE(std::regex_search(report, std::regex("Code mappings:\r\n[0-9a-f]{16}-[0-9a-f]{16} [0-9a-f]{8} /")));
    // Fixes the order of the closing sections and wants at least one frame. The dashes follow the
    // OS identifier on the same line, with no line break between them.
    EXPECT_TRUE(std::regex_search(report, std::regex("Crash address:\r\n0x[0-9A-F]{16}\r\nStack trace:\r\n"
                                                     "(0x[0-9A-F]{16}\r\n)+OS Identifier: [^\r\n]+--------------------------------\r\n")))
        << report;
    // The first line feed belongs to a CR LF, and the equal counts below rule out a bare line feed
    // anywhere else.
    EXPECT_EQ(report.find('\n'), report.find("\r\n") + 1);
    EXPECT_EQ(count(report, "\n"), count(report, "\r\n"));
}

TEST_F(CrashHandlerTest, RealFaultsWriteTheReportAndEndTheProcessByTheirSignal)
{
    struct Case {
        const char* scenario;
        int signal;
        const char* faultName;
    };
    // The signal alone does not settle the name: a null write and a stack overflow both end in
    // SIGSEGV, and the handler has to tell them apart.
    const Case cases[] = {
        {"null-write", SIGSEGV, "EXCEPTION_ACCESS_VIOLATION"},
        {"divide-by-zero", SIGFPE, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {"abort", SIGABRT, "STATUS_FATAL_APP_EXIT"},
        {"thread-stack-overflow", SIGSEGV, "EXCEPTION_STACK_OVERFLOW"},
        {"two-threads", SIGSEGV, "EXCEPTION_ACCESS_VIOLATION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ::unlink(reportFile().c_str());
        const ChildRun run = runChild(c.scenario);
        // The handler must let the original signal end the process after reporting, so that a
        // parent sees a crash and not an ordinary exit.
        EXPECT_EQ(run.signal, c.signal) << run.output;
        // A fault can strike while the heap is locked or damaged, so the handler has to work
        // without allocating.
        EXPECT_EQ(run.output.find("ALLOCATED AFTER THE FAULT"), std::string::npos) << run.output;
        const std::string report = readFile(reportFile());
        // One report, even when two threads fault at once.
        EXPECT_EQ(count(report, dashes), 1) << report;
        expectReport(report, c.faultName);
        struct stat status {};
        ASSERT_EQ(::stat(reportFile().c_str(), &status), 0);
        // Only the owner may read the report, which carries register values and memory addresses.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
}

// The report as a reader of the file gets it, CR LF line ends included, is known as a
// stack trace of a release build.
TEST_F(CrashHandlerTest, AReportReadBackIsAStackTraceOfAReleaseBuild)
{
    ::unlink(reportFile().c_str());
    const ChildRun run = runChild("null-write");
    EXPECT_EQ(run.signal, SIGSEGV) << run.output;
    const std::u16string report = StringConverter::fromUtf8(readFile(reportFile()));
    // Makes sure the text still has its CR LF ends, without which the two checks below would prove
    // less.
    ASSERT_NE(report.find(u"\r\n"), std::u16string::npos);
    EXPECT_TRUE(containsStackTrace(report));
    EXPECT_EQ(getStackTraceBuildKind(report), StackTraceRelease);
}

TEST(CrashHandlerNames, ExceptionCodesAreNamedAsTheSystemNamesThem)
{
    EXPECT_EQ(CrashHandler::getExceptionName(0xC0000005), u"EXCEPTION_ACCESS_VIOLATION");
    EXPECT_EQ(CrashHandler::getExceptionName(0xC00000FD), u"EXCEPTION_STACK_OVERFLOW");
    EXPECT_EQ(CrashHandler::getExceptionName(0x80000001), u"EXCEPTION_GUARD_PAGE");
    // A code without a known name gives this fixed text, not an empty one.
    EXPECT_EQ(CrashHandler::getExceptionName(0xC0000001), u"<UNKNOWN EXCEPTION>");
}

TEST_F(CrashHandlerTest, ASecondCrashAppendsASecondReport)
{
    runChild("null-write");
    runChild("divide-by-zero");
    const std::string reports = readFile(reportFile());
    // Stops here on any other count, because the split below relies on two closing lines.
    ASSERT_EQ(count(reports, dashes), 2) << reports;
    // The cut lies behind the first closing line with its CR LF, so the second part begins with
    // its own time stamp, as expectReport requires.
    const std::size_t second = reports.find(dashes) + std::strlen(dashes);
    expectReport(reports.substr(0, second), "EXCEPTION_ACCESS_VIOLATION");
    expectReport(reports.substr(second), "EXCEPTION_INT_DIVIDE_BY_ZERO");
}

TEST_F(CrashHandlerTest, TheReportResolvesToTheFaultingFunctionAndLine)
{
    const ChildRun run = runChild("null-write");
    // The child prints the line number of its faulting statement, so the test holds when that
    // source file shifts.
    const std::size_t lineAt = run.output.find("LINE ");
    ASSERT_NE(lineAt, std::string::npos) << run.output;
    const std::string line = run.output.substr(lineAt + 5, run.output.find('\n', lineAt) - lineAt - 5);
    const std::u16string report = StringConverter::fromUtf8(readFile(reportFile()));

    const std::u16string resolved = resolveStackTrace(host::fromHostPath(KVR_CRASH_CHILD), report);
    const std::string text = StringConverter::toUtf8(resolved);
    // The crash address and the first frame both name the faulting statement.
    EXPECT_TRUE(std::regex_search(text, std::regex("Crash address:\r\n[^\r\n]*child/CrashChild\\.cpp\\(" + line +
                                                   "\\) : 0x[0-9a-f]{16} [^\r\n]*writeThroughNull")))
        << text;
    EXPECT_EQ(count(text, "CrashChild.cpp(" + line + ") : 0x"), 2) << text;
    EXPECT_NE(text.find(") : 0x"), std::string::npos);
    // Only address lines change; frames of other modules stay as they were.
    EXPECT_EQ(text.substr(0, text.find("Crash address:")),
              StringConverter::toUtf8(report.substr(0, report.find(u"Crash address:"))));
    // The resolved last frame must keep its CR LF, so that the identifier still starts a line of
    // its own.
    EXPECT_NE(text.find("\r\nOS Identifier: "), std::string::npos);
}

} // namespace
} // namespace kvr::os
