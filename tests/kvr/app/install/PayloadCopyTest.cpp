// Copying the payload files through the engine, without a page: the files land in
// archive order with one call per file.

#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/app/install/PayloadCopy.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/base/array/Array.h"

#include "support/ArrayTestSupport.h"
#include "support/PrefixTest.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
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

SmartPointer<InstallScript> scriptFor(const Payload& payload)
{
    auto files = makeSmartPointer<Array>();
    files->allowDuplicateIds();
    for (const auto& [path, bytes] : payload) {
        auto array = makeSmartPointer<Array>();
        array->addWString(u"source", windowsText(path), silent);
        array->addWString(u"destination", windowsText(path), silent);
        array->addInt(u"attributes", 0, silent);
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

};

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

} // namespace
