// The installer's start-up: argument bytes as text, the command-line rules in process
// and through the program itself, and the framework as the start-up leaves it.

#include "kvr/app/entry/Startup.h"

#include "kvr/LogItem.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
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
