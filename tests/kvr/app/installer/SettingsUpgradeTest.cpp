// The settings step of the installation run over earlier installations written by our
// own writers: each choice and the files it leaves (the new user options read back by
// our reader and listed by unzip), reruns, links, deletions that fail, and a data
// directory that cannot take the new files, which leaves every old file as it was.

#include "support/UpgradeFixture.h"

#include "kvr/app/installer/Messages.h"
#include "kvr/app/installer/SettingsUpgrade.h"
#include "kvr/os/AccessRights.h"
#include "kvr/os/Messages.h"
#include "kvr/util/Messages.h"

#include "support/Deadline.h"
#include "support/FolderSnapshot.h"
#include "support/FullDisk.h"
#include "support/LocalUsers.h"
#include "support/PlantedSettingsArchive.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sys/acl.h>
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

    // The warning of a take-over that was left out; none when it was not.
    std::optional<kvr::LogItem> upgrade(bool ignore, bool import, const PreviousInstallation* selected,
                                        std::function<void(UpgradeStep)> afterStep = {})
    {
        return upgradeSettings({true, ignore, import, selected, std::move(afterStep)}, D);
    }

    // "0008:0002" of the new user options; empty when there are none.
    std::u16string namedFile()
    {
        if (!FileSystem::isFile(D + u"Vorn.uopt"))
            return {};
        SmartPointer<Array> settings;
        if (testsupport::raisedBy([&] { settings = readUserOptions(D + u"Vorn.uopt"); }))
            return u"(no user options)";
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
    EXPECT_FALSE(upgradeSettings({false, false, true, &later(), {}}, D));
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

    // Another file of that name in the data directory is never replaced: the entry is
    // left out, as the upgrade page refuses it.
    writeHostBytes(D + u"Settings.cmm", "another machine");
    const std::string options = hostBytes(D + u"Vorn.uopt");
    const auto warning = upgrade(false, true, &later());
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->getMessageEntry(), &cat::MSG_SettingsNotTakenOver);
    ASSERT_TRUE(warning->getCause());
    EXPECT_EQ(warning->getCause()->getMessageEntry(), &cat::MSG_SettingsFileExists);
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

// Deleting the old files never fails the step: tryDeleteFile tells whether it deleted,
// and Ignore clears the names of this version's user options whatever stands there.
TEST_F(SettingsUpgrade, DeletingTheOldFilesNeverFailsTheStep)
{
    writeHostBytes(WindowsPath(u"C:\\Gone\\file"), "x");
    EXPECT_TRUE(tryDeleteFile(WindowsPath(u"C:\\Gone\\file")));
    EXPECT_FALSE(FileSystem::exists(WindowsPath(u"C:\\Gone\\file")));
    EXPECT_FALSE(tryDeleteFile(WindowsPath(u"C:\\Gone\\file")));
    EXPECT_FALSE(tryDeleteFile(WindowsPath(u"C:\\Nowhere\\file")));
    FileSystem::createPath(WindowsPath(u"C:\\Gone\\folder"));
    EXPECT_FALSE(tryDeleteFile(WindowsPath(u"C:\\Gone\\folder")));
    EXPECT_TRUE(FileSystem::isDirectory(WindowsPath(u"C:\\Gone\\folder")));
    // A folder at the name of the earlier options is no options; it is moved aside.
    writeHostBytes(D + u"Vorn.uopt" + u"inside", "kept");
    EXPECT_FALSE(upgrade(true, true, nullptr));
    EXPECT_TRUE(FileSystem::isAbsent(D + u"Vorn.uopt"));
    EXPECT_EQ(hostBytes(D + u"Vorn.uopt (moved aside)" + u"inside"), "kept");
}

// Every line of a failure's (or a warning's) report: the reasons and data of it and its
// causes.
std::u16string reportOf(const kvr::LogItemBase& failure)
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

// A path's text as the take-over names it: normalised.
std::u16string normalizedText(const std::u16string& path)
{
    WindowsPath normalized(path);
    normalized.normalize();
    return normalized.getText();
}

// Whether the take-over was left out with the warning that names `file`, and the
// reason `reason` in its report (a link named where it lies, a folder closed to some
// local users) or `cause` as the message of its cause.
testing::AssertionResult leftOutFor(const std::optional<kvr::LogItem>& warning, const std::u16string& file,
                                    const char16_t* reason, const kvr::MessageEntry* cause)
{
    if (!warning)
        return testing::AssertionFailure() << "taken over, expected a warning naming " << utf8(file);
    const std::string report = utf8(reportOf(*warning));
    if (warning->getMessageEntry() != &cat::MSG_SettingsNotTakenOver || warning->getType() != kvr::LogTypeWarning)
        return testing::AssertionFailure() << "another item: " << report;
    if (warning->getReason().find(u"'" + file + u"'") == std::u16string::npos)
        return testing::AssertionFailure() << "the warning does not name " << utf8(file) << ": " << report;
    if (reason && report.find(utf8(reason)) == std::string::npos)
        return testing::AssertionFailure() << "no \"" << utf8(reason) << "\" in: " << report;
    if (cause && (!warning->getCause() || warning->getCause()->getMessageEntry() != cause))
        return testing::AssertionFailure() << "caused by another message: " << report;
    return testing::AssertionSuccess();
}

