// Paths that outside input names: a file that other users can write names a path, and
// any local user may have planted a link on the way to it, or at it. Such a path follows
// a link only where the administrator alone can have made it: the link and its folder
// belong to the installing user (root here) or to root, and no one else may write the
// folder. Everything else is refused naming the link, and the folders it leads to
// come out exactly as they went in. The administrator's own paths follow every link.

#include "host/Error.h"
#include "host/Files.h"
#include "host/Paths.h"
#include "host/Security.h"
#include "host/Text.h"
#include "support/FolderSnapshot.h"
#include "support/PrefixTest.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t users = 100;

class HostLinkPolicy : public testsupport::PrefixTest {
protected:
    static int run(const std::string& command) { return std::system(command.c_str()); }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the links of another user need the tests to run as root";
        // Root's own files, which no other user may read, and a user's folder.
        for (const char* folder : {"secret", "cmm", "home", "home/u", "home/u/own"})
            makeDirectory(folder);
        ASSERT_EQ(::chmod(prefix.host("secret").c_str(), 0700), 0);
        write("secret/file.cmm", "root's bytes", 0600);
        write("cmm/file.cmm", "root's bytes", 0600);
        write("home/u/own/file.cmm", "the user's bytes");
        for (const char* owned : {"home/u", "home/u/own", "home/u/own/file.cmm"})
            ASSERT_EQ(::lchown(prefix.host(owned).c_str(), nobody, users), 0) << owned;
    }

    // A link at `relative`, to the host path of `target` below drive_c, belonging to
    // `owner`.
    void link(const std::string& relative, const std::string& target, uid_t owner = 0)
    {
        ASSERT_EQ(::symlink(prefix.host(target).c_str(), prefix.host(relative).c_str()), 0) << relative;
        ASSERT_EQ(::lchown(prefix.host(relative).c_str(), owner, owner == 0 ? 0 : users), 0) << relative;
    }

    // A folder of root's whose rights are `mode`, or belonging to `owner`.
    void folder(const std::string& relative, mode_t mode, uid_t owner = 0)
    {
        makeDirectory(relative);
        ASSERT_EQ(::chown(prefix.host(relative).c_str(), owner, owner == 0 ? 0 : users), 0);
        ASSERT_EQ(::chmod(prefix.host(relative).c_str(), mode), 0);
    }

    // The bytes read through a handle of openFileForReading, or "refused" with the
    // last error's text.
    static std::string readAll(host::FileHandle file)
    {
        if (file == host::InvalidFileHandle)
            return "refused";
        std::string bytes(64, '\0');
        std::uint32_t got = 0;
        EXPECT_TRUE(host::readFile(file, bytes.data(), 64, got));
        EXPECT_TRUE(host::closeHandle(file));
        return bytes.substr(0, got);
    }
};

