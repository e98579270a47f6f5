/*
 * Checks, against the host's own access control lists, what a grant to the group "users" does to a
 * directory below the common application data folder. The fixture's prefix directory stands for
 * drive C:, so a test acts through Windows paths and then inspects the same place through
 * prefix.host(). One test follows the grant into entries created later, one provokes failures, and
 * one puts a symbolic link where the directory belongs. Standard output is captured around the
 * failing calls because they print there as well as throwing or returning false.
 */
#include "support/OsTestSupport.h"
#include "kvr/os/AccessRights.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/WindowsFileProperties.h"

#include "support/UsersAcl.h"

#include <cstdio>
#include <grp.h>
#include <string>
#include <unistd.h>

namespace {

using kvr::os::AccessRights;
using kvr::os::WindowsPath;
namespace cat = kvr::os::cat;

using testsupport::usersEntry;

class AccessRightsGrant : public ostest::PrefixTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so a host without the group reports
        // skipped tests rather than failures.
        if (!::getgrnam("users"))
            GTEST_SKIP() << "no group 'users' on this host";
    }
};

TEST_F(AccessRightsGrant, UsersMayWriteWhatIsCreatedInsideAfterwards)
{
    const WindowsPath common = kvr::os::FileSystem::getCommonAppDataDirectory() / WindowsPath(u"Vantrel");
    kvr::os::FileSystem::createPath(common);
    AccessRights::grantFullPermissionOnContentsToAllUsers(common);
    // The grant is repeated on purpose: the counts of 1 below show that a second call leaves one
    // entry for the group in each list instead of adding another.
    AccessRights::grantFullPermissionOnContentsToAllUsers(common);
    const std::string folder = prefix.host("ProgramData/Vantrel");
    // 7 is read, write and execute together (4 + 2 + 1). The access list governs the folder
    // itself, while the default list is what new entries inside inherit, so both must carry the
    // grant.
    EXPECT_EQ(usersEntry(folder).effective(), 7);
    EXPECT_EQ(usersEntry(folder).count, 1);
    EXPECT_EQ(usersEntry(folder, ACL_TYPE_DEFAULT).effective(), 7);
    EXPECT_EQ(usersEntry(folder, ACL_TYPE_DEFAULT).count, 1);

    // These entries are created after the grant and get none of their own, so the rights found on
    // them were inherited. Settings must also hand on the default list, or Deeper would go
    // without.
    kvr::os::FileSystem::createPath(common / WindowsPath(u"Settings\\Deeper"));
    kvr::os::OsFile file;
    file.open(common / WindowsPath(u"Settings\\Settings.cmm"), kvr::os::FileBase::ModeOverwrite);
    file.write("data", 4);
    file.close();
    for (const char* path : {"ProgramData/Vantrel/Settings", "ProgramData/Vantrel/Settings/Deeper"}) {
        EXPECT_EQ(usersEntry(prefix.host(path)).effective(), 7) << path;
        EXPECT_EQ(usersEntry(prefix.host(path), ACL_TYPE_DEFAULT).effective(), 7) << path;
    }
    const std::string settings = prefix.host("ProgramData/Vantrel/Settings/Settings.cmm");
    // A new file is created without execute permission, which masks the inherited 7 down to 6,
    // read and write.
    EXPECT_EQ(usersEntry(settings).effective(), 6);

    // Applying properties that leave the file writable keeps the group's write right;
    // read-only takes it away and clearing read-only gives it back.
    const WindowsPath settingsPath = common / WindowsPath(u"Settings\\Settings.cmm");
    kvr::os::WindowsFileProperties properties;
    ASSERT_TRUE(properties.applyTo(settingsPath));
    EXPECT_EQ(usersEntry(settings).effective(), 6);
    properties.setReadOnly(true);
    ASSERT_TRUE(properties.applyTo(settingsPath));
    // Testing the write bit alone leaves the other rights open. A lost entry would fail here too:
    // effective() gives -1 for it, and -1 & 2 is 2.
    EXPECT_EQ(usersEntry(settings).effective() & 2, 0);
    properties.setReadOnly(false);
    ASSERT_TRUE(properties.applyTo(settingsPath));
    EXPECT_EQ(usersEntry(settings).effective(), 6);
}

TEST_F(AccessRightsGrant, FailureNamesThePathAndTheSystemError)
{
    testing::internal::CaptureStdout();
    // The directory was not created, so reading its security information fails first. Error 3 in
    // the printed line and the system text in the exception describe the same missing path.
    const auto e = testsupport::raisedBy(
        [] { AccessRights::grantFullPermissionOnContentsToAllUsers(WindowsPath(u"C:\\ProgramData\\none")); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GetFileSecurity() failed. Error 3\n");
    ostest::expectException(e, {&cat::MSG_SetExtendedRightsFailed, u"Could not set extended rights for 'C:\\ProgramData\\none'.",
                                &cat::FNC_grantFullPermissionOnContentsToAllUsers, &cat::CLS_AccessRights,
                                u"The system cannot find the path specified.\r\n"});

    makeDirectory("d");
    testing::internal::CaptureStdout();
    // Unlike the grant, this call reports failure by returning false. Error 1332 is the Windows
    // code for an account that could not be mapped.
    EXPECT_FALSE(AccessRights::addAccessAllowedAce(u"C:\\d", u"S-1-5-99-1", 0, 0x80000000, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AddAccessAllowedAce() failed. Error 1332\n");
    EXPECT_EQ(usersEntry(prefix.host("d")).effective(), -1);
}

TEST_F(AccessRightsGrant, ALinkInPlaceOfTheDirectoryIsRefusedAndItsTargetKeepsItsList)
{
    // Another user put a link where the common data directory is made.
    makeDirectory("outside");
    const std::string outside = prefix.host("outside");
    // Takes the whole list as getfacl prints it, so a change to an entry of some other user or
    // group would show as well.
    const auto acl = [&] {
        std::string text;
        FILE* pipe = ::popen(("getfacl -p '" + outside + "' 2>&1").c_str(), "r");
        char buffer[512];
        for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        if (pipe)
            ::pclose(pipe);
        return text;
    };
    const std::string before = acl();
    makeDirectory("ProgramData");
    ASSERT_EQ(::symlink(outside.c_str(), prefix.host("ProgramData/Vantrel").c_str()), 0);

    testing::internal::CaptureStdout();
    const auto e = testsupport::raisedBy(
        [] { AccessRights::grantFullPermissionOnContentsToAllUsers(WindowsPath(u"C:\\ProgramData\\Vantrel")); });
    testing::internal::GetCapturedStdout();
    ostest::expectException(e,
                            {&cat::MSG_ExtendedRightsOnLinkRefused,
                             u"'C:\\ProgramData\\Vantrel' is a symbolic link: extended rights are set on a real "
                             u"directory only.",
                             &cat::FNC_grantFullPermissionOnContentsToAllUsers, &cat::CLS_AccessRights,
                             u"The name of the file cannot be resolved by the system.\r\n'C:\\ProgramData\\Vantrel' "
                             u"is a symbolic link in a folder that every user may write to; it is not followed.\r\n"});
    EXPECT_EQ(acl(), before);
    // -1 means that the group has no entry. The default list is checked separately, since an entry
    // there would reach files created in the target later.
    EXPECT_EQ(usersEntry(outside).rights, -1);
    EXPECT_EQ(usersEntry(outside, ACL_TYPE_DEFAULT).rights, -1);
}

} // namespace
