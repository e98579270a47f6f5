/*
 * Checks how Windows access entries for the group users are carried out as POSIX access lists on
 * real files. A grant reads a path's descriptor, adds an entry and writes it back; the tests then
 * read the lists through libacl, one list for the object itself and a default list that new
 * children inherit. Further tests cover rights without a POSIX counterpart, failures, and links,
 * which must not be followed. The last one compares a judgement of what local users may do with
 * what the kernel really lets them do.
 */
#include "host/Error.h"
#include "host/Files.h"
#include "host/Security.h"
#include "support/LocalUsers.h"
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

// Works on the real group users of the host, so the tests are skipped where it does not exist.
class HostSecurity : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!::getgrnam("users"))
            GTEST_SKIP() << "no group 'users' on this host";
        // Starts without write access for anyone but the owner, so a write right seen later comes
        // from a grant.
        ASSERT_EQ(::mkdir(prefix.host("common").c_str(), 0755), 0);
    }

    // Adds one entry to the lists a path already has and writes them back. It stops at the first
    // failure, so the last error is that of the step that failed. The final false merges the entry
    // with an existing one, where true would replace it.
    bool grant(const char16_t* path, std::uint32_t flags, std::uint32_t mask)
    {
        auto descriptor = host::getFileSecurity(path);
        return descriptor && descriptor->addAllowedEntry(host::builtinUsersSid, flags, mask, false) &&
               host::setFileSecurity(path, *descriptor);
    }

    TempPrefix prefix;
    // Together these pass an entry on to both new files and new folders.
    const std::uint32_t inheritable = host::AceObjectInherit | host::AceContainerInherit;
    const std::uint32_t fullContents = host::AccessGenericRead | host::AccessGenericWrite | host::AccessWriteOwner |
                                       host::AccessWriteDac | host::AccessDelete;
};

TEST_F(HostSecurity, GrantedDirectoryPassesWriteAccessToNewFilesAndFolders)
{
    ASSERT_TRUE(grant(u"C:\\common", inheritable, fullContents));
    // Rights are what the entry itself says, effective rights what the list's mask leaves of them.
    // Here both read, write and search, 4 + 2 + 1, must get through.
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
    // A copy is a new file as well and must inherit from the folder, not keep to the source's
    // list.
    ASSERT_TRUE(host::copyFile(u"C:\\common\\data.xml", u"C:\\common\\copy.xml", true));

    // Compares read and write, 4 + 2, and leaves out execute, which new files are commonly made
    // without. The message shows entry and mask, since either could have taken a right away.
    for (const char* file : {"common/data.xml", "common/sub/n.txt", "common/copy.xml"}) {
        const auto rights = usersEntry(prefix.host(file), ACL_TYPE_ACCESS);
        EXPECT_EQ(rights.effective() & 6, 6) << file << " entry " << rights.rights << " mask " << rights.mask;
    }
    // The new folder needs both lists: the first for itself, the default one to pass the grant on
    // to n.txt.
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
    // Reading a folder includes searching it, so the rights are 4 + 1 = 5, and a repeated grant
    // leaves them at 5. The write grant then adds 2 and makes 7.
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
    // With true the entry is replaced, so 7 falls to 5. This changes the descriptor in memory
    // alone, as it is not written back.
    ASSERT_TRUE(descriptor->addAllowedEntry(host::builtinUsersSid, 0, host::AccessGenericRead, true));
    EXPECT_EQ(descriptor->groupRights("users", false, false), 5);
}

TEST_F(HostSecurity, InheritOnlyEntriesLeaveTheDirectoryItself)
{
    ASSERT_TRUE(grant(u"C:\\common", inheritable | host::AceInheritOnly, fullContents));
    // Here -1 means that the list has no entry for the group, which is not the same as an entry
    // with no rights.
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_ACCESS).rights, -1);
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_DEFAULT).rights, 7);

    // Without inheritance flags nothing reaches the default list.
    ASSERT_EQ(::mkdir(prefix.host("plain").c_str(), 0755), 0);
    // The opposite case: the entry applies to the folder itself, and new children get nothing from
    // it.
    ASSERT_TRUE(grant(u"C:\\plain", 0, host::AccessGenericRead));
    EXPECT_EQ(usersEntry(prefix.host("plain"), ACL_TYPE_ACCESS).rights, 5);
    EXPECT_EQ(usersEntry(prefix.host("plain"), ACL_TYPE_DEFAULT).rights, -1);
}