// The earlier installation's user options name a CMM settings file that a local user
// reaches: the user's own, in a folder of the user's, or one behind links. The scan
// finds it usable; what the user changes between the scan and the take-over (at the
// take-over's first point) is met by the take-over, which copies or activates only a
// file it reached through no link but the administrator's, opened once and read as
// the scan read it, with user options that still name it. Where the user's change
// leaves one of them not as the scan found it, the entry is left out: the step returns
// a warning that names that file and why, and the data directory keeps nothing of it.
// A "Tools.calib" that cannot be taken as a regular file is passed over. Root's files
// (a CMM settings file of its own, 0600, and its calibration) never reach the data
// directory, and their folder comes out as it went in; the administrator's own roads
// are taken as before.
TEST_F(SettingsUpgrade, WhatALocalUserChangesAfterTheScanIsLeftOutWithAWarning)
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
    writeUserOptions(WindowsPath(u"C:\\secret\\Vorn.uopt"), {Naming::Path, u"C:\\secret\\Settings.cmm"});
    ASSERT_EQ(::chmod(host("secret").c_str(), 0700), 0);
    for (const char* file : {"secret/Settings.cmm", "secret/Tools.calib", "secret/Vorn.uopt"})
        ASSERT_EQ(::chmod(host(file).c_str(), 0600), 0);
    const std::string rootsSettings = hostBytes(WindowsPath(u"C:\\secret\\Settings.cmm"));
    const std::string before = folderDescription(host("secret"));
    const std::u16string options = (earlier + u"Vorn.uopt").getText();
    const std::string optionsHost = FileSystem::toHostPath(earlier + u"Vorn.uopt");

    const struct {
        const char* name;
        const char16_t* settingsFile; // as the user options name it
        std::function<void()> plant;  // between the scan and the take-over
        bool import;
        std::u16string leftOut;         // the file the warning names; empty: taken over
        const char16_t* reason;         // in the warning's report; null: see cause
        const kvr::MessageEntry* cause; // of the warning; null: see reason
        const char* calibration = "";   // D's Tools.calib once taken over
    } cases[] = {
        {"the user's folder swapped for a link to root's, import", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             ASSERT_EQ(::rename(host("home/u/own").c_str(), host("home/u/old").c_str()), 0);
             userLink("home/u/own", "secret");
         },
         true, u"C:\\home\\u\\own\\Settings.cmm", u"'C:\\home\\u\\own' is a symbolic link", nullptr},
        {"the user's folder swapped for a link to root's, activate", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             ASSERT_EQ(::rename(host("home/u/own").c_str(), host("home/u/old").c_str()), 0);
             userLink("home/u/own", "secret");
         },
         false, u"C:\\home\\u\\own\\Settings.cmm", u"'C:\\home\\u\\own' is a symbolic link", nullptr},
        {"the user's file swapped for a link to root's", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { userLink("home/u/own/Settings.cmm", "secret/Settings.cmm"); }, true, u"C:\\home\\u\\own\\Settings.cmm",
         u"'C:\\home\\u\\own\\Settings.cmm' is a symbolic link", nullptr},
        {"the user's file rewritten as no CMM settings archive", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { writeHostBytes(WindowsPath(u"C:\\home\\u\\own\\Settings.cmm"), "the user's own bytes"); }, true,
         u"C:\\home\\u\\own\\Settings.cmm", nullptr, &cat::MSG_SettingsFileChanged},
        {"the user's file rewritten as no CMM settings archive, activate", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { writeHostBytes(WindowsPath(u"C:\\home\\u\\own\\Settings.cmm"), "the user's own bytes"); }, false,
         u"C:\\home\\u\\own\\Settings.cmm", nullptr, &cat::MSG_SettingsFileChanged},
        {"a folder put where the file was", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             run("rm -f '" + host("home/u/own/Settings.cmm") + "'");
             ASSERT_EQ(::mkdir(host("home/u/own/Settings.cmm").c_str(), 0755), 0);
         },
         true, u"C:\\home\\u\\own\\Settings.cmm", nullptr, &cat::MSG_EarlierFileGone},
        {"the user's folder closed to the other users", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { ASSERT_EQ(::chmod(host("home/u/own").c_str(), 0700), 0); }, true, u"C:\\home\\u\\own\\Settings.cmm",
         u"Not every local user may open the folder 'C:\\home\\u\\own'", &cat::MSG_FolderClosedToSomeUsers},
        {"root's link in a folder that the Users group may write", u"C:\\shared\\to\\Settings.cmm",
         [&] {
             ASSERT_EQ(::rename(host("shared/to").c_str(), host("shared/old").c_str()), 0);
             ASSERT_EQ(::symlink(host("secret").c_str(), host("shared/to").c_str()), 0);
         },
         true, u"C:\\shared\\to\\Settings.cmm", u"'C:\\shared\\to' is a symbolic link", nullptr},
        {"the user options removed", u"C:\\home\\u\\own\\Settings.cmm", [&] { ::unlink(optionsHost.c_str()); }, true,
         options, nullptr, &cat::MSG_EarlierFileGone},
        {"the user options swapped for a link to root's", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             ::unlink(optionsHost.c_str());
             ASSERT_EQ(::symlink(host("secret/Vorn.uopt").c_str(), optionsHost.c_str()), 0);
         },
         true, options, u"Vorn.uopt' is a symbolic link in a folder that every user may write to", nullptr},
        {"the user options rewritten to name another file", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, u"C:\\home\\u\\own\\other.cmm"});
         },
         true, options, nullptr, &cat::MSG_UserOptionsChanged},
        {"the user options rewritten by a newer version, naming the same file", u"C:\\home\\u\\own\\Settings.cmm",
         [&] {
             writeUserOptions(earlier + u"Vorn.uopt",
                              {Naming::Path, u"C:\\home\\u\\own\\Settings.cmm", kvr::Vrm(1, 6, 3)});
         },
         true, options, nullptr, &cat::MSG_UserOptionsChanged},
        {"the user's calibration swapped for a link to root's", u"C:\\home\\u\\own\\Settings.cmm",
         [&] { userLink("home/u/own/Tools.calib", "secret/Tools.calib"); }, true, u"", nullptr, nullptr,
         "own calibration"},
        {"the user's own file in the user's folder, import", u"C:\\home\\u\\own\\Settings.cmm", [] {}, true, u"",
         nullptr, nullptr, "the user's calibration"},
        {"a plain folder of the administrator's, import", u"C:\\Cmm\\Settings.cmm", [] {}, true, u"", nullptr, nullptr,
         "tool calibration"},
        {"a plain folder of the administrator's, activate", u"C:\\Cmm\\Settings.cmm", [] {}, false, u"", nullptr,
         nullptr, "own calibration"},
        {"behind the administrator's link in a folder of root's alone, import", u"C:\\admin\\cmm\\Settings.cmm", [] {},
         true, u"", nullptr, nullptr, "tool calibration"},
        {"behind the administrator's link in a folder of root's alone, activate", u"C:\\admin\\cmm\\Settings.cmm",
         [] {}, false, u"", nullptr, nullptr, "own calibration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + host("home") + "' '" + host("admin") + "' '" + host("shared") + "' '" +
            FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        // The user's folder with the user's CMM settings file and calibration.
        writeCmmSettings(WindowsPath(u"C:\\home\\u\\own\\Settings.cmm"), u"E4720");
        writeCmmSettings(WindowsPath(u"C:\\home\\u\\own\\other.cmm"), u"E4722");
        writeHostBytes(WindowsPath(u"C:\\home\\u\\own\\Tools.calib"), "the user's calibration");
        for (const char* owned :
             {"home/u", "home/u/own", "home/u/own/Settings.cmm", "home/u/own/other.cmm", "home/u/own/Tools.calib"})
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
        const std::string ownOptions = hostBytes(D + u"Vorn.uopt");
        const std::set<std::string> names = namesIn("ProgramData/Vantrel/1.5/1.5.0");

        std::optional<kvr::LogItem> warning;
        const auto raised = testsupport::raisedBy([&] {
            warning = upgrade(false, c.import, &*entry, [&](UpgradeStep step) {
                if (step == UpgradeStep::DataDirectoryReady)
                    c.plant();
            });
        });
        ASSERT_FALSE(raised) << utf8(reportOf(*raised));
        EXPECT_EQ(folderDescription(host("secret")), before);
        for (const std::string& name : namesIn("ProgramData/Vantrel/1.5/1.5.0")) {
            const std::string bytes = hostBytes(D + kvr::StringConverter::fromUtf8(name));
            EXPECT_NE(bytes, rootsSettings) << name;
            EXPECT_EQ(bytes.find("root's"), std::string::npos) << name;
        }
        if (!c.leftOut.empty()) {
            EXPECT_TRUE(leftOutFor(warning, c.leftOut, c.reason, c.cause));
            EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), names);
            EXPECT_EQ(hostBytes(D + u"Vorn.uopt"), ownOptions);
            continue;
        }
        ASSERT_FALSE(warning) << utf8(reportOf(*warning));
        if (c.import) {
            EXPECT_EQ(utf8(namedFile()), utf8((D + u"Settings.cmm").getText()));
            EXPECT_EQ(hostBytes(D + u"Settings.cmm"), sourceBytes);
        } else {
            EXPECT_EQ(utf8(namedFile()), utf8(source.getText()));
        }
        EXPECT_EQ(hostBytes(D + u"Tools.calib"), c.calibration);
    }
}

