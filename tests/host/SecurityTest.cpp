#include "host/Error.h"
#include "host/Files.h"
#include "host/Security.h"
#include "support/TempPrefix.h"
#include "support/UsersAcl.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::TempPrefix;

using testsupport::usersEntry;

class HostSecurity : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!::getgrnam("users"))
            GTEST_SKIP() << "no group 'users' on this host";
        ASSERT_EQ(::mkdir(prefix.host("common").c_str(), 0755), 0);
    }

    bool grant(const char16_t* path, std::uint32_t flags, std::uint32_t mask)
    {
        auto descriptor = host::getFileSecurity(path);
        return descriptor && descriptor->addAllowedEntry(host::builtinUsersSid, flags, mask, false) &&
               host::setFileSecurity(path, *descriptor);
    }

    TempPrefix prefix;
    const std::uint32_t inheritable = host::AceObjectInherit | host::AceContainerInherit;
    const std::uint32_t fullContents = host::AccessGenericRead | host::AccessGenericWrite | host::AccessWriteOwner |
                                       host::AccessWriteDac | host::AccessDelete;
};

TEST_F(HostSecurity, GrantedDirectoryPassesWriteAccessToNewFilesAndFolders)
{
    ASSERT_TRUE(grant(u"C:\\common", inheritable, fullContents));
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_ACCESS).effective(), 7);
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_DEFAULT).rights, 7);

    // Made afterwards, through the host layer as the installer makes them.
    const host::FileHandle file = host::createFile(u"C:\\common\\data.xml", host::GenericWrite, host::CreateNew);
    ASSERT_NE(file, host::InvalidFileHandle);
    EXPECT_TRUE(host::closeHandle(file));
    ASSERT_TRUE(host::createDirectory(u"C:\\common\\sub"));
    const host::FileHandle nested = host::createFile(u"C:\\common\\sub\\n.txt", host::GenericWrite, host::CreateNew);
    ASSERT_NE(nested, host::InvalidFileHandle);
    EXPECT_TRUE(host::closeHandle(nested));
    ASSERT_TRUE(host::copyFile(u"C:\\common\\data.xml", u"C:\\common\\copy.xml", true));

    for (const char* file : {"common/data.xml", "common/sub/n.txt", "common/copy.xml"}) {
        const auto rights = usersEntry(prefix.host(file), ACL_TYPE_ACCESS);
        EXPECT_EQ(rights.effective() & 6, 6) << file << " entry " << rights.rights << " mask " << rights.mask;
    }
    EXPECT_EQ(usersEntry(prefix.host("common/sub"), ACL_TYPE_ACCESS).effective(), 7);
    EXPECT_EQ(usersEntry(prefix.host("common/sub"), ACL_TYPE_DEFAULT).rights, 7);

    // Attribute changes that keep a file writable keep the group's write right; a
    // read-only file grants no write, and clearing read-only gives it back.
    ASSERT_TRUE(host::setFileAttributes(u"C:\\common\\data.xml", host::FileAttributeNormal));
    EXPECT_EQ(usersEntry(prefix.host("common/data.xml"), ACL_TYPE_ACCESS).effective() & 2, 2);
    ASSERT_TRUE(host::setFileAttributes(u"C:\\common\\data.xml", host::FileAttributeReadOnly));
    EXPECT_EQ(usersEntry(prefix.host("common/data.xml"), ACL_TYPE_ACCESS).effective() & 2, 0);
    ASSERT_TRUE(host::setFileAttributes(u"C:\\common\\data.xml", host::FileAttributeNormal));
    EXPECT_EQ(usersEntry(prefix.host("common/data.xml"), ACL_TYPE_ACCESS).effective() & 2, 2);
}

TEST_F(HostSecurity, GrantingTwiceAddsNothingTwice)
{
    ASSERT_TRUE(grant(u"C:\\common", inheritable, host::AccessGenericRead));
    ASSERT_TRUE(grant(u"C:\\common", inheritable, host::AccessGenericRead));
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_ACCESS).rights, 5);
    // A further grant merges into the one entry.
    ASSERT_TRUE(grant(u"C:\\common", inheritable, host::AccessGenericWrite));
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_ACCESS).rights, 7);
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_DEFAULT).rights, 7);

    auto descriptor = host::getFileSecurity(u"C:\\common");
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->groupRights("users", false, false), 7);
    ASSERT_TRUE(descriptor->addAllowedEntry(host::builtinUsersSid, 0, host::AccessGenericRead, true));
    EXPECT_EQ(descriptor->groupRights("users", false, false), 5);
}

