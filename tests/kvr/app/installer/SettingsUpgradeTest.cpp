// The settings step of the installation run over earlier installations written by our
// own writers: each choice and the files it leaves (the new user options read back by
// our reader and listed by unzip), reruns, links, deletions that fail, and a data
// directory that cannot take the new files, which leaves every old file as it was.

#include "support/UpgradeFixture.h"

#include "kvr/app/installer/Messages.h"
#include "kvr/app/installer/SettingsUpgrade.h"
#include "kvr/os/Messages.h"
#include "kvr/util/Messages.h"

#include "support/FolderSnapshot.h"
#include "support/FullDisk.h"
#include "support/PlantedSettingsArchive.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace upgradetest;
using namespace kvr::app::installer;

const std::string uisetBytes = "interface settings of 1.4.0";
const std::string calibBytes = "tool calibration";

class SettingsUpgrade : public testsupport::PrefixTest {
protected:
    void SetUp() override
    {
        writeCmmSettings(install + u"Settings.cmm", u"E4700");
        writeHostBytes(install + u"language.switch", "de");
        writeHostBytes(install + u"Vantrel.settings", "old");
        writeCmmSettings(cmmFile, u"E4714");
        writeHostBytes(WindowsPath(u"C:\\Cmm\\Tools.calib"), calibBytes);
        writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, cmmFile.getText()});
        writeHostBytes(earlier + u"Vorn.uiset", uisetBytes);
        list = findPreviousInstallations(install);
        ASSERT_EQ(list.size(), 2u);
        ASSERT_TRUE(list[0].before13);
        ASSERT_EQ(list[1].state, Usable);
    }

    // The data directory as an earlier installation of the same version left it.
    void fillDataDirectory()
    {
        writeUserOptions(D + u"Vorn.uopt", {Naming::Path, u"C:\\Before\\Settings.cmm"});
        writeHostBytes(D + u"Vorn.uiset", "own interface settings");
        writeHostBytes(D + u"Tools.calib", "own calibration");
    }

    void upgrade(bool ignore, bool import, const PreviousInstallation* selected,
                 std::function<void(UpgradeStep)> afterStep = {})
    {
        upgradeSettings({true, ignore, import, selected, std::move(afterStep)}, D);
    }

    // "0008:0002" of the new user options; empty when there are none.
    std::u16string namedFile()
    {
        if (!FileSystem::isFile(D + u"Vorn.uopt"))
            return {};
        const auto settings = readUserOptions(D + u"Vorn.uopt");
        const auto* path = dynamic_cast<const kvr::base::StorableWindowsPath*>(settings->getStorable(u"0008:0002").get());
        return path ? path->getPath().getText() : u"(another class)";
    }

    const PreviousInstallation& before13() const { return list[0]; }
    const PreviousInstallation& later() const { return list[1]; }

    const WindowsPath install{u"C:\\Target"};
    const WindowsPath cmmFile{u"C:\\Cmm\\Settings.cmm"};
    const WindowsPath earlier = getProductDataRoot() + u"1.4" + u"1.4.0";
    const WindowsPath D = getDataDirectory();
    std::vector<PreviousInstallation> list;
};

TEST_F(SettingsUpgrade, EachChoiceLeavesItsFiles)
{
    enum Which { None, Before13, Later };
    const struct {
        const char* name;
        bool ignore;
        bool import;
        Which selected;
        bool filled;
        std::u16string named;         // "0008:0002" afterwards; empty: no user options
        std::string uiset;            // D's Vorn.uiset afterwards; empty: none
        std::string calib;            // D's Tools.calib afterwards; empty: none
        bool copied;                  // D holds a copy of the settings file
        bool oldSettingsDeleted;      // language.switch and Vantrel.settings
        std::size_t settingsCount;    // members of the new user settings
    } cases[] = {
        {"ignore, nothing there", true, true, Later, false, u"", "", "", false, false, 0},
        {"ignore forgets the same version's options", true, true, Later, true, u"", "", "own calibration", false,
         false, 0},
        {"use without a selection", false, true, None, false, u"", "", "", false, false, 0},
        {"import a later installation", false, true, Later, true, D.getText() + u"\\Settings.cmm", uisetBytes,
         calibBytes, true, false, 2},
        {"activate a later installation", false, false, Later, true, cmmFile.getText(), uisetBytes,
         "own calibration", false, false, 2},
        {"import before 1.3", false, true, Before13, false, D.getText() + u"\\Settings.cmm", "", "", true, true, 1},
        {"activate before 1.3", false, false, Before13, true, install.getText() + u"\\Settings.cmm",
         "own interface settings", "own calibration", false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        writeHostBytes(install + u"language.switch", "de");
        writeHostBytes(install + u"Vantrel.settings", "old");
        if (c.filled)
            fillDataDirectory();
        upgrade(c.ignore, c.import, c.selected == None ? nullptr : c.selected == Before13 ? &before13() : &later());
        EXPECT_TRUE(FileSystem::isDirectory(D));
        EXPECT_EQ(utf8(namedFile()), utf8(c.named));
        EXPECT_EQ(FileSystem::isFile(D + u"Vorn.uiset") ? hostBytes(D + u"Vorn.uiset") : "", c.uiset);
        EXPECT_EQ(FileSystem::isFile(D + u"Tools.calib") ? hostBytes(D + u"Tools.calib") : "", c.calib);
        const PreviousInstallation& source = c.selected == Before13 ? before13() : later();
        EXPECT_EQ(FileSystem::isFile(D + u"Settings.cmm"), c.copied);
        if (c.copied) {
            EXPECT_EQ(hostBytes(D + u"Settings.cmm"), hostBytes(source.settingsFile));
        }
        EXPECT_EQ(!FileSystem::exists(install + u"language.switch"), c.oldSettingsDeleted);
        EXPECT_EQ(!FileSystem::exists(install + u"Vantrel.settings"), c.oldSettingsDeleted);
        if (!c.named.empty()) {
            const auto settings = readUserOptions(D + u"Vorn.uopt");
            EXPECT_EQ(settings->getSize(), c.settingsCount);
            if (c.settingsCount == 2) {
                EXPECT_EQ(utf8(settings->getWString(u"0001:0001")), "kept as it was");
            }
            // Info-ZIP reads the archive as well.
            const std::string listing = FileSystem::toHostPath(WindowsPath(u"C:\\listing.txt"));
            ASSERT_EQ(run("unzip -l '" + FileSystem::toHostPath(D + u"Vorn.uopt") + "' > '" + listing + "'"), 0);
            EXPECT_NE(read("listing.txt").find("UserSettings.xml"), std::string::npos) << read("listing.txt");
        }
    }
}

// A stored text holds any code unit but NUL: controls, U+FFFE, U+FFFF, a surrogate alone.
// An earlier installation whose user settings hold such a text is usable, and its text
// arrives in the new user options as it was.
TEST_F(SettingsUpgrade, EveryCodeUnitOfTheEarlierUserSettingsArrives)
{
    const std::u16string text =
        u"a\u0001b\u001F" + std::u16string{char16_t(0xFFFE), char16_t(0xFFFF), char16_t(0xD800)} + u"\U0001F600";
    writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, cmmFile.getText()}, text);
    list = findPreviousInstallations(install);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(later().directory, earlier);
    EXPECT_EQ(later().state, Usable);

    upgrade(false, true, &later());
    const auto settings = readUserOptions(D + u"Vorn.uopt");
    EXPECT_EQ(settings->getWString(u"0001:0002"), text);
    EXPECT_EQ(utf8(settings->getWString(u"0001:0001")), "kept as it was");
    EXPECT_EQ(utf8(namedFile()), utf8((D + u"Settings.cmm").getText()));
}