// Planted user options name, by a plain path without a link, a CMM settings file that
// not every local user may read, with a calibration of the same kind beside it.
// Whatever the take-over copies lands in the data directory, where every local user can
// read it: a file is taken over only where they all could have read it already, the
// file and every folder on the way from the host's root. So the scan finds such a file
// Corrupt, and a take-over of it (as if the scan had found it usable) is left out naming
// what they may not pass or read; nothing of it arrives. A calibration they may not read
// is passed over like a missing one. The folders on the way to the data directory are
// left out, however the path spells them: a prefix in a folder of root's alone changes
// nothing, for a C: path or a Z: path alike.
TEST_F(SettingsUpgrade, NothingSomeLocalUserCouldNotReadIsTakenOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files of another user need the tests to run as root";
    auto host = [&](const std::string& relative) { return prefix.host(relative); };
    auto privateFile = [&](const char16_t* file, const std::string& bytes) {
        writeHostBytes(WindowsPath(file), bytes);
        ASSERT_EQ(::chmod(FileSystem::toHostPath(WindowsPath(file)).c_str(), 0600), 0);
    };
    // Root's own folder and files, and root's file of its own alone in an open folder.
    writeCmmSettings(WindowsPath(u"C:\\admin\\private\\Settings.cmm"), u"E4790");
    privateFile(u"C:\\admin\\private\\Tools.calib", "root's private calibration");
    ASSERT_EQ(::chmod(host("admin/private").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(host("admin/private/Settings.cmm").c_str(), 0600), 0);
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\private.cmm"), u"E4791");
    ASSERT_EQ(::chmod(host("Cmm/private.cmm").c_str(), 0600), 0);
    // Another user's folder of its own alone.
    writeCmmSettings(WindowsPath(u"C:\\home\\v\\Settings.cmm"), u"E4792");
    writeHostBytes(WindowsPath(u"C:\\home\\v\\Tools.calib"), "root's view of another user's calibration");
    ASSERT_EQ(run("chown -R 4321:4321 '" + host("home/v") + "'"), 0);
    ASSERT_EQ(::chmod(host("home/v").c_str(), 0700), 0);
    // Root's open settings file beside a calibration of root's alone.
    writeCmmSettings(WindowsPath(u"C:\\Open\\Settings.cmm"), u"E4793");
    privateFile(u"C:\\Open\\Tools.calib", "root's private calibration");
    // The user's own file.
    writeCmmSettings(WindowsPath(u"C:\\home\\u\\own\\Settings.cmm"), u"E4720");
    writeHostBytes(WindowsPath(u"C:\\home\\u\\own\\Tools.calib"), "the user's calibration");
    ASSERT_EQ(
        run("chown -R " + std::to_string(localUser) + ":" + std::to_string(usersGroup) + " '" + host("home/u") + "'"),
        0);
    std::u16string root = u"Z:" + kvr::StringConverter::fromUtf8(prefix.root());
    std::replace(root.begin(), root.end(), u'/', u'\\');
    const std::string privateBytes[] = {hostBytes(WindowsPath(u"C:\\admin\\private\\Settings.cmm")),
                                        hostBytes(WindowsPath(u"C:\\Cmm\\private.cmm")),
                                        hostBytes(WindowsPath(u"C:\\home\\v\\Settings.cmm"))};
    const auto folderClosed = [](const std::u16string& folder) {
        return u"Not every local user may open the folder '" + folder + u"'";
    };
    const struct {
        const char* name;
        mode_t prefixMode; // of the prefix's own folder
        std::u16string settingsFile;
        std::u16string refused;       // in the report of a forced take-over; empty: usable
        const char* calibration = ""; // D's Tools.calib after an import
    } cases[] = {
        {"root's 0600 file in a 0700 folder", 0755, u"C:\\admin\\private\\Settings.cmm",
         folderClosed(u"C:\\admin\\private")},
        {"a 0700 folder of another user", 0755, u"C:\\home\\v\\Settings.cmm", folderClosed(u"C:\\home\\v")},
        {"root's file through Z:\\proc\\self\\root", 0755,
         u"Z:\\proc\\self\\root" + root.substr(2) + u"\\drive_c\\admin\\private\\Settings.cmm",
         folderClosed(u"C:\\admin\\private")},
        {"root's 0600 file in an open folder", 0755, u"C:\\Cmm\\private.cmm",
         u"Not every local user may read 'C:\\Cmm\\private.cmm'"},
        {"root's open file through Z:, the prefix in a folder of root's alone", 0700,
         root + u"\\drive_c\\Cmm\\Settings.cmm", u"", "tool calibration"},
        {"root's 0644 file in C:\\Cmm", 0755, u"C:\\Cmm\\Settings.cmm", u"", "tool calibration"},
        {"the same, the prefix in a folder of root's alone", 0700, u"C:\\Cmm\\Settings.cmm", u"", "tool calibration"},
        {"the same through Z:, the prefix open", 0755, root + u"\\drive_c\\Cmm\\Settings.cmm", u"", "tool calibration"},
        {"the user's own readable file", 0755, u"C:\\home\\u\\own\\Settings.cmm", u"", "the user's calibration"},
        {"root's open file beside a calibration of root's alone", 0755, u"C:\\Open\\Settings.cmm", u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(prefix.root().c_str(), c.prefixMode), 0);
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, c.settingsFile});
        list = findPreviousInstallations(install);
        const auto entry =
            std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.directory == earlier; });
        ASSERT_NE(entry, list.end());
        EXPECT_EQ(entry->state, c.refused.empty() ? Usable : Corrupt);
        // The scan keeps what not every local user may pass or read, for the page to tell.
        EXPECT_EQ(entry->unreadable ? utf8(notReadableByEveryUser(*entry->unreadable).getReason()).find(utf8(c.refused))
                                    : std::string::npos,
                  c.refused.empty() ? std::string::npos : 0u);
        // Nothing in the data directory holds what some local user may not read.
        auto nothingPrivateArrived = [&] {
            for (const std::string& name : namesIn("ProgramData/Vantrel/1.5/1.5.0")) {
                const std::string bytes = hostBytes(D + kvr::StringConverter::fromUtf8(name));
                EXPECT_EQ(bytes.find("root's"), std::string::npos) << name;
                for (const std::string& secret : privateBytes)
                    EXPECT_NE(bytes, secret) << name;
            }
        };
        if (!c.refused.empty()) {
            PreviousInstallation forced = *entry;
            forced.state = Usable;
            for (const bool import : {true, false}) {
                SCOPED_TRACE(import ? "import" : "activate");
                EXPECT_FALSE(upgrade(false, import, &*entry));
                EXPECT_FALSE(FileSystem::exists(D + u"Vorn.uopt"));
                EXPECT_TRUE(leftOutFor(upgrade(false, import, &forced), normalizedText(c.settingsFile),
                                       c.refused.c_str(), nullptr));
                EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), std::set<std::string>{});
            }
            continue;
        }
        const auto imported = upgrade(false, true, &*entry);
        ASSERT_FALSE(imported) << utf8(reportOf(*imported));
        EXPECT_EQ(hostBytes(D + u"Settings.cmm"), hostBytes(WindowsPath(c.settingsFile)));
        EXPECT_EQ(FileSystem::exists(D + u"Tools.calib") ? hostBytes(D + u"Tools.calib") : "", c.calibration);
        nothingPrivateArrived();
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        const auto activated = upgrade(false, false, &*entry);
        ASSERT_FALSE(activated) << utf8(reportOf(*activated));
        EXPECT_EQ(utf8(namedFile()), utf8(normalizedText(c.settingsFile)));
        nothingPrivateArrived();
    }
}