TEST_F(HostLinkPolicy, OutsideInputFollowsOnlyTheAdministratorsLinks)
{
    const struct {
        const char* name;
        std::function<void()> plant;
        const char16_t* path;
        const char16_t* refusedLink; // null: followed
    } cases[] = {
        {"no link", [] {}, u"C:\\home\\u\\own\\file.cmm", nullptr},
        {"root's link on the way, in root's folder",
         [this] {
             folder("admin", 0755);
             link("admin/to", "cmm");
         },
         u"C:\\admin\\to\\file.cmm", nullptr},
        {"root's link at the file, in root's folder, relative",
         [this] {
             folder("admin", 0755);
             ASSERT_EQ(::symlink("../cmm/file.cmm", prefix.host("admin/file.cmm").c_str()), 0);
         },
         u"C:\\admin\\file.cmm", nullptr},
        {"root's links one behind the other",
         [this] {
             folder("admin", 0755);
             link("admin/first", "admin/second");
             link("admin/second", "cmm");
         },
         u"C:\\admin\\FIRST\\file.cmm", nullptr},
        {"the user's link on the way", [this] { link("home/u/d", "secret", nobody); }, u"C:\\home\\u\\d\\file.cmm",
         u"C:\\home\\u\\d"},
        {"the user's link at the file", [this] { link("home/u/own/d.cmm", "secret/file.cmm", nobody); },
         u"C:\\home\\u\\own\\d.cmm", u"C:\\home\\u\\own\\d.cmm"},
        {"the user's link in root's folder",
         [this] {
             folder("admin", 0755);
             link("admin/d", "secret", nobody);
         },
         u"C:\\admin\\d\\file.cmm", u"C:\\admin\\d"},
        {"root's link in the user's folder", [this] { link("home/u/d", "secret"); }, u"C:\\home\\u\\d\\file.cmm",
         u"C:\\home\\u\\d"},
        {"root's link in a folder the group may write",
         [this] {
             folder("group", 0775);
             ASSERT_EQ(::chown(prefix.host("group").c_str(), 0, users), 0);
             link("group/d", "secret");
         },
         u"C:\\group\\d\\file.cmm", u"C:\\group\\d"},
        {"root's link in a folder everyone may write, sticky as /tmp",
         [this] {
             folder("tmp", 01777);
             link("tmp/d", "secret");
         },
         u"C:\\tmp\\d\\file.cmm", u"C:\\tmp\\d"},
        {"root's link in a folder whose access list lets the Users group write",
         [this] {
             folder("listed", 0755);
             ASSERT_EQ(run("setfacl -m g:users:rwx '" + prefix.host("listed") + "'"), 0);
             link("listed/d", "secret");
         },
         u"C:\\listed\\d\\file.cmm", u"C:\\listed\\d"},
        {"root's link leading to the user's link",
         [this] {
             folder("admin", 0755);
             link("admin/to", "home/u");
             link("home/u/d", "secret", nobody);
         },
         u"C:\\admin\\to\\d\\file.cmm", u"C:\\home\\u\\d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + prefix.host("admin") + "' '" + prefix.host("group") + "' '" + prefix.host("tmp") + "' '" +
            prefix.host("listed") + "' '" + prefix.host("home/u/d") + "' '" + prefix.host("home/u/own/d.cmm") + "'");
        c.plant();
        const auto before = testsupport::snapshotTree(prefix.host("secret"));

        std::shared_ptr<const host::OpenFolder> held;
        const std::string read = readAll(host::openFileForReading(c.path, host::LinkPolicy::TrustedOnly, &held));
        if (!c.refusedLink) {
            EXPECT_NE(read, "refused") << host::toUtf8(host::lastErrorText());
            EXPECT_TRUE(held);
        } else {
            EXPECT_EQ(read, "refused");
            EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);
            EXPECT_NE(host::lastErrorText().find(u"'" + std::u16string(c.refusedLink) + u"' is a symbolic link"),
                      std::u16string::npos)
                << host::toUtf8(host::lastErrorText());
            EXPECT_FALSE(held);
        }
        // The administrator's own paths go through every link.
        EXPECT_NE(readAll(host::openFileForReading(c.path, host::LinkPolicy::Follow)), "refused")
            << host::toUtf8(host::lastErrorText());
        EXPECT_EQ(testsupport::snapshotTree(prefix.host("secret")), before);
    }
}

// A file beside one opened for outside input is opened from the same open folder,
// whatever becomes of the folder's name, and only as a regular file of its own.
TEST_F(HostLinkPolicy, AFileBesideIsOpenedFromTheSameFolderAndOnlyAsARegularFile)
{
    write("home/u/own/Tools.calib", "the user's calibration");
    std::shared_ptr<const host::OpenFolder> held;
    const host::FileHandle file =
        host::openFileForReading(u"C:\\home\\u\\own\\file.cmm", host::LinkPolicy::TrustedOnly, &held);
    ASSERT_NE(file, host::InvalidFileHandle) << host::toUtf8(host::lastErrorText());
    ASSERT_TRUE(host::closeHandle(file));
    ASSERT_TRUE(held);

    // The user moves the folder away and puts a link to root's in its place.
    ASSERT_EQ(::rename(prefix.host("home/u/own").c_str(), prefix.host("home/u/moved").c_str()), 0);
    link("home/u/own", "secret", nobody);
    write("secret/Tools.calib", "root's calibration", 0600);
    EXPECT_EQ(readAll(host::openFileInFolder(*held, u"tools.CALIB")), "the user's calibration");

    const struct {
        const char* name;
        std::function<void()> plant;
        std::uint32_t error;
    } refused[] = {
        {"a link to root's file", [&] { link("home/u/moved/Tools.calib", "secret/Tools.calib", nobody); },
         host::ErrorCantResolveFilename},
        {"root's own link", [&] { link("home/u/moved/Tools.calib", "secret/Tools.calib"); },
         host::ErrorCantResolveFilename},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(prefix.host("home/u/moved/Tools.calib").c_str(), 0666), 0); },
         host::ErrorAccessDenied},
        {"a folder", [&] { makeDirectory("home/u/moved/Tools.calib"); }, host::ErrorAccessDenied},
        {"nothing", [] {}, host::ErrorFileNotFound},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + prefix.host("home/u/moved/Tools.calib") + "'");
        c.plant();
        EXPECT_EQ(readAll(host::openFileInFolder(*held, u"Tools.calib")), "refused");
        EXPECT_EQ(host::getLastError(), c.error);
        if (c.error == host::ErrorCantResolveFilename) {
            EXPECT_NE(host::lastErrorText().find(u"'C:\\home\\u\\moved\\Tools.calib' is a symbolic link"),
                      std::u16string::npos)
                << host::toUtf8(host::lastErrorText());
        }
    }
}