// A host name that is not UTF-8 reaches the framework as lone surrogates (the byte 0xFF
// as U+DCFF). A CMM settings file in a folder so named is activated: the new user options
// name it, and the scan of a later installation finds it there.
TEST_F(SettingsUpgrade, ASettingsFileInAFolderNamedWithAByteThatIsNotUtf8IsActivated)
{
    const std::u16string folderName = u"Old" + std::u16string(1, char16_t(0xDCFF));
    ASSERT_EQ(FileSystem::toHostPath(WindowsPath(u"C:\\" + folderName)), prefix.host("Old\xFF"));
    const struct {
        const char* name;
        bool before13; // the folder is the installation directory of a version before 1.3
    } cases[] = {{"installation before 1.3", true}, {"settings file named by a later installation", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot()) + "'");
        const WindowsPath folder(u"C:\\" + folderName);
        const WindowsPath settingsFile = folder + u"Settings.cmm";
        writeCmmSettings(settingsFile, u"E4777");
        const WindowsPath installDir = c.before13 ? folder : install;
        if (!c.before13)
            writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, settingsFile.getText()});
        const auto found = findPreviousInstallations(installDir);
        const auto entry = std::find_if(found.begin(), found.end(),
                                        [&](const PreviousInstallation& e) { return e.settingsFile == settingsFile; });
        ASSERT_NE(entry, found.end());
        ASSERT_EQ(entry->before13, c.before13);
        ASSERT_EQ(entry->state, Usable);

        const auto raised = testsupport::raisedBy([&] { upgrade(false, false, &*entry); });
        ASSERT_FALSE(raised) << utf8(raised->toWString());
        EXPECT_EQ(namedFile(), settingsFile.getText());
        EXPECT_FALSE(FileSystem::exists(D + u"Settings.cmm"));
        const auto again = findPreviousInstallations(WindowsPath(u"C:\\Elsewhere"));
        const auto ownEntry =
            std::find_if(again.begin(), again.end(), [&](const PreviousInstallation& e) { return e.directory == D; });
        ASSERT_NE(ownEntry, again.end());
        EXPECT_EQ(ownEntry->state, Usable);
        EXPECT_EQ(ownEntry->settingsFile.getText(), settingsFile.getText());
        EXPECT_EQ(utf8(ownEntry->serialNumber), "QN600600300-E4777");
    }
}

TEST_F(SettingsUpgrade, NothingHappensWithoutEarlierInstallationsOrWithAnUnusableOne)
{
    upgradeSettings({false, false, true, &later(), {}}, D);
    EXPECT_FALSE(FileSystem::exists(D));
    PreviousInstallation missing = later();
    missing.state = NotFound;
    upgrade(false, true, &missing);
    EXPECT_TRUE(FileSystem::isDirectory(D));
    EXPECT_FALSE(FileSystem::exists(D + u"Vorn.uopt"));
    EXPECT_FALSE(FileSystem::exists(D + u"Settings.cmm"));
}

TEST_F(SettingsUpgrade, ARerunAfterALaterFailureTakesTheSameCopyButNotAnother)
{
    upgrade(false, true, &later());
    const std::string first = hostBytes(D + u"Vorn.uopt");
    // As after a failure of a later step: the copy is there; the run starts again.
    upgrade(false, true, &later());
    EXPECT_EQ(utf8(namedFile()), utf8(D.getText() + u"\\Settings.cmm"));
    EXPECT_EQ(hostBytes(D + u"Settings.cmm"), hostBytes(cmmFile));

    // Another file of that name in the data directory is never replaced.
    writeHostBytes(D + u"Settings.cmm", "another machine");
    const std::string options = hostBytes(D + u"Vorn.uopt");
    EXPECT_TRUE(testsupport::raises([&] { upgrade(false, true, &later()); }, kvr::os::cat::MSG_CopyFileFailed));
    EXPECT_EQ(hostBytes(D + u"Settings.cmm"), "another machine");
    EXPECT_EQ(hostBytes(D + u"Vorn.uopt"), options);
    EXPECT_FALSE(first.empty());
}