// Rights of the files a take-over reads, placed at the file or at a folder on the way to
// it: a mode, its owner and owning group, and an access list (empty: the mode alone).
struct Rights {
    mode_t mode;
    gid_t group = 0;
    std::string acl = {};
    uid_t owner = 0;
};

void setRights(const std::string& path, const Rights& rights)
{
    ASSERT_EQ(::chown(path.c_str(), rights.owner, rights.group), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), rights.mode), 0) << path;
    if (rights.acl.empty())
        return;
    acl_t acl = ::acl_from_text(rights.acl.c_str());
    ASSERT_TRUE(acl) << rights.acl;
    EXPECT_EQ(::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl), 0) << rights.acl;
    ::acl_free(acl);
}

// Every class of local users that a mode and an access list name, denied at the CMM
// settings file, at the "Tools.calib" beside it and at the "Vorn.uiset" beside the user
// options, or at a folder on the way to each, and a drive mapped into a folder of root's
// alone; beside them the ordinary roads. The answer of the kernel, a real open by a
// local user of each class, is the oracle: a file is taken over exactly where every one
// of them could read it. A settings file they may not all read leaves its entry Corrupt,
// naming it or the folder, and user options in a folder they may not all pass leave
// theirs LocationUnknown; a calibration or interface settings file is passed over. Of
// every file that arrives in the data directory, each of them could read the source
// already. The folders on the way to the data directory are not judged: a prefix in a
// folder of root's alone is as open as any.
TEST_F(SettingsUpgrade, WhatArrivesInTheDataDirectoryEveryLocalUserCouldReadAlready)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "processes with other users' rights need the tests to run as root";
    using testsupport::kernelLetsEveryUserRead;
    using testsupport::localUsers;
    const std::string namedUser = std::to_string(testsupport::namedUserId);
    const std::string namedGroup = std::to_string(testsupport::namedGroupId);
    const gid_t users = ::getgrnam("users")->gr_gid;
    const std::string privateFolder = prefix.root() + "/private";
    enum class At { File, Folder, Drive };
    const struct {
        const char* name;
        At at;
        Rights rights;
        bool denied; // some local user may not read or pass
        mode_t prefixMode = 0755;
    } rows[] = {
        {"a user the access list names may not read",
         At::File,
         {0644, 0, "u::rw-,u:" + namedUser + ":---,g::r--,m::r--,o::r--"},
         true},
        {"a group the access list names may not read",
         At::File,
         {0644, 0, "u::rw-,g::r--,g:" + namedGroup + ":---,m::r--,o::r--"},
         true},
        {"the owning group, not root's, may not read", At::File, {0604, testsupport::owningGroupId}, true},
        {"the others may not read, the members of users may", At::File, {0640, users}, true},
        {"a user the access list names may not search",
         At::Folder,
         {0755, 0, "u::rwx,u:" + namedUser + ":---,g::r-x,m::r-x,o::r-x"},
         true},
        {"a group the access list names may not search",
         At::Folder,
         {0755, 0, "u::rwx,g::r-x,g:" + namedGroup + ":---,m::r-x,o::r-x"},
         true},
        {"the owning group, not root's, may not search", At::Folder, {0705, testsupport::owningGroupId}, true},
        {"the others may not search, the members of users may", At::Folder, {0750, users}, true},
        {"a drive mapped into a folder of root's alone", At::Drive, {0700}, true},
        {"root's 0644 file", At::File, {0644}, false},
        {"root's 0644 file, the prefix in a folder of root's alone", At::File, {0644}, false, 0700},
        {"a user's own readable file", At::File, {0644, users, "", 61004}, false},
        {"a 0711 folder on the way", At::Folder, {0711}, false},
        {"a mask of nothing that makes the kernel read the mode alone",
         At::File,
         {0604, 0, "u::rw-,u:" + namedUser + ":---,g::---,g:" + namedGroup + ":---,m::---,o::r--"},
         false},
    };
    enum Target { SettingsFile, Calibration, InterfaceSettings };
    const std::u16string options = (earlier + u"Vorn.uopt").getText();
    const std::string optionsHost = FileSystem::toHostPath(earlier + u"Vorn.uopt");
    const std::string uisetHost = FileSystem::toHostPath(earlier + u"Vorn.uiset");
    for (const auto& row : rows)
        for (const Target target : {SettingsFile, Calibration, InterfaceSettings}) {
            if (row.at == At::Drive && target == InterfaceSettings)
                continue; // the user options lie on C:
            SCOPED_TRACE(std::string(row.name) + (target == SettingsFile  ? ", at the settings file"
                                                  : target == Calibration ? ", at Tools.calib"
                                                                          : ", at Vorn.uiset"));
            ASSERT_EQ(::chmod(prefix.root().c_str(), 0755), 0);
            run("rm -rf '" + prefix.host("Rights") + "' '" + prefix.host("Closed") + "' '" + privateFolder + "' '" +
                prefix.root() + "/dosdevices' '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "' '" +
                FileSystem::toHostPath(earlier) + "'");
            // The settings file on D: when the drive is the row's, else in C:\Rights; its
            // calibration beside it, or behind root's link there to a folder of its own.
            ASSERT_EQ(::mkdir(privateFolder.c_str(), 0755), 0);
            ASSERT_EQ(::mkdir((privateFolder + "/data").c_str(), 0755), 0);
            ASSERT_EQ(::mkdir((prefix.root() + "/dosdevices").c_str(), 0755), 0);
            ASSERT_EQ(::symlink((privateFolder + "/data").c_str(), (prefix.root() + "/dosdevices/d:").c_str()), 0);
            const bool onDrive = row.at == At::Drive && target == SettingsFile;
            const WindowsPath settingsFile(onDrive ? u"D:\\Settings.cmm" : u"C:\\Rights\\Settings.cmm");
            writeCmmSettings(settingsFile, u"E4750");
            writeHostBytes(WindowsPath(u"C:\\Rights\\Tools.calib"), "calibration beside the settings file");
            std::string calibHost = prefix.host("Rights/Tools.calib");
            if (onDrive) {
                calibHost = privateFolder + "/data/Tools.calib";
                writeHostBytes(WindowsPath(u"D:\\Tools.calib"), "calibration beside the settings file");
            } else if (target == Calibration && row.at != At::File) {
                calibHost =
                    row.at == At::Drive ? privateFolder + "/data/Tools.calib" : prefix.host("Closed/Tools.calib");
                ASSERT_EQ(::unlink(prefix.host("Rights/Tools.calib").c_str()), 0);
                if (row.at == At::Folder) {
                    ASSERT_EQ(::mkdir(prefix.host("Closed").c_str(), 0755), 0);
                }
                std::ofstream(calibHost, std::ios::binary) << "calibration behind root's link";
                ASSERT_EQ(::symlink(calibHost.c_str(), prefix.host("Rights/Tools.calib").c_str()), 0);
            }
            writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, settingsFile.getText()});
            writeHostBytes(earlier + u"Vorn.uiset", uisetBytes);
            const std::string settingsHost = FileSystem::toHostPath(settingsFile);
            const std::string placed = target == SettingsFile  ? settingsHost
                                       : target == Calibration ? calibHost
                                                               : uisetHost;
            if (row.at == At::File)
                setRights(placed, row.rights);
            else if (row.at == At::Folder)
                setRights(placed.substr(0, placed.rfind('/')), row.rights);
            else
                setRights(privateFolder, row.rights);
            const bool everyUserReads = kernelLetsEveryUserRead(placed);
            EXPECT_EQ(everyUserReads, !row.denied) << "the kernel's answer is not the row's";
            // What the refusal names: the file, its folder, or the folder of root's alone.
            const std::u16string closed =
                FileSystem::fromHostPath(row.at == At::File     ? placed
                                         : row.at == At::Folder ? placed.substr(0, placed.rfind('/'))
                                                                : privateFolder)
                    .getText();

            ASSERT_EQ(::chmod(prefix.root().c_str(), row.prefixMode), 0);
            list = findPreviousInstallations(install);
            const auto entry =
                std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.directory == earlier; });
            ASSERT_NE(entry, list.end());
            const bool entryRefused =
                !everyUserReads && (target == SettingsFile || (target == InterfaceSettings && row.at == At::Folder));
            const SettingsFileState state = !entryRefused ? Usable : target == SettingsFile ? Corrupt : LocationUnknown;
            EXPECT_EQ(entry->state, state);
            ASSERT_EQ(entry->unreadable.has_value(), entryRefused);
            if (entryRefused) {
                EXPECT_EQ(utf8(entry->unreadable->path.getText()), utf8(closed));
                EXPECT_EQ(entry->unreadable->isFolder, row.at != At::File);
                PreviousInstallation forced = *entry;
                forced.state = Usable;
                forced.settingsFile = settingsFile;
                EXPECT_TRUE(leftOutFor(
                    upgrade(false, true, &forced), target == SettingsFile ? settingsFile.getText() : options, nullptr,
                    row.at == At::File ? &cat::MSG_FileUnreadableBySomeUsers : &cat::MSG_FolderClosedToSomeUsers));
                EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), std::set<std::string>{});
                continue;
            }
            const auto warning = upgrade(false, true, &*entry);
            ASSERT_FALSE(warning) << utf8(reportOf(*warning));
            ASSERT_EQ(::chmod(prefix.root().c_str(), 0755), 0);
            std::set<std::string> arrived = {"Settings.cmm", "Tools.calib", "Vorn.uiset", "Vorn.uopt"};
            if (!everyUserReads)
                arrived.erase(target == Calibration ? "Tools.calib" : "Vorn.uiset");
            EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), arrived);
            // What arrived, and what it came from, as each local user may read them.
            const std::map<std::string, std::string> sources = {{"Settings.cmm", settingsHost},
                                                                {"Tools.calib", calibHost},
                                                                {"Vorn.uiset", uisetHost},
                                                                {"Vorn.uopt", optionsHost}};
            std::vector<std::string> paths;
            for (const std::string& name : arrived) {
                paths.push_back(FileSystem::toHostPath(D + kvr::StringConverter::fromUtf8(name)));
                paths.push_back(sources.at(name));
            }
            for (const testsupport::LocalUser& user : localUsers()) {
                const std::vector<bool> lets = testsupport::kernelLetsRead(user, paths);
                for (std::size_t i = 0; i < paths.size(); i += 2)
                    EXPECT_TRUE(!lets[i] || lets[i + 1])
                        << user.role << " reads " << paths[i] << " but not " << paths[i + 1];
            }
        }
}