TEST_F(HostSecurity, InheritOnlyEntriesLeaveTheDirectoryItself)
{
    ASSERT_TRUE(grant(u"C:\\common", inheritable | host::AceInheritOnly, fullContents));
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_ACCESS).rights, -1);
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_DEFAULT).rights, 7);

    // Without inheritance flags nothing reaches the default list.
    ASSERT_EQ(::mkdir(prefix.host("plain").c_str(), 0755), 0);
    ASSERT_TRUE(grant(u"C:\\plain", 0, host::AccessGenericRead));
    EXPECT_EQ(usersEntry(prefix.host("plain"), ACL_TYPE_ACCESS).rights, 5);
    EXPECT_EQ(usersEntry(prefix.host("plain"), ACL_TYPE_DEFAULT).rights, -1);
}

TEST_F(HostSecurity, RightsWithoutPosixMeaningAreNotGranted)
{
    struct Case {
        std::uint32_t mask;
        bool directory;
        unsigned rights;
    };
    for (const Case c : {Case{host::AccessGenericRead, false, 4}, Case{host::AccessGenericRead, true, 5},
                         Case{host::AccessGenericWrite, false, 2}, Case{host::AccessDelete, false, 2},
                         Case{host::AccessWriteDac | host::AccessWriteOwner, false, 0},
                         Case{host::AccessWriteDac | host::AccessWriteOwner, true, 0},
                         Case{host::AccessGenericAll, false, 7}, Case{host::AccessGenericExecute, false, 1},
                         Case{0xC00D0000, false, 6}, Case{0xC00D0000, true, 7}})
        EXPECT_EQ(host::posixRights(c.mask, c.directory), c.rights) << std::hex << c.mask << " " << c.directory;

    ASSERT_TRUE(grant(u"C:\\common", 0, host::AccessWriteDac | host::AccessWriteOwner));
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_ACCESS).rights, -1);
}

TEST_F(HostSecurity, FailuresSetTheLastError)
{
    EXPECT_EQ(host::getFileSecurity(u"C:\\missing"), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);
    auto descriptor = host::getFileSecurity(u"C:\\common");
    ASSERT_TRUE(descriptor);
    EXPECT_FALSE(descriptor->addAllowedEntry(u"S-1-5-99-1", 0, host::AccessGenericRead, false));
    EXPECT_EQ(host::getLastError(), host::ErrorNoneMapped);
    EXPECT_EQ(host::groupOfSid(u"S-1-22-2-0"), "root");
    EXPECT_EQ(host::groupOfSid(u"S-1-22-2-x"), "");
    EXPECT_FALSE(host::setFileSecurity(u"C:\\missing", *descriptor));
}

// Everything of the access lists that a grant could change.
std::string aclText(const std::string& path)
{
    std::string text;
    for (const acl_type_t type : {ACL_TYPE_ACCESS, ACL_TYPE_DEFAULT}) {
        acl_t acl = ::acl_get_file(path.c_str(), type);
        if (!acl) {
            text += "(no list)|"; // a file has no default list
            continue;
        }
        char* part = ::acl_to_text(acl, nullptr);
        text += part ? part : "(none)";
        text += "|";
        ::acl_free(part);
        ::acl_free(acl);
    }
    struct stat status {};
    ::stat(path.c_str(), &status);
    return text + std::to_string(status.st_mode);
}