// A file is judged for every local user by the way to it from the host's root, as the
// folders lie, whatever the path's drive or spelling and whatever links led there: each
// folder on that way searchable, and the file readable. The folders on the way to where
// it would be copied (here the prefix's own folder, drive_c and "data", as far as that
// way exists) are left out: whoever may not pass them cannot read the copy either. What
// not every local user may pass or read is named where it lies.
TEST_F(HostLinkPolicy, AFileIsJudgedForEveryUserByTheWayToItFromTheHostsRoot)
{
    folder("open", 0755);
    write("open/file.cmm", "root's open bytes");
    std::u16string root = u"Z:" + host::fromUtf8(prefix.root());
    std::replace(root.begin(), root.end(), u'/', u'\\');
    folder("admin", 0755);
    link("admin/to", "open");
    link("admin/closed", "secret");
    folder("closed", 0700);
    link("closed/to", "open");
    folder("searchable", 0711);
    write("searchable/file.cmm", "root's bytes beyond a folder others may only search");
    // The drive D: in a folder of root's alone, beside drive_c.
    ASSERT_EQ(::mkdir((prefix.root() + "/private").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((prefix.root() + "/private/data").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((prefix.root() + "/dosdevices").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((prefix.root() + "/private/data").c_str(), (prefix.root() + "/dosdevices/d:").c_str()), 0);
    write("../private/data/file.cmm", "root's bytes on D:");
    // Where the file would be copied to: below a folder of root's alone, not made yet.
    const std::u16string destination = u"C:\\data\\1.5\\1.5.0";
    folder("data", 0700);
    write("data/file.cmm", "root's open bytes on the way to the copy");
    const struct {
        const char* name;
        mode_t prefixMode; // of the prefix's own folder
        std::u16string path;
        host::ClosedToSomeUsers::What what;
        std::u16string named; // what the judgement names
    } cases[] = {
        {"the user's own file", 0755, u"C:\\home\\u\\own\\file.cmm", host::ClosedToSomeUsers::Nothing, u""},
        {"root's open file", 0755, u"C:\\open\\file.cmm", host::ClosedToSomeUsers::Nothing, u""},
        {"root's open file, the prefix in a folder of root's alone", 0700, u"C:\\open\\file.cmm",
         host::ClosedToSomeUsers::Nothing, u""},
        {"the same file through Z:", 0700, root + u"\\drive_c\\open\\file.cmm", host::ClosedToSomeUsers::Nothing, u""},
        {"root's link whose target passes that folder", 0700, u"C:\\admin\\to\\file.cmm",
         host::ClosedToSomeUsers::Nothing, u""},
        {"root's link in a folder of root's alone, to an open folder", 0755, u"C:\\closed\\to\\file.cmm",
         host::ClosedToSomeUsers::Nothing, u""},
        {"in a folder of root's alone on the way to the copy", 0755, u"C:\\data\\file.cmm",
         host::ClosedToSomeUsers::Nothing, u""},
        {"beyond a folder that others may only search", 0755, u"C:\\searchable\\file.cmm",
         host::ClosedToSomeUsers::Nothing, u""},
        {"in a folder of root's alone", 0755, u"C:\\secret\\file.cmm", host::ClosedToSomeUsers::Folder, u"C:\\secret"},
        {"root's link to a folder of root's alone", 0755, u"C:\\admin\\closed\\file.cmm",
         host::ClosedToSomeUsers::Folder, u"C:\\secret"},
        {"a file of root's alone in an open folder", 0755, u"C:\\cmm\\file.cmm", host::ClosedToSomeUsers::File,
         u"C:\\cmm\\file.cmm"},
        {"on a drive in a folder of root's alone", 0755, u"D:\\file.cmm", host::ClosedToSomeUsers::Folder,
         root + u"\\private"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(prefix.root().c_str(), c.prefixMode), 0);
        std::shared_ptr<const host::OpenFolder> held;
        const host::FileHandle file = host::openFileForReading(c.path, host::LinkPolicy::TrustedOnly, &held);
        ASSERT_NE(file, host::InvalidFileHandle) << host::toUtf8(host::lastErrorText());
        ASSERT_TRUE(held);
        const host::ClosedToSomeUsers closed = host::judgeForEveryUser(*held, file, destination);
        EXPECT_EQ(closed.what, c.what);
        EXPECT_EQ(host::toUtf8(closed.path), host::toUtf8(c.named));
        EXPECT_TRUE(host::closeHandle(file));
    }
}

} // namespace
