#include "support/OsTestSupport.h"
#include "kvr/os/AccessRights.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/WindowsFileProperties.h"

#include "support/UsersAcl.h"

#include <grp.h>

namespace {

using kvr::os::AccessRights;
using kvr::os::WindowsPath;
namespace cat = kvr::os::cat;

using testsupport::usersEntry;

class AccessRightsGrant : public ostest::PrefixTest {
protected:
    void SetUp() override
    {
        if (!::getgrnam("users"))
            GTEST_SKIP() << "no group 'users' on this host";
    }
};

TEST_F(AccessRightsGrant, UsersMayWriteWhatIsCreatedInsideAfterwards)
{
    const WindowsPath common = kvr::os::FileSystem::getCommonAppDataDirectory() / WindowsPath(u"Vantrel");
    kvr::os::FileSystem::createPath(common);
    AccessRights::grantFullPermissionOnContentsToAllUsers(common);
    AccessRights::grantFullPermissionOnContentsToAllUsers(common);
    const std::string folder = prefix.host("ProgramData/Vantrel");
    EXPECT_EQ(usersEntry(folder).effective(), 7);
    EXPECT_EQ(usersEntry(folder).count, 1);
    EXPECT_EQ(usersEntry(folder, ACL_TYPE_DEFAULT).effective(), 7);
    EXPECT_EQ(usersEntry(folder, ACL_TYPE_DEFAULT).count, 1);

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
    EXPECT_EQ(usersEntry(settings).effective(), 6);

    // Applying properties that leave the file writable keeps the group's write right;
    // read-only takes it away and clearing read-only gives it back.
    const WindowsPath settingsPath = common / WindowsPath(u"Settings\\Settings.cmm");
    kvr::os::WindowsFileProperties properties;
    ASSERT_TRUE(properties.applyTo(settingsPath));
    EXPECT_EQ(usersEntry(settings).effective(), 6);
    properties.setReadOnly(true);
    ASSERT_TRUE(properties.applyTo(settingsPath));
    EXPECT_EQ(usersEntry(settings).effective() & 2, 0);
    properties.setReadOnly(false);
    ASSERT_TRUE(properties.applyTo(settingsPath));
    EXPECT_EQ(usersEntry(settings).effective(), 6);
}

TEST_F(AccessRightsGrant, FailureNamesThePathAndTheSystemError)
{
    testing::internal::CaptureStdout();
    const auto e = testsupport::raisedBy(
        [] { AccessRights::grantFullPermissionOnContentsToAllUsers(WindowsPath(u"C:\\ProgramData\\none")); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GetFileSecurity() failed. Error 3\n");
    ostest::expectException(e, {&cat::MSG_SetExtendedRightsFailed, u"Could not set extended rights for 'C:\\ProgramData\\none'.",
                                &cat::FNC_grantFullPermissionOnContentsToAllUsers, &cat::CLS_AccessRights,
                                u"The system cannot find the path specified.\r\n"});

    makeDirectory("d");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AccessRights::addAccessAllowedAce(u"C:\\d", u"S-1-5-99-1", 0, 0x80000000, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AddAccessAllowedAce() failed. Error 1332\n");
    EXPECT_EQ(usersEntry(prefix.host("d")).effective(), -1);
}

} // namespace
