// Copying the payload files through the engine, without a page: the files land in
// archive order with one call per file, and an installation killed at any point (its
// own process, SIGKILL) leaves every destination with its earlier bytes or the
// complete new bytes; the next run removes what the killed one left and completes.

#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/app/install/PayloadCopy.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"

#include "support/ArrayTestSupport.h"
#include "support/Deadline.h"
#include "support/FolderSnapshot.h"
#include "support/PrefixTest.h"
#include "support/Raises.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kvr::app::install::InstallFile;
using kvr::app::install::InstallScript;
using kvr::app::install::PayloadCopy;
using kvr::app::install::WindowsDirectoriesTemplate;
using kvr::base::Array;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::os::WindowsPath;
using kvr::test::silent;

// Entry path (with "/") and its new bytes; every entry is installed below "Target" under
// its own path.
using Payload = std::map<std::string, std::string>;

std::u16string windowsText(const std::string& path)
{
    std::u16string text;
    for (char c : path)
        text.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    return text;
}

// Every entry installed below the installation directory under its own path, unless
// `destinations` names another (with the record's attributes).
struct Destination {
    std::u16string path;
    std::int32_t attributes = 0;
};

SmartPointer<InstallScript> scriptFor(const Payload& payload,
                                      const std::map<std::string, Destination>& destinations = {})
{
    auto files = makeSmartPointer<Array>();
    files->allowDuplicateIds();
    for (const auto& [path, bytes] : payload) {
        const auto other = destinations.find(path);
        auto array = makeSmartPointer<Array>();
        array->addWString(u"source", windowsText(path), silent);
        array->addWString(u"destination", other == destinations.end() ? windowsText(path) : other->second.path, silent);
        array->addInt(u"attributes", other == destinations.end() ? 0 : other->second.attributes, silent);
        auto record = makeSmartPointer<InstallFile>();
        record->fromArray(*array, false);
        files->addStorable(record, silent);
    }
    auto array = makeSmartPointer<Array>();
    array->addInt(u"moduleId", 2, silent);
    array->addWString(u"agreement", u"", silent);
    array->addWString(u"directory", u"", silent);
    array->addArray(u"files", files, silent);
    array->addArray(u"links", makeSmartPointer<Array>(), silent);
    array->addWString(u"caption", u"Vantrel", silent);
    array->addBool(u"enableUpgradeVornScenarios", false, silent);
    auto script = makeSmartPointer<InstallScript>();
    script->fromArray(*array, false);
    return script;
}

// Many small files in a few folders, one large one early in archive order (it starts
// ahead of its turn) and one at the end.
Payload killPayload()
{
    Payload payload;
    payload["a/large.bin"] = ziptest::textBytes(12u << 20);
    for (int folder = 0; folder < 4; ++folder)
        for (int file = 0; file < 15; ++file)
            payload["d" + std::to_string(folder) + "/f" + std::to_string(file) + ".dll"] =
                ziptest::randomBytes(1000 + 700 * file, folder * 100 + file);
    payload["z/last.bin"] = ziptest::randomBytes(3u << 20, 99);
    return payload;
}

// What the child runs: the engine over the installer and target the parent names,
// reporting each file before it is put in place and waiting for the parent there when
// asked to.
void runChild()
{
    const int report = std::atoi(std::getenv("KVR_COPY_REPORT_FD"));
    const int go = std::atoi(std::getenv("KVR_COPY_GO_FD"));
    const int holdAt = std::atoi(std::getenv("KVR_COPY_HOLD_AT"));
    // The parent's prefix, not the one this test program made for itself, which goes
    // now: nobody is left to remove it after the kill.
    if (const char* own = std::getenv("WINEPREFIX"); own && std::string(own).rfind("/tmp/kvr-prefix-", 0) == 0)
        std::filesystem::remove_all(own);
    ::setenv("WINEPREFIX", std::getenv("KVR_COPY_PREFIX"), 1);
    const SmartPointer<InstallScript> script = scriptFor(killPayload());
    PayloadCopy copy(WindowsPath(u"C:\\installer.exe"), script);
    copy.setThreads(3);
    const WindowsDirectoriesTemplate directories(WindowsPath(u"C:\\Target"));
    int index = 0;
    try {
        copy.run(&directories, [&](const WindowsPath&) {
            const std::int32_t value = index;
            if (::write(report, &value, sizeof value) != sizeof value)
                std::_Exit(3);
            if (index++ == holdAt) {
                char byte = 0;
                // Held until killed.
                [[maybe_unused]] const ssize_t got = ::read(go, &byte, 1);
            }
        });
    } catch (const kvr::Exception& e) {
        std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(e.getReason()).c_str());
        std::_Exit(4);
    }
    std::_Exit(0);
}