// An upgrade killed while it wrote left a partial copy beside the settings file; the
// next upgrade removes it with the other leftovers of processes that are gone, and
// leaves those of running processes and every other file.
TEST_F(SettingsUpgrade, ALaterRunRemovesWhatAKilledUpgradeLeft)
{
    fillDataDirectory();
    // A process that is gone, named as the replacement files name their writer.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string folder = FileSystem::toHostPath(D);
    std::ofstream(folder + "/.Settings.cmm." + std::to_string(child) + "-0.tmp") << "partial copy";
    const std::string running = ".Vorn.uiset." + std::to_string(::getpid()) + "-99.tmp";
    std::ofstream(folder + "/" + running) << "being written";
    auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    };
    ASSERT_EQ(names().size(), 5u);

    upgrade(false, true, &later());
    EXPECT_EQ(names(), (std::set<std::string>{"Settings.cmm", "Tools.calib", "Vorn.uiset", "Vorn.uopt", running}));
    EXPECT_EQ(hostBytes(D + u"Settings.cmm"), hostBytes(cmmFile));
}

TEST_F(SettingsUpgrade, OnlyAFileThatIsNotThereIsNoFailureToDelete)
{
    writeHostBytes(WindowsPath(u"C:\\Gone\\file"), "x");
    EXPECT_TRUE(tryDeleteFile(WindowsPath(u"C:\\Gone\\file")));
    EXPECT_FALSE(FileSystem::exists(WindowsPath(u"C:\\Gone\\file")));
    EXPECT_FALSE(tryDeleteFile(WindowsPath(u"C:\\Gone\\file")));
    EXPECT_FALSE(tryDeleteFile(WindowsPath(u"C:\\Nowhere\\file")));
    // Ignoring earlier options that cannot be deleted must not look like success.
    FileSystem::createPath(D + u"Vorn.uopt");
    EXPECT_TRUE(testsupport::raises([&] { upgrade(true, true, nullptr); }, kvr::os::cat::MSG_DeleteFileFailed));
    EXPECT_TRUE(FileSystem::isDirectory(D + u"Vorn.uopt"));
}

// Every line of a failure's report: the reasons and data of it and its causes.
std::u16string reportOf(const kvr::Exception& failure)
{
    std::u16string text;
    for (const kvr::LogItemBase* level = &failure; level; level = level->getCause()) {
        text += level->getReason() + u"\n";
        if (const kvr::LogDataBase* data = level->getData())
            text += data->toWString() + u"\n";
    }
    return text;
}

// A local user who may not read root's files: uid 65534 in the group "users".
constexpr uid_t localUser = 65534;
constexpr gid_t usersGroup = 100;

// What a folder tree holds, as our snapshot and as getfacl tell it.
std::string folderDescription(const std::string& folder)
{
    std::string text;
    for (const auto& [name, entry] : testsupport::snapshotTree(folder))
        text += name + ": " + entry + "\n";
    const std::string acl = folder + ".acl";
    run("getfacl -R -p '" + folder + "' > '" + acl + "' 2>/dev/null");
    std::ifstream in(acl);
    text += std::string(std::istreambuf_iterator<char>(in), {});
    std::remove(acl.c_str());
    return text;
}