TEST_F(HostSecurity, RightsWithoutPosixMeaningAreNotGranted)
{
    // The same mask can mean different rights for a file and a folder, so the kind is part of the
    // case.
    struct Case {
        std::uint32_t mask;
        bool directory;
        unsigned rights;
    };
    // Generic read is 4 for a file but 5 for a folder, which must be searched to be of use.
    // Deleting counts as writing, 2, and the rights to change the owner or the list count as
    // nothing.
    for (const Case c : {Case{host::AccessGenericRead, false, 4}, Case{host::AccessGenericRead, true, 5},
                         Case{host::AccessGenericWrite, false, 2}, Case{host::AccessDelete, false, 2},
                         Case{host::AccessWriteDac | host::AccessWriteOwner, false, 0},
                         Case{host::AccessWriteDac | host::AccessWriteOwner, true, 0},
                         Case{host::AccessGenericAll, false, 7}, Case{host::AccessGenericExecute, false, 1},
                         Case{0xC00D0000, false, 6}, Case{0xC00D0000, true, 7}})
        EXPECT_EQ(host::posixRights(c.mask, c.directory), c.rights) << std::hex << c.mask << " " << c.directory;

    // The grant succeeds but adds no entry. An entry with no rights would be worse than none,
    // because it would shut the group's members out of what others may do.
    ASSERT_TRUE(grant(u"C:\\common", 0, host::AccessWriteDac | host::AccessWriteOwner));
    EXPECT_EQ(usersEntry(prefix.host("common"), ACL_TYPE_ACCESS).rights, -1);
}

TEST_F(HostSecurity, FailuresSetTheLastError)
{
    // A missing file gives a null descriptor, with the reason in the last error.
    EXPECT_EQ(host::getFileSecurity(u"C:\\missing"), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);
    auto descriptor = host::getFileSecurity(u"C:\\common");
    ASSERT_TRUE(descriptor);
    // This identifier belongs to no group of the host, so there is nobody to grant to.
    EXPECT_FALSE(descriptor->addAllowedEntry(u"S-1-5-99-1", 0, host::AccessGenericRead, false));
    EXPECT_EQ(host::getLastError(), host::ErrorNoneMapped);
    // The last number of such an identifier is taken as a group id: 0 is root, and a part that is
    // no number yields an empty name.
    EXPECT_EQ(host::groupOfSid(u"S-1-22-2-0"), "root");
    EXPECT_EQ(host::groupOfSid(u"S-1-22-2-x"), "");
    // The descriptor is a good one here, so the failure comes from the missing target.
    EXPECT_FALSE(host::setFileSecurity(u"C:\\missing", *descriptor));
}

// Everything of the access lists that a grant could change.
std::string aclText(const std::string& path)
{
    // Puts both lists and the mode into one string, so that a single comparison before and after
    // shows a change in any of them.
    std::string text;
    for (const acl_type_t type : {ACL_TYPE_ACCESS, ACL_TYPE_DEFAULT}) {
        acl_t acl = ::acl_get_file(path.c_str(), type);
        if (!acl) {
            text += "(no list)|"; // a file has no default list
            continue;
        }
        // The text is allocated by the library and has to be released with acl_free, like the list
        // itself.
        char* part = ::acl_to_text(acl, nullptr);
        text += part ? part : "(none)";
        text += "|";
        ::acl_free(part);
        ::acl_free(acl);
    }
    // Starts at zero, so a failed stat gives a mode of 0 and not a random number.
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
    // A descriptor that already carries the grant, read from a real folder. It allows the write to
    // be tried on its own, without first reading through the link.
    auto realDirectory = host::getFileSecurity(u"C:\\common");
    ASSERT_TRUE(realDirectory);
    ASSERT_TRUE(realDirectory->addAllowedEntry(host::builtinUsersSid, inheritable, fullContents, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(::symlink(prefix.host(c.target).c_str(), prefix.host(c.link).c_str()), 0);
        // Taken before the attempts, because the target's lists depend on the host's defaults.
        const std::string before = aclText(prefix.host(c.target));

        EXPECT_EQ(host::getFileSecurity(c.windowsLink), nullptr);
        EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);
        // This already fails at reading the descriptor and so never reaches the write, which is
        // why the write is tried separately next.
        EXPECT_FALSE(grant(c.windowsLink, inheritable, fullContents));
        // Lists read from a real directory are not written through a link either.
        EXPECT_FALSE(host::setFileSecurity(c.windowsLink, *realDirectory));
        EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);

        EXPECT_EQ(aclText(prefix.host(c.target)), before);
        EXPECT_EQ(usersEntry(prefix.host(c.target)).rights, -1);
    }
}