// The data root's folders let every user rename what lies in them, root's files of its
// own alone included, and link to them where the kernel lets them: root's 0600 file put
// as "Vorn.uiset" beside a user's options, or root's 0600 user options put into a
// user's version folder. Nothing of either arrives in the data directory.
TEST_F(SettingsUpgrade, RootsPrivateFilesPutBesideAUsersOptionsAreNotTakenOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files of a local user need the tests to run as root";
    const WindowsPath userFolder = getProductDataRoot() + u"1.4" + u"1.4.2";
    writeUserOptions(userFolder + u"Vorn.uopt", {Naming::Path, cmmFile.getText()}, u"the user's own settings");
    const WindowsPath rootsFolder = getProductDataRoot() + u"1.3" + u"1.3.1";
    writeUserOptions(rootsFolder + u"Vorn.uopt", {Naming::Path, cmmFile.getText()}, u"root's private settings");
    ASSERT_EQ(::chmod(FileSystem::toHostPath(rootsFolder + u"Vorn.uopt").c_str(), 0600), 0);
    for (const WindowsPath& owned : {userFolder, userFolder + u"Vorn.uopt", rootsFolder})
        ASSERT_EQ(::chown(FileSystem::toHostPath(owned).c_str(), localUser, usersGroup), 0);
    writeHostBytes(userFolder + u"Vorn.uiset", "root's private interface settings");
    ASSERT_EQ(::chmod(FileSystem::toHostPath(userFolder + u"Vorn.uiset").c_str(), 0600), 0);
    list = findPreviousInstallations(install);
    const auto find = [&](const WindowsPath& folder) {
        const auto found = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.directory == folder; });
        return found == list.end() ? nullptr : &*found;
    };
    const PreviousInstallation* users = find(userFolder);
    const PreviousInstallation* roots = find(rootsFolder);
    ASSERT_TRUE(users && roots);
    EXPECT_EQ(users->state, Usable);
    EXPECT_EQ(roots->state, LocationUnknown);
    ASSERT_TRUE(roots->unreadable);
    EXPECT_EQ(roots->unreadable->path, rootsFolder + u"Vorn.uopt");

    const auto nothingOfRootsArrived = [&] {
        for (const std::string& name : namesIn("ProgramData/Vantrel/1.5/1.5.0"))
            EXPECT_EQ(hostBytes(D + kvr::StringConverter::fromUtf8(name)).find("root's"), std::string::npos) << name;
        if (FileSystem::isFile(D + u"Vorn.uopt")) {
            const auto settings = readUserOptions(D + u"Vorn.uopt");
            EXPECT_NE(utf8(settings->getWString(u"0001:0002")), "root's private settings");
        }
    };
    const auto taken = upgrade(false, true, users);
    ASSERT_FALSE(taken) << utf8(reportOf(*taken));
    EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"),
              (std::set<std::string>{"Settings.cmm", "Tools.calib", "Vorn.uopt"}));
    EXPECT_EQ(utf8(readUserOptions(D + u"Vorn.uopt")->getWString(u"0001:0002")), "the user's own settings");
    nothingOfRootsArrived();

    run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
    PreviousInstallation forced = *roots;
    forced.state = Usable;
    forced.settingsFile = cmmFile;
    EXPECT_TRUE(leftOutFor(upgrade(false, true, &forced), (rootsFolder + u"Vorn.uopt").getText(), nullptr,
                           &cat::MSG_FileUnreadableBySomeUsers));
    EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), std::set<std::string>{});
    nothingOfRootsArrived();
}

// A folder on the way to the data directory bars nothing below it: whoever may not pass
// it cannot read what arrives in the data directory either. With the data root closed to
// the users outside the group users, an earlier installation's files in it are taken
// over, all four of them.
TEST_F(SettingsUpgrade, AFolderOnTheWayToTheDataDirectoryBarsNothingBelowIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of root's and the group users needs the tests to run as root";
    const WindowsPath settingsFile = earlier + u"Settings.cmm";
    writeCmmSettings(settingsFile, u"E4751");
    writeHostBytes(earlier + u"Tools.calib", "calibration beside the settings file");
    writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, settingsFile.getText()});
    writeHostBytes(earlier + u"Vorn.uiset", uisetBytes);
    const std::string root = FileSystem::toHostPath(getProductDataRoot());
    ASSERT_EQ(::chown(root.c_str(), 0, usersGroup), 0);
    ASSERT_EQ(::chmod(root.c_str(), 0750), 0);
    list = findPreviousInstallations(install);
    const auto entry = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.directory == earlier; });
    ASSERT_NE(entry, list.end());
    EXPECT_EQ(entry->state, Usable);
    EXPECT_FALSE(entry->unreadable);
    const auto warning = upgrade(false, true, &*entry);
    ASSERT_FALSE(warning) << utf8(reportOf(*warning));
    EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"),
              (std::set<std::string>{"Settings.cmm", "Tools.calib", "Vorn.uiset", "Vorn.uopt"}));
    EXPECT_EQ(hostBytes(D + u"Tools.calib"), "calibration beside the settings file");
}