// The earlier installation's user options name a CMM settings file that a local user
// reaches: the user's own, in a folder of the user's, or one behind links. The scan
// finds it usable; what the user plants between the scan and the take-over (at the
// take-over's first point) is met by the take-over, which copies or activates only a
// file it reached through no link but the administrator's, opened once and read as
// the scan read it, and "Tools.calib" only as a regular file beside it. Root's files
// (a CMM settings file of its own, 0600, and its calibration) never reach the data
// directory, and their folder comes out as it went in; the administrator's own roads
// are taken as before.
TEST_F(SettingsUpgrade, WhatALocalUserPlantsAfterTheScanIsNotTakenOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files of a local user need the tests to run as root";
    const std::string drive = prefix.driveC();
    auto host = [&](const std::string& relative) { return drive + "/" + relative; };
    auto ownedByUser = [&](const std::string& relative) {
        ASSERT_EQ(::lchown(host(relative).c_str(), localUser, usersGroup), 0) << relative;
    };
    auto userLink = [&](const std::string& relative, const std::string& target) {
        run("rm -rf '" + host(relative) + "'");
        ASSERT_EQ(::symlink(host(target).c_str(), host(relative).c_str()), 0) << relative;
        ownedByUser(relative);
    };
    writeCmmSettings(WindowsPath(u"C:\\secret\\Settings.cmm"), u"E4799");
    writeHostBytes(WindowsPath(u"C:\\secret\\Tools.calib"), "root's calibration");
    ASSERT_EQ(::chmod(host("secret").c_str(), 0700), 0);
    for (const char* file : {"secret/Settings.cmm", "secret/Tools.calib"})
        ASSERT_EQ(::chmod(host(file).c_str(), 0600), 0);
    const std::string rootsSettings = hostBytes(WindowsPath(u"C:\\secret\\Settings.cmm"));
    const std::string before = folderDescription(host("secret"));

    const struct {
        const char* name;
        const char16_t* settingsFile; // as the user options name it
        std::function<void()> plant;  // between the scan and the take-over
        bool import;
        const char16_t* refusedLink;      // named by the failure; null: none
        const kvr::MessageEntry* failure; // raised without a link; null: none
    } cases[] = {
        {"the user's folder swapped for a link to root's, import", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             ASSERT_EQ(::rename(host("home/u/own").c_str(), host("home/u/old").c_str()), 0);
             userLink("home/u/own", "secret");
         },
         true, u"C:\\home\\u\\own", nullptr},
        {"the user's folder swapped for a link to root's, activate", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             ASSERT_EQ(::rename(host("home/u/own").c_str(), host("home/u/old").c_str()), 0);
             userLink("home/u/own", "secret");
         },
         false, u"C:\\home\\u\\own", nullptr},
        {"the user's file swapped for a link to root's", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { userLink("home/u/own/Settings.cmm", "secret/Settings.cmm"); }, true, u"C:\\home\\u\\own\\Settings.cmm",
         nullptr},
        {"the user's calibration swapped for a link to root's", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { userLink("home/u/own/Tools.calib", "secret/Tools.calib"); }, true, u"C:\\home\\u\\own\\Tools.calib",
         nullptr},
        {"the user's file rewritten as no CMM settings archive", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { writeHostBytes(WindowsPath(u"C:\\home\\u\\own\\Settings.cmm"), "the user's own bytes"); }, true, nullptr,
         &cat::MSG_SettingsFileChanged},
        {"the user's file rewritten as no CMM settings archive, activate", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { writeHostBytes(WindowsPath(u"C:\\home\\u\\own\\Settings.cmm"), "the user's own bytes"); }, false,
         nullptr, &cat::MSG_SettingsFileChanged},
        {"a folder put where the file was", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             run("rm -f '" + host("home/u/own/Settings.cmm") + "'");
             ASSERT_EQ(::mkdir(host("home/u/own/Settings.cmm").c_str(), 0755), 0);
         },
         true, nullptr, &kvr::os::cat::MSG_OpenFileFailed},
        {"root's link in a folder that the Users group may write", u"C:\\shared\\to\\Settings.cmm",
         [&] {
             ASSERT_EQ(::rename(host("shared/to").c_str(), host("shared/old").c_str()), 0);
             ASSERT_EQ(::symlink(host("secret").c_str(), host("shared/to").c_str()), 0);
         },
         true, u"C:\\shared\\to", nullptr},
        {"the user's own file in the user's folder, import", u"C:\\home\\u\\own\\Settings.cmm", [] {}, true, nullptr,
         nullptr},
        {"a plain folder of the administrator's, import", u"C:\\Cmm\\Settings.cmm", [] {}, true, nullptr, nullptr},
        {"a plain folder of the administrator's, activate", u"C:\\Cmm\\Settings.cmm", [] {}, false, nullptr, nullptr},
        {"behind the administrator's link in a folder of root's alone, import", u"C:\\admin\\cmm\\Settings.cmm", [] {},
         true, nullptr, nullptr},
        {"behind the administrator's link in a folder of root's alone, activate", u"C:\\admin\\cmm\\Settings.cmm",
         [] {}, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + host("home") + "' '" + host("admin") + "' '" + host("shared") + "' '" +
            FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        // The user's folder with the user's CMM settings file and calibration.
        writeCmmSettings(WindowsPath(u"C:\\home\\u\\own\\Settings.cmm"), u"E4720");
        writeHostBytes(WindowsPath(u"C:\\home\\u\\own\\Tools.calib"), "the user's calibration");
        for (const char* owned : {"home/u", "home/u/own", "home/u/own/Settings.cmm", "home/u/own/Tools.calib"})
            ownedByUser(owned);
        // The administrator's link to C:\Cmm, in a folder of root's alone, and a folder
        // of root's that the Users group may write.
        ASSERT_EQ(::mkdir(host("admin").c_str(), 0755), 0);
        ASSERT_EQ(::symlink(host("Cmm").c_str(), host("admin/cmm").c_str()), 0);
        writeCmmSettings(WindowsPath(u"C:\\shared\\to\\Settings.cmm"), u"E4721");
        ASSERT_EQ(::chown(host("shared").c_str(), 0, usersGroup), 0);
        ASSERT_EQ(::chmod(host("shared").c_str(), 0775), 0);
        writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, c.settingsFile});
        fillDataDirectory();
        list = findPreviousInstallations(install);
        const auto entry =
            std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.directory == earlier; });
        ASSERT_NE(entry, list.end());
        ASSERT_EQ(entry->state, Usable) << "the scan reads the file before anything is planted";
        const WindowsPath source(c.settingsFile);
        const std::string sourceBytes = hostBytes(source);
        const std::string options = hostBytes(D + u"Vorn.uopt");
        const std::set<std::string> names = namesIn("ProgramData/Vantrel/1.5/1.5.0");

        const auto raised = testsupport::raisedBy([&] {
            upgrade(false, c.import, &*entry, [&](UpgradeStep step) {
                if (step == UpgradeStep::DataDirectoryReady)
                    c.plant();
            });
        });
        EXPECT_EQ(folderDescription(host("secret")), before);
        for (const std::string& name : namesIn("ProgramData/Vantrel/1.5/1.5.0")) {
            const std::string bytes = hostBytes(D + kvr::StringConverter::fromUtf8(name));
            EXPECT_NE(bytes, rootsSettings) << name;
            EXPECT_EQ(bytes.find("root's"), std::string::npos) << name;
        }
        if (c.refusedLink || c.failure) {
            ASSERT_TRUE(raised);
            if (c.refusedLink) {
                EXPECT_NE(reportOf(*raised).find(u"'" + std::u16string(c.refusedLink) + u"' is a symbolic link"),
                          std::u16string::npos)
                    << utf8(reportOf(*raised));
            } else {
                EXPECT_EQ(raised->getMessageEntry(), c.failure) << utf8(reportOf(*raised));
                EXPECT_NE(raised->getReason().find(source.getText()), std::u16string::npos) << utf8(reportOf(*raised));
            }
            EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), names);
            EXPECT_EQ(hostBytes(D + u"Vorn.uopt"), options);
            continue;
        }
        ASSERT_FALSE(raised) << utf8(reportOf(*raised));
        if (c.import) {
            EXPECT_EQ(utf8(namedFile()), utf8((D + u"Settings.cmm").getText()));
            EXPECT_EQ(hostBytes(D + u"Settings.cmm"), sourceBytes);
            WindowsPath folder;
            folder.setToDirectoryOf(source);
            EXPECT_EQ(hostBytes(D + u"Tools.calib"), hostBytes(folder + u"Tools.calib"));
        } else {
            EXPECT_EQ(utf8(namedFile()), utf8(source.getText()));
            EXPECT_EQ(hostBytes(D + u"Tools.calib"), "own calibration");
        }
    }
}

