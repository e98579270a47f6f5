// The installer's start-up: argument bytes as text, the command-line rules in process
// and through the program itself, and the framework as the start-up leaves it.

#include "kvr/app/entry/Startup.h"

#include "kvr/LogItem.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/oswin32/CrashHandler.h"

#include "support/TempPrefix.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvr::app::entry;

TEST(Startup, ArgumentBytesAreUtf8AndEveryInvalidByteIsLatin1)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {"ascii", "Vantrel 1.6", u"Vantrel 1.6"},
        {"two-byte sequence", "Caf\xC3\xA9", u"Caf\u00E9"},
        {"three-byte sequence", "\xE2\x82\xAC 5", u"\u20AC 5"},
        {"four-byte sequence", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a Latin-1 byte alone", "Caf\xE9", u"Caf\u00E9"},
        {"a sequence cut short at the end", "a\xE2\x82", u"a\u00E2\u0082"},
        {"a lead byte before ascii", "\xC3(", u"\u00C3("},
        {"an overlong slash", "\xC0\xAF", u"\u00C0\u00AF"},
        {"a surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"},
        {"a continuation byte alone", "\x80x", u"\u0080x"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widenArgument(c.bytes), c.wide);
    }
}

TEST(Startup, CommandLineRules)
{
    struct Case {
        const char* name;
        std::vector<const char*> arguments; // after the program's name
        bool accepted;
        std::u16string caption;
    };
    const Case cases[] = {
        {"none", {}, true, u""},
        {"the option without its text", {"/Caption"}, false, u""},
        {"one other argument", {"Demo"}, false, u""},
        {"the option and its text", {"/Caption", "Vantrel Demo"}, true, u"Vantrel Demo"},
        {"a caption in Latin-1", {"/Caption", "Caf\xE9"}, true, u"Caf\u00E9"},
        {"a caption in UTF-8", {"/Caption", "Caf\xC3\xA9"}, true, u"Caf\u00E9"},
        {"an empty caption", {"/Caption", ""}, true, u""},
        {"the option in other case", {"/caption", "Vantrel Demo"}, true, u""},
        {"two other arguments", {"/Title", "Vantrel Demo"}, true, u""},
        {"three arguments", {"/Caption", "Vantrel", "Demo"}, false, u""},
        {"four arguments", {"/Caption", "a", "/Caption", "b"}, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv{"installer.exe"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.accepted, c.accepted);
        EXPECT_EQ(line.caption, c.caption);
    }
}

// Exit status of the command, its output in `output`.
int run(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen(("(" + command + ") </dev/null 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Startup, OneArgumentOrThreeAndMoreEndTheProgramWithOneAndNoWindow)
{
    const std::vector<std::string> refused = {"/Caption", "Demo", "/Caption Vantrel Demo", "a b c d"};
    for (const std::string& arguments : refused) {
        SCOPED_TRACE(arguments);
        // Without a display a window could not even be tried: a program that tried
        // would fail loudly instead of ending quietly with 1.
        std::string output;
        EXPECT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 60 '" KVR_INSTALLER_PROGRAM "' " +
                          arguments,
                      output),
                  ExitWrongCommandLine);
        EXPECT_EQ(output, "");
    }

    // In process: nothing of the framework or the GUI is touched.
    char name[] = "installer.exe", option[] = "/Caption";
    char* argv[] = {name, option, nullptr};
    EXPECT_EQ(runInstaller(2, argv), ExitWrongCommandLine);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(kvr::base::VersionTransitionRegistry::global().isRegistrationOpen());
    EXPECT_FALSE(kvr::getSoftwareModuleEntry(4).isActive());
}

// The installer program in the background, in this test's prefix and on the offscreen
// platform; its standard output and error are read as they come.
class InstallerProcess {
public:
    explicit InstallerProcess(const std::vector<std::string>& arguments)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ends[1], 1);
            ::dup2(ends[1], 2);
            ::close(ends[0]);
            ::close(ends[1]);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::vector<char*> argv{const_cast<char*>(KVR_INSTALLER_PROGRAM)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(KVR_INSTALLER_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        output_ = ends[0];
    }
    InstallerProcess(const InstallerProcess&) = delete;
    InstallerProcess& operator=(const InstallerProcess&) = delete;
    ~InstallerProcess()
    {
        if (pid_ > 0 && !ended_)
            endBy(SIGKILL);
        if (output_ >= 0)
            ::close(output_);
    }

    // Reads the output until it holds `text`; false when the program ended (or two
    // minutes passed) first.
    bool waitForOutput(const std::string& text)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (output.find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
            pollfd ready{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            output.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    bool running()
    {
        if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        return !ended_;
    }

    // Sends the signal and waits for the end: the signal that ended the program, 0 when
    // it exited.
    int endBy(int signal)
    {
        if (running()) {
            ::kill(pid_, signal);
            ::waitpid(pid_, &status_, 0);
            ended_ = true;
        }
        return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    }
    int exitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

    std::string output;

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// The program carries no payload here: its start-up fails after the GUI exists, writes
// the report of why to the standard error and shows the "Error" box, which nobody
// answers.
constexpr char startupFailure[] = "\n  Reason..... ";

TEST(Startup, TheToolkitsOptionsAmongTheIgnoredArgumentsNeverReachIt)
{
    // A platform that does not exist ends a program that hands it to the toolkit by
    // abort(); the others would change its look.
    const std::vector<std::vector<std::string>> cases = {
        {"-platform", "nosuch"},
        {"-style", "nosuch"},
        {"-stylesheet", "/nonexistent.qss"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        InstallerProcess installer(arguments);
        EXPECT_TRUE(installer.waitForOutput(startupFailure)) << installer.output;
        EXPECT_TRUE(installer.running()) << "exit code " << installer.exitCode() << ", signal "
                                         << installer.endBy(SIGKILL) << ":\n"
                                         << installer.output;
        EXPECT_EQ(installer.endBy(SIGTERM), SIGTERM);
    }
}

TEST(Startup, ACrashOfTheRunningProgramWritesTheDiagnosticsReport)
{
    testsupport::TempPrefix prefix;
    InstallerProcess installer({});
    ASSERT_TRUE(installer.waitForOutput(startupFailure)) << installer.output;
    EXPECT_EQ(installer.endBy(SIGSEGV), SIGSEGV) << installer.output;

    // The user's documents folder of the prefix, named after the program's product.
    const std::string report = kvr::os::FileSystem::toHostPath(kvr::os::CrashHandler::getReportPath());
    EXPECT_NE(report.find(prefix.root() + "/drive_c/users/"), std::string::npos) << report;
    EXPECT_NE(report.find("/Documents/"), std::string::npos) << report;
    std::ifstream in(report, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty()) << report << "\n" << installer.output;
    EXPECT_NE(text.find("vantrel-installer caused an "), std::string::npos) << text;
    // The installer's module is active and listed.
    EXPECT_NE(text.find(kvr::StringConverter::toUtf8(kvr::tr(kvr::getSoftwareModule(4).toWString(2))) + "\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Stack trace:\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 34), "--------------------------------\r\n");
}

TEST(Startup, TheFrameworkIsPreparedBeforeTheWindowOpens)
{
    kvr::base::ApplicationPermissionSets sets;
    try {
        sets = prepareFramework();
    } catch (const kvr::LogItemBase& failure) {
        FAIL() << kvr::StringConverter::toUtf8(failure.toWString());
    }
    // Every library's table passed the registry's full check together.
    EXPECT_FALSE(kvr::base::VersionTransitionRegistry::global().isRegistrationOpen());
    const auto active = kvr::getActiveSoftwareModules();
    ASSERT_EQ(active->size(), 1u);
    EXPECT_EQ(active->front().getId(), 4);
    EXPECT_TRUE(kvr::base::isPermissionGranted(kvr::app::permission::ApplicationUse));
    EXPECT_TRUE(kvr::base::isPermissionGranted(kvr::base::permission::LogErrorView));
    EXPECT_FALSE(kvr::base::isPermissionGranted(kvr::base::permission::LogDetailsView));
    kvr::base::setCurrentPermissionSet(nullptr);
    kvr::setSoftwareModuleActive(4, false);
}

} // namespace