// Any local user can put something else than a file at an earlier installation's
// "Vorn.uiset", and at the "Tools.calib" beside a CMM settings file that user options
// name: a folder, a FIFO, a link to a device. The take-over passes it over as a missing
// file, without waiting, and takes over the rest. "Tools.calib" is looked for beside
// the settings file's path, on its road: through the administrator's own link, and
// beside a link of the administrator's at the settings file rather than beside its target.
TEST_F(SettingsUpgrade, WhatIsNoFileBesideTheSettingsIsPassedOver)
{
    const std::string uiset = FileSystem::toHostPath(earlier + u"Vorn.uiset");
    const std::string calib = prefix.host("Cmm/Tools.calib");
    auto replace = [](const std::string& file, const std::function<void()>& plant) {
        run("rm -rf '" + file + "'");
        plant();
    };
    auto folderAt = [&](const std::string& file) { return [=] { ASSERT_EQ(::mkdir(file.c_str(), 0755), 0); }; };
    auto fifoAt = [&](const std::string& file) { return [=] { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }; };
    auto linkAt = [&](const std::string& file, const std::string& target) {
        return [=] { ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0); };
    };
    const struct {
        const char* name;
        std::function<void()> plant;
        const char16_t* settingsFile;
        std::string uiset; // D's Vorn.uiset afterwards; empty: none
        std::string calib; // D's Tools.calib afterwards; empty: none
    } cases[] = {
        {"a folder at Vorn.uiset", [&] { replace(uiset, folderAt(uiset)); }, u"C:\\Cmm\\Settings.cmm", "", calibBytes},
        {"a FIFO at Vorn.uiset", [&] { replace(uiset, fifoAt(uiset)); }, u"C:\\Cmm\\Settings.cmm", "", calibBytes},
        {"a link to /dev/zero at Vorn.uiset", [&] { replace(uiset, linkAt(uiset, "/dev/zero")); },
         u"C:\\Cmm\\Settings.cmm", "", calibBytes},
        {"a folder at Tools.calib", [&] { replace(calib, folderAt(calib)); }, u"C:\\Cmm\\Settings.cmm", uisetBytes, ""},
        {"a FIFO at Tools.calib", [&] { replace(calib, fifoAt(calib)); }, u"C:\\Cmm\\Settings.cmm", uisetBytes, ""},
        {"root's link to /dev/zero at Tools.calib", [&] { replace(calib, linkAt(calib, "/dev/zero")); },
         u"C:\\Cmm\\Settings.cmm", uisetBytes, ""},
        {"root's link to a file at Tools.calib, in a folder of root's alone",
         [&] {
             writeHostBytes(WindowsPath(u"C:\\Calibrations\\Tools.calib"), "calibration behind root's link");
             replace(calib, linkAt(calib, prefix.host("Calibrations/Tools.calib")));
         },
         u"C:\\Cmm\\Settings.cmm", uisetBytes, "calibration behind root's link"},
        {"root's link at the settings file, a calibration beside the link",
         [&] {
             writeHostBytes(WindowsPath(u"C:\\Linked\\Tools.calib"), "calibration beside the link");
             ASSERT_EQ(::symlink(prefix.host("Cmm/Settings.cmm").c_str(), prefix.host("Linked/Settings.cmm").c_str()),
                       0);
         },
         u"C:\\Linked\\Settings.cmm", uisetBytes, "calibration beside the link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "' '" + prefix.host("Linked") + "' '" +
            prefix.host("Calibrations") + "'");
        replace(uiset, [&] { writeHostBytes(earlier + u"Vorn.uiset", uisetBytes); });
        replace(calib, [&] { writeHostBytes(WindowsPath(u"C:\\Cmm\\Tools.calib"), calibBytes); });
        writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, c.settingsFile});
        c.plant();
        list = findPreviousInstallations(install);
        ASSERT_EQ(later().state, Usable);

        const testsupport::Deadline deadline(60, "the take-over waited on what was planted");
        std::optional<kvr::LogItem> warning;
        const auto raised = testsupport::raisedBy([&] { warning = upgrade(false, true, &later()); });
        ASSERT_FALSE(raised) << utf8(reportOf(*raised));
        ASSERT_FALSE(warning) << utf8(reportOf(*warning));
        EXPECT_EQ(utf8(namedFile()), utf8((D + u"Settings.cmm").getText()));
        EXPECT_EQ(hostBytes(D + u"Settings.cmm"), hostBytes(cmmFile));
        EXPECT_EQ(FileSystem::exists(D + u"Vorn.uiset") ? hostBytes(D + u"Vorn.uiset") : "", c.uiset);
        EXPECT_EQ(FileSystem::exists(D + u"Tools.calib") ? hostBytes(D + u"Tools.calib") : "", c.calib);
        EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0").size(), 2u + !c.uiset.empty() + !c.calib.empty());
    }
}