// The shared folder's rule holds however the user options spell the way there: a link
// planted below the data root after the scan is not followed to the settings file.
TEST_F(SettingsUpgrade, ASettingsFileBelowTheDataRootIsReachedThroughNoLinkHoweverItIsSpelled)
{
    const WindowsPath outside(u"C:\\outside\\1.3.0");
    writeCmmSettings(outside + u"s.cmm", u"E4730");
    writeHostBytes(outside + u"Tools.calib", "outside calibration");
    const std::string outsideHost = FileSystem::toHostPath(WindowsPath(u"C:\\outside"));
    const std::string before = folderDescription(outsideHost);
    std::u16string driveC = u"Z:" + kvr::StringConverter::fromUtf8(prefix.driveC());
    std::replace(driveC.begin(), driveC.end(), u'/', u'\\');
    const std::u16string spellings[] = {
        u"C:\\ProgramData\\Vantrel\\1.3\\1.3.0\\s.cmm",
        driveC + u"\\ProgramData\\Vantrel\\1.3\\1.3.0\\s.cmm",
        u"c:\\programdata\\VANTREL\\1.3\\1.3.0\\s.cmm",
        driveC + u"\\users\\..\\programdata\\Vantrel\\.\\1.3\\1.3.0\\s.cmm",
    };
    const std::string linked = FileSystem::toHostPath(getProductDataRoot() + u"1.3");
    for (const std::u16string& spelling : spellings) {
        SCOPED_TRACE(utf8(spelling));
        run("rm -rf '" + linked + "' '" + linked + "-moved' '" + FileSystem::toHostPath(D) + "'");
        writeCmmSettings(getProductDataRoot() + u"1.3" + u"1.3.0" + u"s.cmm", u"E4731");
        writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, spelling});
        list = findPreviousInstallations(install);
        ASSERT_EQ(list.size(), 2u);
        const auto entry =
            std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.directory == earlier; });
        ASSERT_NE(entry, list.end());
        ASSERT_EQ(entry->state, Usable);

        const auto raised = testsupport::raisedBy([&] {
            upgrade(false, true, &*entry, [&](UpgradeStep step) {
                if (step != UpgradeStep::DataDirectoryReady)
                    return;
                ASSERT_EQ(::rename(linked.c_str(), (linked + "-moved").c_str()), 0);
                ASSERT_EQ(::symlink(outsideHost.c_str(), linked.c_str()), 0);
            });
        });
        ASSERT_TRUE(raised);
        EXPECT_NE(reportOf(*raised).find(u"'C:\\ProgramData\\Vantrel\\1.3' is a symbolic link in a folder that every "
                                         u"user may write to"),
                  std::u16string::npos)
            << utf8(reportOf(*raised));
        EXPECT_FALSE(FileSystem::exists(D + u"s.cmm"));
        EXPECT_FALSE(FileSystem::exists(D + u"Vorn.uopt"));
        EXPECT_EQ(folderDescription(outsideHost), before);
    }
}

// A folder of the data root may hold several user-options archives, under names that
// differ in letter case only, or under another name than "Vorn.uopt": each is offered
// as an entry of its own, and each entry is taken over with the user settings of the
// archive it was made from, with the interface settings of that archive's folder.
TEST_F(SettingsUpgrade, EachEntryIsTakenOverWithTheUserSettingsOfItsOwnArchive)
{
    const struct {
        const char16_t* archive;
        const char16_t* settingsFile;
        const char16_t* serial;
    } archives[] = {
        {u"1.4\\1.4.0\\Vorn.uopt", u"C:\\Cmm\\lower.cmm", u"E4741"},
        {u"1.4\\1.4.0\\VORN.UOPT", u"C:\\Cmm\\upper.cmm", u"E4742"},
        {u"1.3\\1.3.0\\Other.uopt", u"C:\\Cmm\\other.cmm", u"E4743"},
    };
    for (const auto& a : archives) {
        writeCmmSettings(WindowsPath(a.settingsFile), a.serial);
        // Written under a name of its own and renamed on the host: through a Windows
        // path, "VORN.UOPT" names the "Vorn.uopt" that is there.
        const WindowsPath archive = getProductDataRoot() / WindowsPath(a.archive);
        WindowsPath folder;
        folder.setToDirectoryOf(archive);
        writeUserOptions(folder + u"written", {Naming::Path, a.settingsFile},
                         std::u16string(u"settings of ") + a.archive);
        ASSERT_EQ(::rename(FileSystem::toHostPath(folder + u"written").c_str(),
                           (FileSystem::toHostPath(folder) + "/" +
                            utf8(archive.getText().substr(archive.getText().rfind(u'\\') + 1)))
                               .c_str()),
                  0);
    }
    ASSERT_EQ(namesIn("ProgramData/Vantrel/1.4/1.4.0"),
              (std::set<std::string>{"VORN.UOPT", "Vorn.uiset", "Vorn.uopt"}));
    writeHostBytes(getProductDataRoot() + u"1.3" + u"1.3.0" + u"Vorn.uiset", "interface settings of 1.3.0");
    list = findPreviousInstallations(install);
    ASSERT_EQ(list.size(), 4u);
    for (const auto& a : archives) {
        SCOPED_TRACE(utf8(a.archive));
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        const auto entry = std::find_if(list.begin(), list.end(), [&](const PreviousInstallation& e) {
            return !e.before13 && e.settingsFile == WindowsPath(a.settingsFile);
        });
        ASSERT_NE(entry, list.end());
        ASSERT_EQ(entry->state, Usable);
        EXPECT_EQ(utf8(entry->serialNumber), "QN600600300-" + utf8(a.serial));

        const auto raised = testsupport::raisedBy([&] { upgrade(false, true, &*entry); });
        ASSERT_FALSE(raised) << utf8(reportOf(*raised));
        const auto settings = readUserOptions(D + u"Vorn.uopt");
        EXPECT_EQ(utf8(settings->getWString(u"0001:0002")), "settings of " + utf8(a.archive));
        WindowsPath name;
        name.setToNameOf(WindowsPath(a.settingsFile));
        EXPECT_EQ(utf8(namedFile()), utf8((D + name.getText()).getText()));
        EXPECT_EQ(hostBytes(D + name.getText()), hostBytes(WindowsPath(a.settingsFile)));
        EXPECT_EQ(hostBytes(D + u"Vorn.uiset"), a.archive[2] == u'4' ? uisetBytes : "interface settings of 1.3.0");
    }
}

