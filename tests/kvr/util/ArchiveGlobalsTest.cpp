/*
 * Checks the data folders, the byte conversion, the shared secrets and the permission constants of
 * kvr::util. The folder tests create a TempPrefix before they ask for the first path and keep it
 * alive to their end. Asking for a folder and creating it are separate steps: the query leaves the
 * disk untouched, and the caller creates the folder before granting rights on it.
 */
#include "host/Paths.h"
#include "kvr/os/AccessRights.h"
#include "kvr/os/FileSystem.h"
#include "kvr/util/ArchiveGlobals.h"
#include "support/TempPrefix.h"
#include "support/UsersAcl.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sys/acl.h>
#include <thread>

namespace kvr::util {
namespace {

using kvr::os::FileSystem;
using kvr::os::WindowsPath;

TEST(DataFoldersTest, CommonDataDirectoryNamesTheProductOrTheMaker)
{
    testsupport::TempPrefix prefix;
    const std::u16string common = FileSystem::getCommonAppDataDirectory().getText();
    const struct {
        const char* name;
        std::uint16_t moduleId;
        std::u16string folder;
    } cases[] = {
        {"product", 2, u"Vantrel"},
        {"null module", 0, u"Brenvik"},
        {"another module", 36, u"Brenvik"},
        {"unknown id", 0xFFFF, u"Brenvik"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowsPath folder = getCommonDataDirectory(c.moduleId);
        EXPECT_EQ(folder.getText(), common + u"\\" + c.folder);
        // Asking creates nothing.
        EXPECT_FALSE(FileSystem::exists(folder));
    }
}

TEST(DataFoldersTest, InstallerCreatesAndGrantsTheCommonDataDirectory)
{
    testsupport::TempPrefix prefix;
    const WindowsPath folder = getCommonDataDirectory(2);
    FileSystem::createPath(folder);
    kvr::os::AccessRights::grantFullPermissionOnContentsToAllUsers(folder);
    const std::string hostFolder = host::toHostPath(folder.getText());
    // A folder's default ACL is what files created in it later inherit, so that is the one read
    // here. The mask 6 is read (4) plus write (2); execute is left open.
    const testsupport::UsersEntry entry = testsupport::usersEntry(hostFolder, ACL_TYPE_DEFAULT);
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(entry.effective() & 6, 6);
    // The tool an administrator reads it with shows the same default entry.
    std::string listing;
    // With 2>&1 the tool's error messages land in listing and appear in the failure output. If
    // popen() fails, listing stays empty and the search below fails the test.
    if (std::FILE* tool = ::popen(("getfacl -p --omit-header '" + hostFolder + "' 2>&1").c_str(), "r")) {
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, tool)) > 0;)
            listing.append(buffer, n);
        EXPECT_EQ(::pclose(tool), 0) << listing;
    }
    EXPECT_NE(listing.find("default:group:users:rw"), std::string::npos) << listing;
}

TEST(DataFoldersTest, CommonDataDirectoryFromManyThreads)
{
    testsupport::TempPrefix prefix;
    const std::u16string expected = getCommonDataDirectory(1).getText();
    std::vector<std::thread> threads;
    std::vector<std::u16string> seen(8);
    // Each thread writes its own element of a vector sized beforehand, so no lock is needed. The
    // joins must come before the elements are read.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = getCommonDataDirectory(1).getText(); });
    for (auto& t : threads)
        t.join();
    for (const auto& s : seen)
        EXPECT_EQ(s, expected);
}

TEST(DataFoldersTest, DocumentsDirectoryIsTheUsersDocumentsFolder)
{
    testsupport::TempPrefix prefix;
    EXPECT_EQ(getDocumentsDirectory().getText(), u"C:\\users\\" + host::userName() + u"\\Documents");
}

TEST(ArchiveSettingsTest, AsciiBytesKeepTheLowSevenBits)
{
    // Each UTF-16 unit becomes one byte, ANDed with 0x7F: 0xE9 gives 0x69, 0x20AC gives 0x2C,
    // 0xFFFF gives 0x7F. Different texts can therefore yield the same bytes.
    const struct {
        const char* name;
        std::u16string text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", u"", {}},
        {"hex digits", u"5D0a", {0x35, 0x44, 0x30, 0x61}},
        {"Latin-1", u"\u00E9", {0x69}},
        {"beyond Latin-1", u"\u20AC\uFFFF", {0x2C, 0x7F}},
        {"nul kept", std::u16string(1, u'\0'), {0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toAsciiBytes(c.text), c.bytes);
    }
}

TEST(ArchiveSettingsTest, SecretsAreHexTextsOfThirtyTwoCharacters)
{
    // The bytes are character codes, '0' to '9' and 'A' to 'F', not decoded values; lower-case
    // digits would fail.
    for (const auto* bytes : {&archiveKeyMaterial(), &logFilePassword()}) {
        ASSERT_EQ(bytes->size(), 32u);
        for (std::uint8_t b : *bytes)
            EXPECT_TRUE((b >= '0' && b <= '9') || (b >= 'A' && b <= 'F')) << int(b);
    }
    EXPECT_NE(archiveKeyMaterial(), logFilePassword());
}

TEST(ArchiveSettingsTest, SharedConstants)
{
    EXPECT_EQ(manifestEntryPath().getText(), u"__manifest__.xml");
    EXPECT_EQ(makerFolderName().getText(), u"Brenvik");
    EXPECT_EQ(emptyProductVersion(), ProductVersion());
    std::set<std::uint64_t> keys;
    for (std::size_t i = 0; i < std::size(fileRecoveryPermissions); ++i) {
        const auto* p = fileRecoveryPermissions[i];
        EXPECT_EQ(p->getModuleId(), 36);
        EXPECT_EQ(p->getGroupId(), 1);
        // Numbers start at 1 and follow the array order, so a permission inserted in the middle
        // fails here unless those after it are renumbered.
        EXPECT_EQ(p->getNumber(), i + 1);
        keys.insert(p->getKey());
    }
    // A set drops duplicates, so equal sizes prove that no two permissions share a key.
    EXPECT_EQ(keys.size(), std::size(fileRecoveryPermissions));
    EXPECT_EQ(permission::RecoverFileTypeCmmView.getName(), u"RecoverFileTypeCmmView");
    EXPECT_EQ(permission::RecoverFileTypeCalibUse.getDescription(), u"Recover File Type Calib Use");
}

} // namespace
} // namespace kvr::util