// The shared folder's rule holds however the user options spell the way there: a link
// planted below the data root after the scan is not followed to the settings file, and
// the entry is left out with a warning that names the link.
TEST_F(SettingsUpgrade, ASettingsFileBelowTheDataRootIsReachedThroughNoLinkHoweverItIsSpelled)
{
    // Through Z: the prefix's own folder is on the way, which the Users group may pass
    // in a prefix as an installation has it.
    ASSERT_EQ(::chmod(prefix.root().c_str(), 0755), 0);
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

        const auto warning = upgrade(false, true, &*entry, [&](UpgradeStep step) {
            if (step != UpgradeStep::DataDirectoryReady)
                return;
            ASSERT_EQ(::rename(linked.c_str(), (linked + "-moved").c_str()), 0);
            ASSERT_EQ(::symlink(outsideHost.c_str(), linked.c_str()), 0);
        });
        EXPECT_TRUE(leftOutFor(warning, normalizedText(spelling),
                               u"'C:\\ProgramData\\Vantrel\\1.3' is a symbolic link in a folder that every user may "
                               u"write to",
                               nullptr));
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
// does the installer write, replace, delete, re-date or unlock a file elsewhere, nor
// does the step fail: a link on the way to the data directory leaves the settings out
// with a warning that names it; a link swapped in once the step opened the data
// directory takes it nowhere, as it goes on in the folder it opened; and once its files
// are in place it sets nothing through a name again.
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
        std::optional<kvr::LogItem> warning;
        const auto raised = testsupport::raisedBy([&] {
            warning = upgrade(c.ignore, c.import, &later(), [&](UpgradeStep step) {
                if (c.when == Swapped && step == c.at && !swapped) {
                    swapped = true;
                    swap(c.link);
                }
            });
        });
        ASSERT_FALSE(raised) << utf8(reportOf(*raised));
        EXPECT_EQ(testsupport::snapshotTree(outsideHost), before);
        EXPECT_EQ(c.when == Swapped, swapped);
        if (c.when == Before) {
            ASSERT_TRUE(warning);
            EXPECT_EQ(warning->getMessageEntry(), &cat::MSG_DataDirectoryInTheWay);
            EXPECT_NE(reportOf(*warning).find(u"'" + c.link.getText() + u"' is a symbolic link"), std::u16string::npos)
                << utf8(reportOf(*warning));
            continue;
        }
        EXPECT_FALSE(warning) << utf8(reportOf(*warning));
        // The step went on in the folder it opened, wherever that lies now.
        const WindowsPath opened =
            c.link == D ? WindowsPath(D.getText() + u"-moved") : WindowsPath(version.getText() + u"-moved") + u"1.5.0";
        EXPECT_EQ(FileSystem::isFile(opened + u"Vorn.uopt"), !c.ignore);
        EXPECT_EQ(FileSystem::isFile(opened + u"Settings.cmm"), c.import && !c.ignore);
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

// Runs `act` as the local user, in a process of its own, and waits for it.
void asLocalUser(const std::function<void()>& act)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t groups[] = {usersGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(usersGroup) != 0 || ::setuid(localUser) != 0)
            ::_exit(2);
        act();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Any local user may make the data directory of the version being installed before
// the installation, and fill it, or change it while the take-over runs: the data root
// lets every user make folders, and the installation leaves what lies below it
// writable for every user. Whatever stands at the names the step writes, at the data
// directory itself or at the folder above it never ends the step: each choice takes
// the settings over (Ignore forgets them), its own files taking the place of what
// stood at their names by a rename, a folder moved aside under a new name rather than
// deleted; or the entry is left out with a warning that names the path in the way. The
// data directory keeps nothing half-written of the step, and nothing outside changes.
TEST_F(SettingsUpgrade, WhatOtherUsersPutInTheDataDirectoryNeverEndsTheStep)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files of a local user need the tests to run as root";
    ASSERT_EQ(::chmod(prefix.root().c_str(), 0755), 0);
    kvr::os::AccessRights::grantFullPermissionOnContentsToAllUsers(getProductDataRoot());
    writeHostBytes(WindowsPath(u"C:\\outside\\file"), "outside");
    const std::string outside = prefix.host("outside");
    const auto outsideBefore = testsupport::snapshotTree(outside);
    const WindowsPath version = getProductDataRoot() + u"1.5";
    const std::string versionHost = FileSystem::toHostPath(version);
    const std::string data = FileSystem::toHostPath(D);
    auto at = [&](const std::string& name) { return data + "/" + name; };
    auto ownedByUser = [&](const std::string& path) {
        ASSERT_EQ(run("chown -hR " + std::to_string(localUser) + ":" + std::to_string(usersGroup) + " '" + path + "'"),
                  0);
    };
    // A folder of the user's at a name of the data directory, with a file of the user's.
    auto folderAt = [&](const std::string& name) {
        return [&, name] {
            writeHostBytes(D + kvr::StringConverter::fromUtf8(name) + u"inside", "the user's file");
            ownedByUser(at(name));
        };
    };
    auto linkAt = [&](const std::string& name) {
        return [&, name] {
            FileSystem::createPath(D);
            ASSERT_EQ(::symlink((outside + "/file").c_str(), at(name).c_str()), 0);
            ownedByUser(at(name));
        };
    };
    // As the user, at every point of the step: every entry of the data directory that
    // the step made under a hidden name (its new files) removed and replaced by a file of
    // the user's where the user may.
    auto removeNewFiles = [&] {
        asLocalUser([&] {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(data, error)) {
                const std::string name = entry.path().filename().string();
                if (name[0] == '.' && std::filesystem::remove_all(entry.path(), error) != 0 && !error)
                    std::ofstream(entry.path()) << "the user's bytes";
            }
        });
    };

    enum Choice { Import, Activate, Ignore };
    enum Outcome { TakenOver, LeftOut };
    const char* const choiceNames[] = {"import", "activate", "ignore"};
    struct Case {
        const char* name;
        std::function<void()> plant;
        Outcome outcomes[3]; // by Choice
        // Where the warning of an entry left out names what stood in the way.
        std::u16string inTheWay = {};
        // The folder planted at a name of the data directory: moved aside by a choice
        // that writes that name, else left as it was.
        const char* folder = nullptr;
        // At which point the plant happens; before the step when none.
        std::optional<UpgradeStep> when = {};
    };
    const std::u16string settingsCopy = (D + u"Settings.cmm").getText();
    const Case cases[] = {
        {"a folder at Vorn.uopt", folderAt("Vorn.uopt"), {TakenOver, TakenOver, TakenOver}, u"", "Vorn.uopt"},
        {"a folder at Vorn.uiset", folderAt("Vorn.uiset"), {TakenOver, TakenOver, TakenOver}, u"", "Vorn.uiset"},
        {"a folder at Tools.calib", folderAt("Tools.calib"), {TakenOver, TakenOver, TakenOver}, u"", "Tools.calib"},
        {"a folder at Settings.cmm",
         folderAt("Settings.cmm"),
         {LeftOut, TakenOver, TakenOver},
         settingsCopy,
         "Settings.cmm"},
        {"a link at Vorn.uopt", linkAt("Vorn.uopt"), {TakenOver, TakenOver, TakenOver}},
        {"a link at Tools.calib", linkAt("Tools.calib"), {TakenOver, TakenOver, TakenOver}},
        {"a FIFO at Vorn.uiset",
         [&] {
             FileSystem::createPath(D);
             ASSERT_EQ(::mkfifo(at("Vorn.uiset").c_str(), 0666), 0);
             ownedByUser(at("Vorn.uiset"));
         },
         {TakenOver, TakenOver, TakenOver}},
        {"the user's read-only Vorn.uopt",
         [&] {
             writeHostBytes(D + u"Vorn.uopt", "the user's options");
             ASSERT_EQ(::chmod(at("Vorn.uopt").c_str(), 0444), 0);
             ownedByUser(at("Vorn.uopt"));
         },
         {TakenOver, TakenOver, TakenOver}},
        {"the data directory a file",
         [&] {
             writeHostBytes(D, "the user's file");
             ownedByUser(data);
         },
         {LeftOut, LeftOut, LeftOut},
         D.getText()},
        {"1.5 a file",
         [&] {
             writeHostBytes(version, "the user's file");
             ownedByUser(versionHost);
         },
         {LeftOut, LeftOut, LeftOut},
         version.getText()},
        {"a file at Settings.cmm once the page let the import go",
         [&] {
             writeHostBytes(D + u"Settings.cmm", "the user's machine");
             ownedByUser(at("Settings.cmm"));
         },
         {LeftOut, TakenOver, TakenOver},
         settingsCopy,
         nullptr,
         UpgradeStep::DataDirectoryReady},
        {"the new files removed and replaced as they appear",
         removeNewFiles,
         {TakenOver, TakenOver, TakenOver},
         u"",
         nullptr,
         UpgradeStep::FilesWritten},
        {"the new files removed and replaced once the first is in place",
         removeNewFiles,
         {TakenOver, TakenOver, TakenOver},
         u"",
         nullptr,
         UpgradeStep::FileInPlace},
    };
    for (const Case& c : cases)
        for (const Choice choice : {Import, Activate, Ignore}) {
            SCOPED_TRACE(std::string(c.name) + ", " + choiceNames[choice]);
            run("rm -rf '" + versionHost + "'");
            if (!c.when)
                c.plant();
            const auto planted = testsupport::snapshotTree(versionHost);
            std::optional<kvr::LogItem> warning;
            const auto raised = testsupport::raisedBy([&] {
                warning = upgrade(choice == Ignore, choice == Import, &later(), [&](UpgradeStep step) {
                    if (c.when == step)
                        c.plant();
                });
            });
            EXPECT_FALSE(raised) << utf8(reportOf(*raised));
            if (raised)
                continue;
            EXPECT_EQ(testsupport::snapshotTree(outside), outsideBefore);
            // Nothing of the step's own folders and files is left under a hidden name.
            for (const std::string& name : namesIn("ProgramData/Vantrel/1.5/1.5.0"))
                EXPECT_NE(name[0], '.') << name;
            if (c.outcomes[choice] == LeftOut) {
                ASSERT_TRUE(warning);
                EXPECT_EQ(warning->getType(), kvr::LogTypeWarning);
                EXPECT_NE(reportOf(*warning).find(u"'" + c.inTheWay + u"'"), std::u16string::npos)
                    << utf8(reportOf(*warning));
                if (!c.when) {
                    EXPECT_EQ(testsupport::snapshotTree(versionHost), planted);
                }
                continue;
            }
            EXPECT_FALSE(warning) << utf8(reportOf(*warning));
            const std::set<std::string> written = choice == Import
                                                      ? std::set<std::string>{"Vorn.uopt", "Vorn.uiset", "Tools.calib"}
                                                      : std::set<std::string>{"Vorn.uopt", "Vorn.uiset"};
            if (c.folder) {
                const bool movedAside = written.count(c.folder) != 0;
                const std::u16string name =
                    kvr::StringConverter::fromUtf8(c.folder) + (movedAside ? u" (moved aside)" : u"");
                EXPECT_EQ(hostBytes(D + name + u"inside"), "the user's file");
            }
            if (choice == Ignore) {
                for (const char* name : {"Vorn.uopt", "Vorn.uiset"}) {
                    struct stat st {};
                    EXPECT_NE(::lstat(at(name).c_str(), &st), 0) << name;
                }
                continue;
            }
            // The step's own files, whole.
            EXPECT_EQ(utf8(namedFile()), utf8(choice == Import ? settingsCopy : cmmFile.getText()));
            EXPECT_EQ(hostBytes(D + u"Vorn.uiset"), uisetBytes);
            if (choice == Import) {
                EXPECT_EQ(hostBytes(D + u"Settings.cmm"), hostBytes(cmmFile));
                EXPECT_EQ(hostBytes(D + u"Tools.calib"), calibBytes);
            }
        }
}