// A file may have a name of 255 bytes; so may a CMM settings file, which the import
// copies into the data directory under its own name.
TEST_F(SettingsUpgrade, ASettingsFileWithANameOfTheLongestLengthIsImported)
{
    const std::u16string name = std::u16string(251, u'm') + u".cmm";
    const WindowsPath settingsFile = WindowsPath(u"C:\\Cmm") + name;
    writeCmmSettings(settingsFile, u"E4750");
    writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, settingsFile.getText()});
    list = findPreviousInstallations(install);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(later().state, Usable);

    const auto raised = testsupport::raisedBy([&] { upgrade(false, true, &later()); });
    ASSERT_FALSE(raised) << utf8(reportOf(*raised));
    EXPECT_EQ(utf8(namedFile()), utf8((D + name).getText()));
    EXPECT_EQ(hostBytes(D + name), hostBytes(settingsFile));
    EXPECT_EQ(hostBytes(D + u"Tools.calib"), calibBytes);
}

// The data directory lies below the data root, where every user may plant a link at
// any level before the take-over or between two of its steps. Through none of them
// does the installer write, replace, delete, re-date or unlock a file elsewhere: the
// step fails and names the link, or (once its files are in place) sets nothing
// through a name again.
TEST_F(SettingsUpgrade, NothingIsReachedThroughALinkBelowTheDataRoot)
{
    // A folder of someone else's, with files named as the take-over names its own.
    const WindowsPath outside(u"C:\\outside");
    for (const WindowsPath& folder : {outside, outside + u"1.5.0"}) {
        writeHostBytes(folder + u"Vorn.uopt", "outside options");
        writeHostBytes(folder + u"Vorn.uiset", "outside interface settings");
        writeHostBytes(folder + u"Settings.cmm", "outside machine");
        writeHostBytes(folder + u"Tools.calib", "outside calibration");
        ASSERT_EQ(::chmod(FileSystem::toHostPath(folder + u"Tools.calib").c_str(), 0444), 0);
    }
    const std::string outsideHost = FileSystem::toHostPath(outside);
    const auto before = testsupport::snapshotTree(outsideHost);
    const WindowsPath version = getProductDataRoot() + u"1.5";
    const std::string versionHost = FileSystem::toHostPath(version);
    // Moves the folder away and puts a link to "outside" in its place, as another
    // user may at any moment.
    auto swap = [&](const WindowsPath& folder) {
        const std::string host = FileSystem::toHostPath(folder);
        ASSERT_EQ(::rename(host.c_str(), (host + "-moved").c_str()), 0);
        ASSERT_EQ(::symlink(outsideHost.c_str(), host.c_str()), 0);
    };

    enum When { Before, Swapped };
    struct Case {
        const char* name;
        WindowsPath link;
        When when;
        UpgradeStep at;
        bool ignore;
        bool import;
    };
    const Case cases[] = {
        {"a link at 1.5, import", version, Before, {}, false, true},
        {"a link at 1.5, activate", version, Before, {}, false, false},
        {"a link at 1.5, ignore", version, Before, {}, true, true},
        {"a link at 1.5\\1.5.0, import", D, Before, {}, false, true},
        {"a link at 1.5\\1.5.0, activate", D, Before, {}, false, false},
        {"a link at 1.5\\1.5.0, ignore", D, Before, {}, true, true},
        {"swapped in once the data directory is ready, import", D, Swapped, UpgradeStep::DataDirectoryReady, false,
         true},
        {"swapped in once the data directory is ready, ignore", D, Swapped, UpgradeStep::DataDirectoryReady, true,
         true},
        {"1.5 swapped in once the files are written, import", version, Swapped, UpgradeStep::FilesWritten, false, true},
        {"swapped in once the files are written, activate", D, Swapped, UpgradeStep::FilesWritten, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + versionHost + "' '" + versionHost + "-moved'");
        fillDataDirectory();
        if (c.when == Before) {
            run("rm -rf '" + FileSystem::toHostPath(c.link) + "'");
            ASSERT_EQ(::symlink(outsideHost.c_str(), FileSystem::toHostPath(c.link).c_str()), 0);
        }
        bool swapped = false;
        const auto failure = testsupport::raisedBy([&] {
            upgrade(c.ignore, c.import, &later(), [&](UpgradeStep step) {
                if (c.when == Swapped && step == c.at && !swapped) {
                    swapped = true;
                    swap(c.link);
                }
            });
        });
        ASSERT_TRUE(failure.has_value());
        EXPECT_NE(reportOf(*failure).find(u"'" + c.link.getText() + u"' is a symbolic link"), std::u16string::npos)
            << utf8(reportOf(*failure));
        EXPECT_EQ(testsupport::snapshotTree(outsideHost), before);
        EXPECT_EQ(c.when == Swapped, swapped);
    }

    // Once a new file is in place, nothing is set through its name again: a link
    // renamed over it at once takes the installer nowhere.
    run("rm -rf '" + versionHost + "' '" + versionHost + "-moved'");
    fillDataDirectory();
    std::vector<std::string> placed;
    upgrade(false, true, &later(), [&](UpgradeStep step) {
        if (step != UpgradeStep::FileInPlace)
            return;
        for (const char* name : {"Settings.cmm", "Tools.calib", "Vorn.uiset"}) {
            const std::string file = FileSystem::toHostPath(D + kvr::StringConverter::fromUtf8(name));
            struct stat st {};
            if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(file.c_str()) == 0) {
                ASSERT_EQ(::symlink((outsideHost + "/Tools.calib").c_str(), file.c_str()), 0);
                placed.push_back(name);
            }
        }
    });
    EXPECT_FALSE(placed.empty());
    EXPECT_EQ(testsupport::snapshotTree(outsideHost), before);
}