// Whether every local user but root and the owner may read a file, or search a folder,
// judged from its mode and access list for each class of users they name, is what the
// kernel lets a user of each class do: each case is opened by a child process with only
// that user's rights (a folder's file, for a folder).
TEST_F(HostSecurity, WhatEveryLocalUserMayDoIsWhatTheKernelLetsEachOfThemDo)
{
    // Just root can give files to other owners and start a process as another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a process with another user's rights needs the tests to run as root";
    using testsupport::namedGroupId;
    using testsupport::namedUserId;
    using testsupport::owningGroupId;
    // Opening a file needs search rights on each folder above it. Without this a refusal could
    // come from one of these folders and not from the object under test.
    for (const std::string& folder : {prefix.root(), prefix.driveC(), prefix.host("common")})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string user = std::to_string(namedUserId);
    const std::string group = std::to_string(namedGroupId);
    // Looked up by name, because the group's number differs between hosts.
    const std::string users = std::to_string(::getgrnam("users")->gr_gid);
    constexpr uid_t owner = 61010;
    // Each case gives the owner, group and mode, and where needed a full access list, with the one
    // answer expected from judgement and kernel alike. For instance, a named user with r-- under a
    // mask of -w- keeps nothing, so the answer is no although others may read.
    const struct {
        const char* name;
        bool folder; // asked for search (x), a file for reading (r)
        mode_t mode;
        uid_t owner;
        gid_t group;     // the owning group
        std::string acl; // the whole access list; empty: the mode alone
        bool may;
    } cases[] = {
        {"a file others may read", false, 0644, 0, 0, "", true},
        {"a file others may not read", false, 0640, 0, 0, "", false},
        {"a file the owning group users may read, others not", false, 0640, 0, 100, "", false},
        {"root's own group without rights, others with", false, 0604, 0, 0, "", true},
        {"an owning group not root's without rights, others with", false, 0604, 0, owningGroupId, "", false},
        {"an owning group not root's with rights", false, 0644, 0, owningGroupId, "", true},
        {"a named user without rights", false, 0644, 0, 0, "u::rw-,u:" + user + ":---,g::r--,m::r--,o::r--", false},
        {"a named user whose rights the mask takes", false, 0644, 0, 0,
         "u::rw-,u:" + user + ":r--,g::r--,m::-w-,o::r--", false},
        {"a named group without rights", false, 0644, 0, 0, "u::rw-,g::r--,g:" + group + ":---,m::r--,o::r--", false},
        {"a named group with rights, others without", false, 0640, 0, 0,
         "u::rw-,g::r--,g:" + group + ":r--,m::r--,o::---", false},
        {"users named with rights, others with", false, 0644, 0, 0, "u::rw-,g::r--,g:" + users + ":r--,m::r--,o::r--",
         true},
        {"named entries without rights, masked to nothing: the mode decides", false, 0604, 0, 0,
         "u::rw-,u:" + user + ":---,g::---,g:" + group + ":---,m::---,o::r--", true},
        {"root named without rights", false, 0644, 0, 0, "u::rw-,u:0:---,g::r--,m::r--,o::r--", true},
        {"the owner named again without rights", false, 0644, owner, 0,
         "u::rw-,u:" + std::to_string(owner) + ":---,g::r--,m::r--,o::r--", true},
        {"the owner's file of its own alone", false, 0600, owner, 0, "", false},
        {"a user's own file others may read", false, 0644, owner, 100, "", true},
        {"a folder others may search", true, 0711, 0, 0, "", true},
        {"a folder of its owner alone", true, 0700, 0, 0, "", false},
        {"a folder its owning group users may search, others not", true, 0750, 0, 100, "", false},
        {"a folder an owning group not root's may not search", true, 0705, 0, owningGroupId, "", false},
        {"a folder a named user may not search", true, 0755, 0, 0, "u::rwx,u:" + user + ":---,g::r-x,m::r-x,o::r-x",
         false},
        {"a folder a named group may not search", true, 0755, 0, 0, "u::rwx,g::r-x,g:" + group + ":---,m::r-x,o::r-x",
         false},
    };
    // The index makes each object's name unique, so no case meets what an earlier one left behind.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = prefix.host("common/object" + std::to_string(i));
        // The path whose opening is tried: the file itself, or for a folder a file inside it.
        std::string opened = path;
        if (c.folder) {
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            opened = path + "/file";
            // The inner file has a mode that lets others read it, so whether it opens depends on
            // the search right of the folder.
            ASSERT_EQ(::close(::open(opened.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
        } else {
            ASSERT_EQ(::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
        }
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        // The list is set after the mode, because chmod on an object with a list would change its
        // mask. In turn the list rewrites the mode's group bits: 0644 with a mask of -w- becomes
        // 0624.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (!c.acl.empty()) {
            acl_t acl = ::acl_from_text(c.acl.c_str());
            ASSERT_TRUE(acl) << c.acl;
            ASSERT_EQ(::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl), 0) << c.acl;
            ::acl_free(acl);
        }
        // Such a descriptor just refers to the object and needs no right to read it, which suits a
        // question about rights.
        const int descriptor = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        // Asks for search, 1, on a folder and for reading, 4, on a file.
        EXPECT_EQ(host::everyUserMay(descriptor, c.folder ? 1 : 4), c.may);
        // Both answers are held against the same expectation, so a wrong table entry fails as
        // surely as a wrong judgement.
        EXPECT_EQ(testsupport::kernelLetsEveryUserRead(opened), c.may);
        ::close(descriptor);
    }
}

} // namespace