// A local user can make a file of any size that takes no block of the disk: a sparse
// "Tools.calib" beside the CMM settings file, or "Vorn.uiset" beside the user options.
// One byte beyond the bound on what the take-over copies of them leaves the entry out
// with a warning that names the file, before a byte of it is copied; nothing of it, nor
// of the rest of the take-over, reaches the data directory. A file of the bound exactly
// is copied.
TEST_F(SettingsUpgrade, AFileBesideTheSettingsBeyondItsBoundIsLeftOut)
{
    constexpr std::uint64_t bound = maximumFileBesideSettings;
    const WindowsPath calib(u"C:\\Cmm\\Tools.calib");
    const struct {
        const char* name;
        WindowsPath file;
        std::uint64_t size;
        bool import;
        bool leftOut;
    } cases[] = {
        {"Tools.calib one byte beyond the bound", calib, bound + 1, true, true},
        {"Vorn.uiset one byte beyond the bound, import", earlier + u"Vorn.uiset", bound + 1, true, true},
        {"Vorn.uiset one byte beyond the bound, activate", earlier + u"Vorn.uiset", bound + 1, false, true},
        {"Tools.calib of the bound", calib, bound, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + FileSystem::toHostPath(getProductDataRoot() + u"1.5") + "'");
        fillDataDirectory();
        const auto before = testsupport::snapshotTree(FileSystem::toHostPath(D));
        const std::string original = hostBytes(c.file);
        ASSERT_EQ(::truncate(FileSystem::toHostPath(c.file).c_str(), static_cast<off_t>(c.size)), 0);

        const auto warning = upgrade(false, c.import, &later());
        if (c.leftOut) {
            EXPECT_TRUE(leftOutFor(warning, c.file.getText(), nullptr, &cat::MSG_FileTooLarge));
            EXPECT_EQ(testsupport::snapshotTree(FileSystem::toHostPath(D)), before);
        } else {
            EXPECT_FALSE(warning) << utf8(reportOf(*warning));
            EXPECT_EQ(std::filesystem::file_size(FileSystem::toHostPath(D + u"Tools.calib")), bound);
        }
        writeHostBytes(c.file, original);
    }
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
        // The upgrade, as it meets the broken data directory; true when it raised, none
        // when the data directory could not be broken so here.
        std::function<std::optional<bool>()> upgradeFails;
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
        {"a read-only file system", [] {},
         [&]() -> std::optional<bool> {
             const testsupport::ReadOnlyFileSystem readOnly(dataFolder);
             if (!readOnly.mounted())
                 return {};
             return testsupport::raisedBy([&] { upgrade(false, true, &later()); }).has_value();
         }},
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

        const std::optional<bool> failed = c.upgradeFails();
        if (!failed) {
            std::cout << "Not tried where this process may not mount: " << c.name << "\n";
            continue;
        }
        EXPECT_TRUE(*failed);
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
// bound as the scan. Beyond it the entry is left out with the bound's message as the
// reason, and nothing is written; an earlier installation's own user options in the
// data directory stay.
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

        const auto warning = upgrade(false, true, &later());
        if (!c.fails) {
            EXPECT_FALSE(warning) << utf8(reportOf(*warning));
            EXPECT_EQ(utf8(namedFile()), utf8((D + u"Settings.cmm").getText()));
            EXPECT_EQ(utf8(readUserOptions(D + u"Vorn.uopt")->getWString(u"0001:0001")), "kept as it was");
            continue;
        }
        EXPECT_TRUE(leftOutFor(warning, (earlier + u"Vorn.uopt").getText(), nullptr,
                               &kvr::util::cat::MSG_SettingsEntryTooLarge));
        if (!warning)
            continue;
        EXPECT_NE(utf8(warning->getCause()->getReason()).find(utf8((earlier + u"Vorn.uopt").getText())),
                  std::string::npos)
            << utf8(reportOf(*warning));
        EXPECT_EQ(FileSystem::exists(D + u"Vorn.uopt") ? hostBytes(D + u"Vorn.uopt") : "(none)", options);
        EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), names);
    }
}

// User options that name a CMM settings file under the name of a file that the step
// writes itself would have it overwrite that file, or name itself: the entry is left
// out, and nothing is written.
TEST_F(SettingsUpgrade, ASettingsFileNamedLikeTheStepsOwnFilesIsLeftOut)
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

        const auto warning = upgrade(false, c.import, &*entry);
        ASSERT_TRUE(
            leftOutFor(warning, normalizedText(c.settingsFile), nullptr, &cat::MSG_SettingsFileNamedLikeOwnFile));
        EXPECT_NE(utf8(warning->getCause()->getReason()).find(utf8((D + c.own).getText())), std::string::npos)
            << utf8(reportOf(*warning));
        EXPECT_EQ(hostBytes(entry->settingsFile), settingsBytes);
        if (c.import) {
            EXPECT_FALSE(FileSystem::exists(D + u"Vorn.uopt"));
            EXPECT_FALSE(FileSystem::exists(D + u"Vorn.uiset"));
        }
        run("rm -f '" + FileSystem::toHostPath(WindowsPath(c.settingsFile)) + "'");
    }
}

} // namespace