TEST_F(SettingsUpgrade, ADataDirectoryThatCannotTakeTheFilesLeavesEveryOldFile)
{
    fillDataDirectory();
    const std::string options = hostBytes(D + u"Vorn.uopt");
    const std::string uiset = hostBytes(D + u"Vorn.uiset");
    const std::string calib = hostBytes(D + u"Tools.calib");
    auto unchanged = [&] {
        EXPECT_EQ(hostBytes(D + u"Vorn.uopt"), options);
        EXPECT_EQ(hostBytes(D + u"Vorn.uiset"), uiset);
        EXPECT_EQ(hostBytes(D + u"Tools.calib"), calib);
        EXPECT_EQ(hostBytes(install + u"language.switch"), "de");
        EXPECT_EQ(hostBytes(install + u"Vantrel.settings"), "old");
        EXPECT_FALSE(FileSystem::exists(D + u"Settings.cmm"));
    };
    {
        // Activation copies nothing: the new user options are the first file written.
        testsupport::FullDisk disk(FileSystem::toHostPath(D), 64, false);
        EXPECT_THROW(upgrade(false, false, &before13()), kvr::Exception);
        disk.release();
        unchanged();
    }
    {
        testsupport::FullDisk disk(FileSystem::toHostPath(D), 64, false);
        EXPECT_THROW(upgrade(false, true, &before13()), kvr::Exception);
        disk.release();
        unchanged();
    }
    // A data directory that the installing user may not write.
    EXPECT_TRUE(holdsForUnprivilegedUser([&] {
        try {
            upgrade(false, false, &before13());
            return false;
        } catch (const kvr::Exception&) {
            return true;
        }
    }));
    unchanged();
}

// Text that deflate cannot shrink much: letters from a fixed pseudo-random sequence.
std::u16string incompressibleText(std::size_t length)
{
    std::u16string text;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        text.push_back(static_cast<char16_t>(u'A' + (state >> 16) % 52 + ((state >> 16) % 52 >= 26 ? 6 : 0)));
    }
    return text;
}

TEST_F(SettingsUpgrade, AFailureBeforeTheNewUserOptionsAreCompleteLeavesEveryFileOfTheTakeOver)
{
    // The import of a later installation touches four files of the data directory: the
    // copy of the CMM settings file, "Tools.calib", "Vorn.uiset" and "Vorn.uopt".
    // Earlier user options far larger than the rest let a file size limit between them
    // fail the new user options alone.
    writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, cmmFile.getText()}, incompressibleText(300000));
    const std::string dataFolder = FileSystem::toHostPath(D);
    const struct {
        const char* name;
        std::function<void()> breakIt;
        // The upgrade, as it meets the broken data directory; true when it raised.
        std::function<bool()> upgradeFails;
    } cases[] = {
        {"the new user options beyond the file size limit", [] {},
         [&] {
             testsupport::FullDisk disk(dataFolder, 64 * 1024, false);
             try {
                 upgrade(false, true, &later());
                 return false;
             } catch (const kvr::Exception&) {
                 return true;
             }
         }},
        {"the user options read-only", [&] { ASSERT_EQ(::chmod((dataFolder + "/Vorn.uopt").c_str(), 0444), 0); },
         [&] { return testsupport::raisedBy([&] { upgrade(false, true, &later()); }).has_value(); }},
        {"the interface settings read-only", [&] { ASSERT_EQ(::chmod((dataFolder + "/Vorn.uiset").c_str(), 0444), 0); },
         [&] { return testsupport::raisedBy([&] { upgrade(false, true, &later()); }).has_value(); }},
        {"a data directory that the installing user may not write", [] {},
         [&] {
             return holdsForUnprivilegedUser([&] {
                 try {
                     upgrade(false, true, &later());
                     return false;
                 } catch (const kvr::Exception&) {
                     return true;
                 }
             });
         }},
    };
    const WindowsPath takeOver[] = {D + u"Vorn.uopt",
                                    D + u"Vorn.uiset",
                                    D + u"Tools.calib",
                                    D + u"Settings.cmm",
                                    earlier + u"Vorn.uopt",
                                    earlier + u"Vorn.uiset",
                                    cmmFile,
                                    WindowsPath(u"C:\\Cmm\\Tools.calib")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        fillDataDirectory();
        std::vector<std::string> before;
        for (const WindowsPath& file : takeOver)
            before.push_back(FileSystem::exists(file) ? hostBytes(file) : "(none)");
        const std::set<std::string> names = namesIn("ProgramData/Vantrel/1.5/1.5.0");
        c.breakIt();

        EXPECT_TRUE(c.upgradeFails());
        for (std::size_t i = 0; i < std::size(takeOver); ++i)
            EXPECT_EQ(FileSystem::exists(takeOver[i]) ? hostBytes(takeOver[i]) : "(none)", before[i])
                << utf8(takeOver[i].getText());
        // Nothing of the new files is left beside the old ones.
        EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), names);
        EXPECT_EQ(utf8(namedFile()), "C:\\Before\\Settings.cmm");
    }
    // The same take-over without the failure replaces them all.
    run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
    fillDataDirectory();
    upgrade(false, true, &later());
    EXPECT_EQ(utf8(namedFile()), utf8((D + u"Settings.cmm").getText()));
    EXPECT_EQ(hostBytes(D + u"Tools.calib"), calibBytes);
    EXPECT_EQ(hostBytes(D + u"Vorn.uiset"), uisetBytes);
    EXPECT_EQ(readUserOptions(D + u"Vorn.uopt")->getWString(u"0001:0002").size(), 300000u);
}