TEST_F(HostSecurity, ALinkInTheLastComponentIsNeverFollowed)
{
    // What a link points to, a folder or a file outside, keeps its lists; reading and
    // writing through the link fail as a link that is not resolved.
    ASSERT_EQ(::mkdir(prefix.host("outside").c_str(), 0755), 0);
    ASSERT_EQ(::close(::open(prefix.host("outside.txt").c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    const struct {
        const char* target;
        const char* link;
        const char16_t* windowsLink;
    } cases[] = {
        {"outside", "common/folder", u"C:\\common\\folder"},
        {"outside.txt", "common/file", u"C:\\common\\file"},
    };
    auto realDirectory = host::getFileSecurity(u"C:\\common");
    ASSERT_TRUE(realDirectory);
    ASSERT_TRUE(realDirectory->addAllowedEntry(host::builtinUsersSid, inheritable, fullContents, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(::symlink(prefix.host(c.target).c_str(), prefix.host(c.link).c_str()), 0);
        const std::string before = aclText(prefix.host(c.target));

        EXPECT_EQ(host::getFileSecurity(c.windowsLink), nullptr);
        EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);
        EXPECT_FALSE(grant(c.windowsLink, inheritable, fullContents));
        // Lists read from a real directory are not written through a link either.
        EXPECT_FALSE(host::setFileSecurity(c.windowsLink, *realDirectory));
        EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);

        EXPECT_EQ(aclText(prefix.host(c.target)), before);
        EXPECT_EQ(usersEntry(prefix.host(c.target)).rights, -1);
    }
}

// What a member of the Users group may do with an object, judged from its mode and
// access list for a user who owns nothing and is named nowhere, is what the kernel lets
// such a user do: each case is tried by a child process with those rights.
TEST_F(HostSecurity, WhatTheMembersOfUsersMayDoIsWhatTheKernelLetsThemDo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a process with another user's rights needs the tests to run as root";
    // A user and group of no one's, in the group "users" alone.
    constexpr uid_t stranger = 61234;
    constexpr gid_t otherGroup = 61235;
    const gid_t users = ::getgrnam("users")->gr_gid;
    for (const std::string& folder : {prefix.root(), prefix.driveC(), prefix.host("common")})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const auto kernelLets = [&](const std::string& path, int mode) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(1, &users) != 0 || ::setgid(stranger) != 0 || ::setuid(stranger) != 0)
                ::_exit(2);
            ::_exit(::access(path.c_str(), mode) == 0 ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const std::string usersEntryText = "g:" + std::to_string(users);
    const struct {
        const char* name;
        bool folder; // asked for search (x), a file for reading (r)
        mode_t mode;
        bool ownedByUsers; // the owning group is "users", else root's
        std::string acl;   // the whole access list; empty: the mode alone
        bool may;
    } cases[] = {
        {"a file others may read", false, 0644, false, "", true},
        {"a file only its group may read", false, 0640, false, "", false},
        {"a file the owning group users may read", false, 0640, true, "", true},
        {"the owning group users without rights, others with", false, 0604, true, "", false},
        {"an entry that lets users read", false, 0600, false, "u::rw-,g::---," + usersEntryText + ":r--,m::r--,o::---",
         true},
        {"an entry that lets users read, masked", false, 0600, false,
         "u::rw-,g::---," + usersEntryText + ":r--,m::---,o::---", false},
        {"an entry for users without rights, others with", false, 0644, false,
         "u::rw-,g::r--," + usersEntryText + ":---,m::r--,o::r--", false},
        {"the same, masked to nothing: the mode decides", false, 0604, false,
         "u::rw-,g::---," + usersEntryText + ":---,m::---,o::r--", true},
        {"the owning group users masked", false, 0640, true, "u::rw-,g::r--,m::---,o::---", false},
        {"an entry for another group, others without", false, 0600, false,
         "u::rw-,g::---,g:" + std::to_string(otherGroup) + ":r--,m::r--,o::---", false},
        {"an entry for another group, others with", false, 0604, false,
         "u::rw-,g::---,g:" + std::to_string(otherGroup) + ":r--,m::r--,o::r--", true},
        {"an entry for a named user alone", false, 0600, false, "u::rw-,u:65534:r--,g::---,m::r--,o::---", false},
        {"a folder others may search", true, 0711, false, "", true},
        {"a folder of its owner alone", true, 0700, false, "", false},
        {"a folder the owning group users may search", true, 0750, true, "", true},
        {"the owning group users without rights, others with search", true, 0701, true, "", false},
        {"a folder with an entry that lets users search", true, 0700, false,
         "u::rwx,g::---," + usersEntryText + ":--x,m::--x,o::---", true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = prefix.host("common/object" + std::to_string(i));
        if (c.folder)
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        else
            ASSERT_EQ(::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
        ASSERT_EQ(::chown(path.c_str(), 0, c.ownedByUsers ? users : 0), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (!c.acl.empty()) {
            acl_t acl = ::acl_from_text(c.acl.c_str());
            ASSERT_TRUE(acl) << c.acl;
            ASSERT_EQ(::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl), 0) << c.acl;
            ::acl_free(acl);
        }
        const int rights = c.folder ? 1 : 4;
        const int descriptor = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(host::usersMay(descriptor, rights), c.may);
        EXPECT_EQ(kernelLets(path, c.folder ? X_OK : R_OK), c.may);
        ::close(descriptor);
    }
}

} // namespace
