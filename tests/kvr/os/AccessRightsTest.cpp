#include "OsTestSupport.h"
#include "kvr/os/AccessRights.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/WindowsFileProperties.h"

#include <acl/libacl.h>
#include <grp.h>
#include <sys/acl.h>

namespace {

using kvr::os::AccessRights;
using kvr::os::WindowsPath;
namespace cat = kvr::os::cat;

// The "users" entries of a host object's list, read with libacl: the entry's rights
// after the mask, -1 without an entry; `count` tells how many entries there are.
struct UsersEntry {
    int effective = -1;
    int count = 0;
};

int permissions(acl_entry_t entry)
{
    acl_permset_t set;
    acl_get_permset(entry, &set);
    return (acl_get_perm(set, ACL_READ) == 1 ? 4 : 0) | (acl_get_perm(set, ACL_WRITE) == 1 ? 2 : 0) |
           (acl_get_perm(set, ACL_EXECUTE) == 1 ? 1 : 0);
}

UsersEntry usersEntry(const std::string& path, acl_type_t type = ACL_TYPE_ACCESS)
{
    UsersEntry result;
    const group* users = ::getgrnam("users");
    acl_t acl = acl_get_file(path.c_str(), type);
    if (!acl)
        return result;
    int rights = -1;
    int mask = 7;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_get_tag_type(entry, &tag);
        if (tag == ACL_MASK)
            mask = permissions(entry);
        if (tag == ACL_GROUP) {
            auto* gid = static_cast<gid_t*>(acl_get_qualifier(entry));
            if (*gid == users->gr_gid) {
                rights = permissions(entry);
                ++result.count;
            }
            acl_free(gid);
        }
    }
    acl_free(acl);
    result.effective = rights < 0 ? -1 : (rights & mask);
    return result;
}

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
    EXPECT_EQ(usersEntry(folder).effective, 7);
    EXPECT_EQ(usersEntry(folder).count, 1);
    EXPECT_EQ(usersEntry(folder, ACL_TYPE_DEFAULT).effective, 7);
    EXPECT_EQ(usersEntry(folder, ACL_TYPE_DEFAULT).count, 1);

    kvr::os::FileSystem::createPath(common / WindowsPath(u"Settings\\Deeper"));
    kvr::os::OsFile file;
    file.open(common / WindowsPath(u"Settings\\Settings.cmm"), kvr::os::FileBase::ModeOverwrite);
    file.write("data", 4);
    file.close();
    for (const char* path : {"ProgramData/Vantrel/Settings", "ProgramData/Vantrel/Settings/Deeper"}) {
        EXPECT_EQ(usersEntry(prefix.host(path)).effective, 7) << path;
        EXPECT_EQ(usersEntry(prefix.host(path), ACL_TYPE_DEFAULT).effective, 7) << path;
    }
    const std::string settings = prefix.host("ProgramData/Vantrel/Settings/Settings.cmm");
    EXPECT_EQ(usersEntry(settings).effective, 6);

    // Applying properties that leave the file writable keeps the group's write right;
    // read-only takes it away and clearing read-only gives it back.
    const WindowsPath settingsPath = common / WindowsPath(u"Settings\\Settings.cmm");
    kvr::os::WindowsFileProperties properties;
    ASSERT_TRUE(properties.applyTo(settingsPath));
    EXPECT_EQ(usersEntry(settings).effective, 6);
    properties.setReadOnly(true);
    ASSERT_TRUE(properties.applyTo(settingsPath));
    EXPECT_EQ(usersEntry(settings).effective & 2, 0);
    properties.setReadOnly(false);
    ASSERT_TRUE(properties.applyTo(settingsPath));
    EXPECT_EQ(usersEntry(settings).effective, 6);
}

TEST_F(AccessRightsGrant, FailureNamesThePathAndTheSystemError)
{
    testing::internal::CaptureStdout();
    const auto e = ostest::thrown(
        [] { AccessRights::grantFullPermissionOnContentsToAllUsers(WindowsPath(u"C:\\ProgramData\\none")); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GetFileSecurity() failed. Error 3\n");
    ostest::expectException(e, {&cat::MSG_SetExtendedRightsFailed, u"Could not set extended rights for 'C:\\ProgramData\\none'.",
                                &cat::FNC_grantFullPermissionOnContentsToAllUsers, &cat::CLS_AccessRights,
                                u"The system cannot find the path specified.\r\n"});

    makeDirectory("d");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AccessRights::addAccessAllowedAce(u"C:\\d", u"S-1-5-99-1", 0, 0x80000000, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AddAccessAllowedAce() failed. Error 1332\n");
    EXPECT_EQ(usersEntry(prefix.host("d")).effective, -1);
}

} // namespace