// The wizard's later pages lie between the scan and the take-over, and any local user
// may swap the earlier user options meanwhile: the take-over reads them within the same
// bound as the scan. Beyond it the step fails with the bound's message and writes
// nothing; an earlier installation's own user options in the data directory stay.
TEST_F(SettingsUpgrade, UserOptionsSwappedInAfterTheScanAreReadWithinTheBound)
{
    constexpr std::uint64_t bound = kvr::util::EncryptedZipArchive::maximumEntrySize;
    const std::string settings = testsupport::documentOf(userSettings({Naming::Path, cmmFile.getText()}));
    const struct {
        const char* name;
        std::uint64_t size; // of the swapped user settings
        bool filled;
        bool fails;
    } cases[] = {
        {"the bound exactly", bound, false, false},
        {"one character beyond the bound", bound + 2, false, true},
        {"one character beyond the bound, over this version's earlier options", bound + 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        if (c.filled)
            fillDataDirectory();
        const std::string options = FileSystem::exists(D + u"Vorn.uopt") ? hostBytes(D + u"Vorn.uopt") : "(none)";
        const std::set<std::string> names = namesIn("ProgramData/Vantrel/1.5/1.5.0");
        ASSERT_EQ(later().directory, earlier);
        writeHostBytes(earlier + u"Vorn.uopt",
                       testsupport::plantedArchive(
                           {{"__manifest__.xml", testsupport::deflatedDocument(testsupport::manifestDocument())},
                            {"UserSettings.xml", testsupport::grownDocument(settings, c.size)}}));

        const auto raised = testsupport::raisedBy([&] { upgrade(false, true, &later()); });
        if (!c.fails) {
            EXPECT_FALSE(raised) << utf8(raised->getReason());
            EXPECT_EQ(utf8(namedFile()), utf8((D + u"Settings.cmm").getText()));
            EXPECT_EQ(utf8(readUserOptions(D + u"Vorn.uopt")->getWString(u"0001:0001")), "kept as it was");
            continue;
        }
        EXPECT_TRUE(testsupport::carries(raised, kvr::util::cat::MSG_SettingsEntryTooLarge));
        if (!raised)
            continue;
        EXPECT_NE(utf8(raised->getReason()).find(utf8((earlier + u"Vorn.uopt").getText())), std::string::npos)
            << utf8(raised->getReason());
        EXPECT_EQ(FileSystem::exists(D + u"Vorn.uopt") ? hostBytes(D + u"Vorn.uopt") : "(none)", options);
        EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), names);
    }
}

TEST_F(SettingsUpgrade, ASettingsFileNamedLikeTheStepsOwnFilesIsRefused)
{
    const struct {
        const char* name;
        std::u16string settingsFile;
        bool import;
        const char16_t* own;
    } cases[] = {
        {"imported as the user options", u"C:\\Cmm\\Vorn.uopt", true, u"Vorn.uopt"},
        {"imported as the interface settings, in other case", u"C:\\Cmm\\VORN.UISET", true, u"Vorn.uiset"},
        {"activated where the user options go", D.getText() + u"\\vorn.uopt", false, u"Vorn.uopt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        // A CMM settings file that reads as one, under the name of the step's own file.
        writeCmmSettings(WindowsPath(c.settingsFile), u"E4799");
        writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, c.settingsFile});
        const auto found = findPreviousInstallations(install);
        const auto entry =
            std::find_if(found.begin(), found.end(), [&](const auto& e) { return e.directory == earlier; });
        ASSERT_NE(entry, found.end());
        ASSERT_EQ(entry->state, Usable);
        const std::string settingsBytes = hostBytes(entry->settingsFile);

        const auto raised = testsupport::raisedBy([&] { upgrade(false, c.import, &*entry); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->getMessageEntry(), &cat::MSG_SettingsFileNamedLikeOwnFile);
        EXPECT_NE(utf8(raised->getReason()).find(utf8((D + c.own).getText())), std::string::npos)
            << utf8(raised->getReason());
        EXPECT_EQ(hostBytes(entry->settingsFile), settingsBytes);
        if (c.import) {
            EXPECT_FALSE(FileSystem::exists(D + u"Vorn.uopt"));
            EXPECT_FALSE(FileSystem::exists(D + u"Vorn.uiset"));
        }
        run("rm -f '" + FileSystem::toHostPath(WindowsPath(c.settingsFile)) + "'");
    }
}

} // namespace