class PayloadCopying : public testsupport::PrefixTest {
protected:
    int run(const std::string& command)
    {
        const int status =
            std::system(("(" + command + ") </dev/null >'" + prefix.host("tool.log") + "' 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // "installer.exe": a program with the payload appended, as the build makes it.
    void buildInstaller(const Payload& payload)
    {
        makeDirectory("payload");
        std::string names;
        for (const auto& [path, bytes] : payload) {
            for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
                if (!exists("payload/" + path.substr(0, slash)))
                    makeDirectory("payload/" + path.substr(0, slash));
            write("payload/" + path, bytes);
            names += " '" + path + "'";
        }
        const std::vector<std::uint8_t> password = kvr::app::install::getArchivePassword();
        ASSERT_EQ(run("cd '" + prefix.host("payload") + "' && zip -q -P '" +
                      std::string(password.begin(), password.end()) + "' ../payload.zip" + names),
                  0)
            << read("tool.log");
        std::ifstream self("/bin/true", std::ios::binary);
        write("installer.exe", std::string(std::istreambuf_iterator<char>(self), {}) + read("payload.zip"), 0755);
        ASSERT_EQ(run("zip -q -A '" + prefix.host("installer.exe") + "'"), 0) << read("tool.log");
        run("rm -rf '" + prefix.host("payload") + "' '" + prefix.host("payload.zip") + "'");
    }

    // The earlier installation: every other file, with bytes of its own.
    Payload earlierInstallation(const Payload& payload)
    {
        Payload earlier;
        int n = 0;
        for (const auto& [path, bytes] : payload)
            if (n++ % 2 == 0)
                earlier[path] = "earlier " + path + std::string(100 + n, 'e');
        return earlier;
    }

    void install(const Payload& files)
    {
        run("rm -rf '" + prefix.host("Target") + "'");
        makeDirectory("Target");
        for (const auto& [path, bytes] : files) {
            for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
                if (!exists("Target/" + path.substr(0, slash)))
                    makeDirectory("Target/" + path.substr(0, slash));
            write("Target/" + path, bytes);
        }
    }

    // Every destination holds its earlier bytes (or nothing, without an earlier file)
    // or the complete new bytes; counts the new ones.
    std::size_t expectEarlierOrNew(const Payload& payload, const Payload& earlier)
    {
        std::size_t installed = 0;
        for (const auto& [path, bytes] : payload) {
            SCOPED_TRACE(path);
            const auto old = earlier.find(path);
            if (!exists("Target/" + path)) {
                EXPECT_TRUE(old == earlier.end());
                continue;
            }
            const std::string now = read("Target/" + path);
            if (now == bytes)
                ++installed;
            else
                EXPECT_TRUE(old != earlier.end() && now == old->second) << now.size() << " bytes";
        }
        return installed;
    }

    std::vector<std::string> leftovers()
    {
        std::vector<std::string> found;
        for (const std::string& folder : namesIn("Target"))
            for (const std::string& name : namesIn("Target/" + folder))
                if (name.front() == '.')
                    found.push_back(folder + "/" + name);
        return found;
    }

    // Starts this test program as the child that installs, held at the file of index
    // `holdAt`; returns its process id. `report` and `go` are the parent's pipe ends.
    pid_t startChild(int holdAt, int& report, int& go)
    {
        int reports[2];
        int gos[2];
        EXPECT_EQ(::pipe(reports), 0);
        EXPECT_EQ(::pipe(gos), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(reports[0]);
            ::close(gos[1]);
            ::setenv("KVR_COPY_CHILD", "1", 1);
            ::setenv("KVR_COPY_REPORT_FD", std::to_string(reports[1]).c_str(), 1);
            ::setenv("KVR_COPY_GO_FD", std::to_string(gos[0]).c_str(), 1);
            ::setenv("KVR_COPY_HOLD_AT", std::to_string(holdAt).c_str(), 1);
            ::setenv("KVR_COPY_PREFIX", prefix.root().c_str(), 1);
            char self[4096];
            const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
            if (length <= 0)
                ::_exit(2);
            self[length] = '\0';
            const char* argv[] = {self, "--gtest_filter=PayloadCopyChild.Installs", nullptr};
            ::execv(self, const_cast<char* const*>(argv));
            ::_exit(2);
        }
        ::close(reports[1]);
        ::close(gos[0]);
        report = reports[0];
        go = gos[1];
        return child;
    }
};

TEST(PayloadCopyChild, Installs)
{
    if (!std::getenv("KVR_COPY_CHILD"))
        GTEST_SKIP() << "the child of the kill test; runs only when started by it";
    runChild();
}

TEST_F(PayloadCopying, FilesLandInArchiveOrderWithOneCallEach)
{
    if (run("command -v zip") != 0)
        GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
    const Payload payload = {{"bin/Vorn.exe", ziptest::randomBytes(300000, 7)},
                             {"docs/Readme.txt", ziptest::textBytes(5000)},
                             {"lib/deep/a.dll", ziptest::randomBytes(20000, 8)}};
    buildInstaller(payload);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        install(earlierInstallation(payload));
        std::vector<std::u16string> seen;
        PayloadCopy copy(WindowsPath(u"C:\\installer.exe"), scriptFor(payload));
        copy.setThreads(threads);
        const WindowsDirectoriesTemplate directories(WindowsPath(u"C:\\Target"));
        copy.run(&directories, [&](const WindowsPath& destination) { seen.push_back(destination.getText()); });
        EXPECT_EQ(seen, (std::vector<std::u16string>{u"C:\\Target\\bin\\Vorn.exe", u"C:\\Target\\docs\\Readme.txt",
                                                     u"C:\\Target\\lib\\deep\\a.dll"}));
        EXPECT_EQ(expectEarlierOrNew(payload, {}), payload.size());
        EXPECT_TRUE(leftovers().empty());
    }
}

// A symbolic link at a destination is replaced by the new file; what it points to
// (here a read-only file of someone else's) keeps its bytes and its read-only state.
TEST_F(PayloadCopying, ALinkAtADestinationIsReplacedAndWhatItPointsToIsKept)
{
    if (run("command -v zip") != 0)
        GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
    const Payload payload = {{"bin/Vorn.exe", ziptest::randomBytes(30000, 7)}};
    buildInstaller(payload);
    install({});
    makeDirectory("Target/bin");
    makeDirectory("Elsewhere");
    write("Elsewhere/passwd", "not the installer's", 0444);
    ASSERT_EQ(::symlink(prefix.host("Elsewhere/passwd").c_str(), prefix.host("Target/bin/Vorn.exe").c_str()), 0);
    PayloadCopy copy(WindowsPath(u"C:\\installer.exe"), scriptFor(payload));
    const WindowsDirectoriesTemplate directories(WindowsPath(u"C:\\Target"));
    copy.run(&directories, [](const WindowsPath&) {});
    struct stat entry {};
    ASSERT_EQ(::lstat(prefix.host("Target/bin/Vorn.exe").c_str(), &entry), 0);
    EXPECT_TRUE(S_ISREG(entry.st_mode));
    EXPECT_EQ(read("Target/bin/Vorn.exe"), payload.at("bin/Vorn.exe"));
    EXPECT_EQ(read("Elsewhere/passwd"), "not the installer's");
    EXPECT_EQ(modeOf("Elsewhere/passwd"), 0444u);
}

// A record may put a file below the data root, where every user may plant a link at
// any level, also while the copy runs. The copy never writes, replaces or unlocks a
// file through one: it fails with the link named, and the rollback sets nothing
// through it either.
TEST_F(PayloadCopying, ADestinationBelowTheDataRootIsReachedWithoutLinks)
{
    if (run("command -v zip") != 0)
        GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
    const Payload payload = {{"bin/Vorn.exe", ziptest::randomBytes(30000, 7)},
                             {"cfg/defaults.ini", "new defaults"},
                             {"cfg/extra.ini", "extra"}};
    const std::map<std::string, Destination> below = {
        {"cfg/defaults.ini", {u"$${COMMON_APPDATA}\\Vantrel\\Config\\defaults.ini", InstallFile::readOnlyAttributes}},
        {"cfg/extra.ini", {u"$${COMMON_APPDATA}\\Vantrel\\Config\\extra.ini", 0}}};
    buildInstaller(payload);
    makeDirectory("outside");
    write("outside/defaults.ini", "not the installer's", 0444);
    write("outside/extra.ini", "not the installer's either");
    const auto before = testsupport::snapshotTree(prefix.host("outside"));
    const std::string config = prefix.host("ProgramData/Vantrel/Config");
    auto plantLink = [&] {
        ASSERT_EQ(::rename(config.c_str(), (config + "-moved").c_str()), 0);
        ASSERT_EQ(::symlink(prefix.host("outside").c_str(), config.c_str()), 0);
    };

    struct Case {
        const char* name;
        bool olderFile;     // a read-only defaults.ini of an earlier installation
        const char* swapAt; // the destination at whose turn Config becomes a link; null: before
        bool installs;
    };
    const Case cases[] = {
        {"a plain folder", true, "", true},
        {"a link before the copy", false, nullptr, false},
        {"swapped in at the file's turn", false, "defaults.ini", false},
        {"swapped in at the file's turn, over an older read-only file", true, "defaults.ini", false},
        {"swapped in after the read-only file is in place", true, "extra.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install({});
        run("rm -rf '" + prefix.host("ProgramData") + "'");
        makeDirectory("ProgramData");
        makeDirectory("ProgramData/Vantrel");
        makeDirectory("ProgramData/Vantrel/Config");
        if (c.olderFile)
            write("ProgramData/Vantrel/Config/defaults.ini", "older defaults", 0444);
        if (!c.swapAt)
            plantLink();
        PayloadCopy copy(WindowsPath(u"C:\\installer.exe"), scriptFor(payload, below));
        copy.setThreads(2);
        const WindowsDirectoriesTemplate directories(WindowsPath(u"C:\\Target"));
        const auto failure = testsupport::raisedBy([&] {
            copy.run(&directories, [&](const WindowsPath& destination) {
                WindowsPath name;
                name.setToNameOf(destination);
                if (c.swapAt && *c.swapAt && name.getText() == kvr::StringConverter::fromUtf8(c.swapAt))
                    plantLink();
            });
        });
        EXPECT_EQ(testsupport::snapshotTree(prefix.host("outside")), before);
        if (c.installs) {
            EXPECT_FALSE(failure.has_value());
            EXPECT_EQ(read("ProgramData/Vantrel/Config/defaults.ini"), "new defaults");
            EXPECT_EQ(modeOf("ProgramData/Vantrel/Config/defaults.ini") & 0222, 0u);
            continue;
        }
        ASSERT_TRUE(failure.has_value());
        std::u16string report;
        for (const kvr::LogItemBase* level = &*failure; level; level = level->getCause())
            report += level->getReason() + (level->getData() ? level->getData()->toWString() : u"");
        EXPECT_NE(report.find(u"'C:\\ProgramData\\Vantrel\\Config' is a symbolic link"), std::u16string::npos)
            << kvr::StringConverter::toUtf8(report);
    }
}

// SIGKILL early (before the first file is put in place), in the middle (files before
// put in place, files after read ahead), and while the large file is being written:
// no destination is ever shorter, mixed or missing its earlier file. The next run
// removes the killed one's temporary files and installs everything.
TEST_F(PayloadCopying, AKilledInstallationLeavesEveryFileEarlierOrNew)
{
    if (run("command -v zip") != 0)
        GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
    const Payload payload = killPayload();
    buildInstaller(payload);
    const Payload earlier = earlierInstallation(payload);
    struct Case {
        const char* name;
        int holdAt;
        bool whileLargeIsWritten;
    };
    const int count = static_cast<int>(payload.size());
    const Case cases[] = {{"early", 0, false},
                          {"middle", count / 2, false},
                          {"during the large file", 0, true},
                          {"before the last file", count - 1, false}};
    testsupport::Deadline deadline(600, "the kill test");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(earlier);
        int report = -1;
        int go = -1;
        const pid_t child = startChild(c.holdAt, report, go);
        ASSERT_GT(child, 0);
        std::int32_t index = -1;
        while (index != c.holdAt) {
            ASSERT_EQ(::read(report, &index, sizeof index), static_cast<ssize_t>(sizeof index))
                << "the child ended before the file " << c.holdAt;
        }
        // The held child's workers go on reading ahead, however late they are
        // scheduled: the kill waits until they have put on the disk what the case
        // is about, a temporary file (for the large file: one with some bytes).
        const auto largeIsBeingWritten = [&] {
            for (const std::string& name : namesIn("Target/a"))
                if (name.rfind(".large.bin.", 0) == 0) {
                    struct stat info {};
                    if (::stat(prefix.host("Target/a/" + name).c_str(), &info) == 0 && info.st_size > 0)
                        return true;
                }
            return false;
        };
        int status = 0;
        while (c.whileLargeIsWritten ? !largeIsBeingWritten() : leftovers().empty()) {
            ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the child ended while held at " << c.holdAt;
            std::this_thread::yield();
        }
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ::close(report);
        ::close(go);

        const std::size_t installed = expectEarlierOrNew(payload, earlier);
        // The files before the one held at were put in place; none after it.
        EXPECT_EQ(installed, static_cast<std::size_t>(c.holdAt));
        EXPECT_FALSE(leftovers().empty());

        PayloadCopy copy(WindowsPath(u"C:\\installer.exe"), scriptFor(payload));
        const WindowsDirectoriesTemplate directories(WindowsPath(u"C:\\Target"));
        copy.run(&directories, [](const WindowsPath&) {});
        EXPECT_EQ(expectEarlierOrNew(payload, earlier), payload.size());
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

} // namespace
