/*
 * Runs the host layer's path functions against real folders, files and links made in a temporary
 * prefix, where drive_c stands for C: and the host's root for Z:. Text rules come first (full
 * names, drive letters, the way back from host paths), then look-ups that match names ignoring
 * case, then special folders. Many tests change a folder with plain system calls between two
 * look-ups, so a listing kept from the first would give a wrong answer unless the change is
 * noticed. Several tests build each step on the state left by the one before, so their order
 * matters. Expected host paths are spelled through prefix.host, because the prefix's own place
 * varies.
 */
#include "host/Error.h"
#include "host/Files.h"
#include "host/FolderNames.h"
#include "host/Paths.h"
#include "host/Text.h"
#include "support/KeptNamesBound.h"
#include "support/PrefixTest.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Adds to the prefix fixture just a short way to make files whose content does not matter.
class HostPaths : public testsupport::PrefixTest {
protected:
    // The parent folder has to exist already, so tests call makeDirectory first.
    void touch(const std::string& relative) { write(relative, ""); }
};

// The names need not exist for this. In c:/a//b/./ the letter is raised, slashes are turned, the
// doubled one collapses and the dot goes, but the closing separator stays, giving C:\a\b\. A dot
// at the very end, as in C:\a\., leaves no separator behind. Going up from the root stays at the
// root, so C:\..\.. is C:\.
TEST_F(HostPaths, FullPathNamesFollowTheWindowsRules)
{
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // The current directory is C:\ (the prefix's drive_c).
    for (const Case c : {Case{u"C:\\a\\b\\..\\c", u"C:\\a\\c"}, Case{u"c:/a//b/./", u"C:\\a\\b\\"},
                         Case{u"C:", u"C:\\"}, Case{u"C:x", u"C:\\x"}, Case{u"\\x", u"C:\\x"},
                         Case{u"x\\y", u"C:\\x\\y"}, Case{u"D:x", u"D:\\x"}, Case{u"C:\\..\\..", u"C:\\"},
                         Case{u"\\\\?\\C:\\a", u"C:\\a"}, Case{u"Z:\\tmp\\", u"Z:\\tmp\\"}, Case{u"C:\\a\\.", u"C:\\a"}}) {
        std::u16string full;
        // A refusal ends the test here, since the name compared next would mean nothing.
        ASSERT_TRUE(host::getFullPathName(c.in, full)) << host::toUtf8(c.in);
        EXPECT_EQ(full, c.out) << host::toUtf8(c.in);
    }

    makeDirectory("sub");
    // Moves the whole process into C:\sub, so names without a root now start there: both x and C:x
    // become C:\sub\x, and ..\y climbs to C:\y. D:x still starts at the root of D:, because the
    // current directory lies on another drive, and a lone backslash still means the root of C:.
    ASSERT_EQ(::chdir(prefix.host("sub").c_str()), 0);
    for (const Case c : {Case{u"x", u"C:\\sub\\x"}, Case{u"C:x", u"C:\\sub\\x"}, Case{u"..\\y", u"C:\\y"},
                         Case{u"D:x", u"D:\\x"}, Case{u"\\", u"C:\\"}}) {
        std::u16string full;
        ASSERT_TRUE(host::getFullPathName(c.in, full));
        EXPECT_EQ(full, c.out) << host::toUtf8(c.in);
    }

    struct Failure {
        const char16_t* in;
        std::uint32_t error;
    };
    // Each kind of refusal has its own error: an empty name, a network share, and a digit where
    // the drive letter belongs.
    for (const Failure f : {Failure{u"", host::ErrorPathNotFound}, Failure{u"\\\\server\\share", host::ErrorBadNetPath},
                            Failure{u"1:\\x", host::ErrorInvalidName}}) {
        std::u16string full;
        EXPECT_FALSE(host::getFullPathName(f.in, full));
        EXPECT_EQ(host::getLastError(), f.error) << host::toUtf8(f.in);
    }
}

// Goes from Windows names to host paths first, then back, and last to drives defined by links in
// the prefix.
TEST_F(HostPaths, DrivesMapAsInAWinePrefix)
{
    EXPECT_EQ(host::toHostPath(u"C:\\Program Files\\x.txt"), prefix.host("Program Files/x.txt"));
    // The root of C: is drive_c itself, without a closing slash, and the letter's case does not
    // matter.
    EXPECT_EQ(host::toHostPath(u"c:\\"), prefix.driveC());
    EXPECT_EQ(host::toHostPath(u"Z:\\etc\\hostname"), "/etc/hostname");
    EXPECT_EQ(host::toHostPath(u"Z:\\"), "/");

    EXPECT_EQ(host::fromHostPath(prefix.host("a/b")), u"C:\\a\\b");
    EXPECT_EQ(host::fromHostPath(prefix.driveC() + "/"), u"C:\\");
    EXPECT_EQ(host::fromHostPath("/usr//lib/"), u"Z:\\usr\\lib");
    EXPECT_EQ(host::fromHostPath("/"), u"Z:\\");
    // A relative host path is taken from the current directory, which is drive_c here.
    EXPECT_EQ(host::fromHostPath("rel"), u"C:\\rel");
    // A neighbour of drive_c is not on C:. The expected name is built from the root's own Windows
    // name, because the temporary folder differs from run to run.
    EXPECT_EQ(host::fromHostPath(prefix.root() + "/other"), host::fromHostPath(prefix.root()) + u"\\other");

    // Another letter is a link in dosdevices; a letter without one is no drive.
    ASSERT_EQ(::mkdir((prefix.root() + "/dosdevices").c_str(), 0755), 0);
    makeDirectory("elsewhere");
    // The link's name is the drive letter in lower case with its colon.
    ASSERT_EQ(::symlink(prefix.host("elsewhere").c_str(), (prefix.root() + "/dosdevices/d:").c_str()), 0);
    // The answer keeps the link in the path instead of replacing it by its target, and f need not
    // exist.
    EXPECT_EQ(host::toHostPath(u"d:\\f"), prefix.root() + "/dosdevices/d:/f");
    // An empty string is how toHostPath reports failure; the reason is in the last error.
    EXPECT_EQ(host::toHostPath(u"Q:\\f"), "");
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);

    // A drive that exists reports NTFS whatever file system the host uses, and a letter without a
    // drive fails.
    std::u16string name;
    EXPECT_TRUE(host::getVolumeInformation(u"C:\\", name));
    EXPECT_EQ(name, u"NTFS");
    EXPECT_FALSE(host::getVolumeInformation(u"Q:\\", name));
}

// Two folders that differ just in case can both match a name, so the outcome has to be fixed. DATA
// comes before Data, and data, which is neither spelling, therefore leads to DATA.
TEST_F(HostPaths, MissingComponentsAreFoundIgnoringCaseFirstInListingOrder)
{
    makeDirectory("Data");
    makeDirectory("DATA");
    touch("DATA/File.txt");
    touch("Data/only-here");

    // The same object takes the results of several calls, so each call has to overwrite the flags
    // of the one before: found goes from true to false below.
    host::HostPath resolved;
    ASSERT_TRUE(host::resolvePath(u"C:\\data\\FILE.TXT", resolved));
    EXPECT_EQ(resolved.path, prefix.host("DATA/File.txt"));
    EXPECT_TRUE(resolved.found);

    // The exact spelling wins over the listing order.
    EXPECT_EQ(host::toHostPath(u"C:\\Data\\ONLY-HERE"), prefix.host("Data/only-here"));

    // The folder is still matched, and the missing last name is appended as it was asked for. That
    // gives the path at which a new file would be made.
    ASSERT_TRUE(host::resolvePath(u"C:\\data\\new.txt", resolved));
    EXPECT_EQ(resolved.path, prefix.host("DATA/new.txt"));
    EXPECT_FALSE(resolved.found);
    EXPECT_FALSE(resolved.parentMissing);
    EXPECT_EQ(resolved.literalName, "new.txt");

    // A missing name and a missing folder are told apart, because a caller can create the file
    // just in the first case.
    ASSERT_TRUE(host::resolvePath(u"C:\\missing\\new.txt", resolved));
    EXPECT_TRUE(resolved.parentMissing);
    // A file in the middle of a path counts as a missing parent, although something does exist
    // under that name.
    ASSERT_TRUE(host::resolvePath(u"C:\\DATA\\File.txt\\below", resolved));
    EXPECT_TRUE(resolved.parentMissing);
    EXPECT_FALSE(resolved.found);
}

// Whether the whole path exists as spelled, or only its folder does, or neither, the
// result is what a look at every level from the drive finds: links on the way are
// gone through, a level in another letter case is found, and a path through a file,
// a missing folder or a link to one has its parent missing.
TEST_F(HostPaths, PathsResolveAlikeHoweverMuchOfThemExistsAsSpelled)
{
    // The folder holds a file, a subfolder, a link to that subfolder and a link to nothing, so the
    // cases below can stop at each kind of entry.
    makeDirectory("Data");
    makeDirectory("Data/sub");
    touch("Data/File.txt");
    touch("Data/sub/x");
    ASSERT_EQ(::symlink(prefix.host("Data/sub").c_str(), prefix.host("Data/link").c_str()), 0);
    // The target is never made, so whatever is looked up below this link has no parent.
    ASSERT_EQ(::symlink(prefix.host("gone").c_str(), prefix.host("Data/dangling").c_str()), 0);

    // The path carries the names as they are on disk, the literal the last name as it was asked
    // for. The two differ when the case differs: file.TXT finds Data/File.txt but keeps file.TXT
    // as its literal.
    struct Case {
        const char16_t* in;
        const char* path;      // relative to drive_c
        const char* directory; // relative to drive_c
        const char* literal;
        bool found;
        bool parentMissing;
    };
    // For C:\Data\LINK\X the link is matched ignoring case, then x is matched in the folder it
    // leads to. The result is Data/link/x with directory Data/link, so the link stays in both and
    // is not replaced by Data/sub.
    for (const Case& c : {
             Case{u"C:\\Data\\File.txt", "Data/File.txt", "Data", "File.txt", true, false},
             Case{u"C:\\Data\\file.TXT", "Data/File.txt", "Data", "file.TXT", true, false},
             Case{u"C:\\Data\\new.txt", "Data/new.txt", "Data", "new.txt", false, false},
             Case{u"C:\\DATA\\File.txt", "Data/File.txt", "Data", "File.txt", true, false},
             Case{u"C:\\data\\new.txt", "Data/new.txt", "Data", "new.txt", false, false},
             Case{u"C:\\Data\\link\\x", "Data/link/x", "Data/link", "x", true, false},
             Case{u"C:\\Data\\LINK\\X", "Data/link/x", "Data/link", "X", true, false},
             Case{u"C:\\Data\\link\\new", "Data/link/new", "Data/link", "new", false, false},
             Case{u"C:\\Data\\dangling\\x", "Data/dangling/x", "Data/dangling", "x", false, true},
             Case{u"C:\\Data\\File.txt\\below", "Data/File.txt/below", "Data/File.txt", "below", false, true},
             Case{u"C:\\missing\\new.txt", "missing/new.txt", "missing", "new.txt", false, true},
             Case{u"C:\\Data\\sub", "Data/sub", "Data", "sub", true, false},
         }) {
        SCOPED_TRACE(host::toUtf8(c.in));
        host::HostPath resolved;
        // The call succeeds even when the file or its parent is missing; those answers are in the
        // flags, and false is kept for names that cannot be resolved.
        ASSERT_TRUE(host::resolvePath(c.in, resolved));
        EXPECT_EQ(resolved.path, prefix.host(c.path));
        EXPECT_EQ(resolved.directory, prefix.host(c.directory));
        EXPECT_EQ(resolved.literalName, c.literal);
        EXPECT_EQ(resolved.found, c.found);
        EXPECT_EQ(resolved.parentMissing, c.parentMissing);
    }

    // A name too long for the host is refused below an existing folder as at the root.
    host::HostPath resolved;
    // Linux file systems commonly allow 255 bytes in one name, so 300 letters cannot be stored.
    EXPECT_FALSE(host::resolvePath(u"C:\\Data\\" + std::u16string(300, u'n'), resolved));
    EXPECT_EQ(host::getLastError(), host::ErrorFilenameExcedRange);
}

// Each step changes the folder, by this process through the host layer or behind its
// back, and the names are then found as a fresh listing would find them.
TEST_F(HostPaths, NamesFoundIgnoringCaseFollowEveryChangeOfTheFolder)
{
    // A first look-up before the steps gives the host layer the chance to keep a listing. Without
    // it the first change would be met by a fresh listing and prove nothing.
    makeDirectory("dir");
    touch("dir/foo");
    ASSERT_EQ(host::toHostPath(u"C:\\dir\\FOO"), prefix.host("dir/foo"));

    // Makes a file through the host layer and closes it at once. CreateNew refuses an existing
    // name, so a leftover from an earlier step would show up as a failure.
    auto hostCreate = [](const char16_t* path) {
        const host::FileHandle file = host::createFile(path, host::GenericWrite, host::CreateNew);
        ASSERT_NE(file, host::InvalidFileHandle);
        ASSERT_TRUE(host::closeHandle(file));
    };
    // A step with an empty action asks again about the state the previous step left, under another
    // spelling or in another folder.
    struct Step {
        const char* change;
        std::function<void()> apply;
        const char16_t* lookedUp;
        const char* expected; // relative to drive_c; null when the name is not there
    };
    // The steps form one history of the folder and cannot be reordered. For example, foo is
    // renamed to bar by others, then to fOO by the host layer, and is then deleted, with a look-up
    // after each change.
    const Step steps[] = {
        {"others create a name listed first", [&] { touch("dir/Foo"); }, u"C:\\dir\\FOO", "dir/Foo"},
        {"others delete it again", [&] { ASSERT_EQ(::unlink(prefix.host("dir/Foo").c_str()), 0); }, u"C:\\dir\\FOO",
         "dir/foo"},
        {"others rename", [&] { ASSERT_EQ(::rename(prefix.host("dir/foo").c_str(), prefix.host("dir/bar").c_str()), 0); },
         u"C:\\dir\\FOO", nullptr},
        {"the renamed name", [] {}, u"C:\\DIR\\BAR", "dir/bar"},
        {"we rename", [] { ASSERT_TRUE(host::moveFile(u"C:\\dir\\BAR", u"C:\\dir\\fOO")); }, u"C:\\dir\\foo", "dir/fOO"},
        {"we delete", [] { ASSERT_TRUE(host::deleteFile(u"C:\\dir\\FOO")); }, u"C:\\dir\\Foo", nullptr},
        {"we create", [&] { hostCreate(u"C:\\dir\\New.txt"); }, u"C:\\dir\\NEW.TXT", "dir/New.txt"},
        {"we make a folder", [] { ASSERT_TRUE(host::createDirectory(u"C:\\dir\\Sub")); }, u"C:\\dir\\sub", "dir/Sub"},
        {"others remove it", [&] { ASSERT_EQ(::rmdir(prefix.host("dir/Sub").c_str()), 0); }, u"C:\\dir\\SUB", nullptr},
        {"others put another folder in its place",
         [&] {
             // The path stays the same while the folder behind it is a different one, so names
             // kept by path alone would wrongly still offer New.txt. The next steps check that
             // each folder answers with its own names.
             ASSERT_EQ(::rename(prefix.host("dir").c_str(), prefix.host("old").c_str()), 0);
             makeDirectory("dir");
             touch("dir/Other");
         },
         u"C:\\dir\\NEW.TXT", nullptr},
        {"the new folder's names", [] {}, u"C:\\DIR\\other", "dir/Other"},
        {"the old folder under its new name", [] {}, u"C:\\old\\new.txt", "old/New.txt"},
        {"a child process looks up names after others changed the folder",
         [&] {
             // Early is made before the fork and looked up by the child first, so the parent has
             // not yet seen it. The last step checks that the child's look-up did not cost the
             // parent its knowledge of that name.
             touch("dir/Early");
             const pid_t child = ::fork();
             ASSERT_GE(child, 0);
             // The child leaves with _exit, so it runs no exit handlers and does not flush output
             // copied from the parent. Its exit status carries the answer back.
             if (child == 0)
                 ::_exit(host::toHostPath(u"C:\\dir\\EARLY") == prefix.host("dir/Early") ? 0 : 1);
             int status = 0;
             // Waiting here ensures the child has finished its look-up before Late is made.
             ASSERT_EQ(::waitpid(child, &status, 0), child);
             EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
             touch("dir/Late");
         },
         u"C:\\dir\\LATE", "dir/Late"},
        {"the name the child found", [] {}, u"C:\\dir\\early", "dir/Early"},
    };
    // A step's text is in the trace, because a wrong result late in the list often comes from an
    // earlier change.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        host::HostPath resolved;
        // Succeeds for a missing name too, so the flag is what tells whether the step's name is
        // there.
        ASSERT_TRUE(host::resolvePath(step.lookedUp, resolved));
        EXPECT_EQ(resolved.found, step.expected != nullptr);
        if (step.expected) {
            EXPECT_EQ(resolved.path, prefix.host(step.expected));
        }
    }
}

// Below the shared folder as elsewhere, one listing of a folder serves every look-up in
// it while the folder is unchanged, and the kernel's reports of its changes keep it
// true: a look-up finds what was made there since without listing the folder again,
// which its owner (an unprivileged user, as others are there) has made unreadable.
TEST_F(HostPaths, OneListingOfAFolderServesEveryLookUpInIt)
{
    // The two folders run through the same steps, one directly below drive_c and one below
    // ProgramData, to show that the place makes no difference.
    makeDirectory("ProgramData");
    makeDirectory("ProgramData/Vantrel");
    for (const std::string folder : {"outside", "ProgramData/Vantrel/dir"}) {
        SCOPED_TRACE(folder);
        makeDirectory(folder);
        touch(folder + "/Name.txt");
        // Root may list a folder whatever its mode, so when the tests run as root the folder is
        // handed to another user, for whom the mode counts.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(prefix.host(folder).c_str(), 65534, 65534), 0);
        }
        // The folder is spelled with slashes for the host and needs backslashes here:
        // ProgramData/Vantrel/dir becomes C:\ProgramData\Vantrel\dir.
        std::u16string windows = u"C:\\" + host::fromUtf8(folder);
        for (auto& c : windows)
            if (c == u'/')
                c = u'\\';
        const std::string host = prefix.host(folder);
        // The steps return false at the first one that goes wrong, and that one answer is what the
        // expectation checks.
        EXPECT_TRUE(holdsForUnprivilegedUser([&] {
            // A null expectation means the name must be missing. The path is compared just when a
            // name is expected, so the null pointer is never appended.
            auto finds = [&](const std::u16string& name, const char* expected) {
                host::HostPath resolved;
                return host::resolvePath(windows + u"\\" + name, resolved) && resolved.found == (expected != nullptr) &&
                       (!expected || resolved.path == host + "/" + expected);
            };
            // The order matters: the look-up lists the folder while it can still be read, and then
            // mode 0300 leaves its owner writing and searching but no reading. A second listing
            // would now fail.
            if (!finds(u"NAME.TXT", "Name.txt") || ::chmod(host.c_str(), 0300) != 0)
                return false;
            // Making a file needs just write and search rights on the folder, so this works
            // although it is unreadable.
            const int made = ::open((host + "/Made").c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
            if (made < 0 || ::close(made) != 0)
                return false;
            // Made was not there at the listing, so it can be known just from a reported change.
            // Name.txt must survive from the listing, and after the unlink it must be gone again.
            return finds(u"MADE", "Made") && finds(u"name.txt", "Name.txt") &&
                   ::unlink((host + "/Name.txt").c_str()) == 0 && finds(u"NAME.txt", nullptr);
        }));
    }
}

TEST_F(HostPaths, NamesStayTrueAcrossManyFoldersAndLostChangeReports)
{
    // More folders than are kept listed at once: each is listed again when needed.
    for (int round = 0; round < 2; ++round) {
        // The first round asks for each name before and after it is made. The second comes back to
        // a folder after many others were used, and removes the name before asking.
        for (int i = 0; i < 100; ++i) {
            const std::string folder = "f" + std::to_string(i);
            const std::u16string name = u"C:\\" + host::fromUtf8(folder) + u"\\NAME";
            if (round == 0) {
                makeDirectory(folder);
                // A missing name comes back in the spelling asked for, so NAME and name in the
                // answer show whether the file was found.
                EXPECT_EQ(host::toHostPath(name), prefix.host(folder + "/NAME"));
                touch(folder + "/name");
                EXPECT_EQ(host::toHostPath(name), prefix.host(folder + "/name")) << folder;
            } else {
                ASSERT_EQ(::unlink(prefix.host(folder + "/name").c_str()), 0);
                EXPECT_EQ(host::toHostPath(name), prefix.host(folder + "/NAME")) << folder;
            }
        }
    }

    // More changes than the kernel keeps for one reader: the names are listed again.
    makeDirectory("many");
    // Looks into the folder while it is empty, so that there is something to keep true during the
    // flood of changes.
    EXPECT_EQ(host::toHostPath(u"C:\\many\\LAST"), prefix.host("many/LAST"));
    touch("many/a");
    const std::string a = prefix.host("many/a");
    const std::string b = prefix.host("many/b");
    // Even rounds rename a to b and odd ones b to a. The last round is 9999, an odd one, so the
    // file ends as a. This makes 20000 reports with no look-up in between to take them up.
    for (int i = 0; i < 10000; ++i) // two reports each
        ASSERT_EQ(::rename(i % 2 ? b.c_str() : a.c_str(), i % 2 ? a.c_str() : b.c_str()), 0);
    // Made after the flood, so its own report can be among those lost. Finding it shows that the
    // folder was read again.
    touch("many/last");
    EXPECT_EQ(host::toHostPath(u"C:\\many\\LAST"), prefix.host("many/last"));
    EXPECT_EQ(host::toHostPath(u"C:\\MANY\\A"), prefix.host("many/a"));
    // No b is left, so the spelling asked for comes back.
    EXPECT_EQ(host::toHostPath(u"C:\\MANY\\B"), prefix.host("many/B"));
}

// A folder of more names than the look-ups keep (the bound lowered to 100 names), or
// of names that take more bytes, is listed once for each name looked up in it, and
// what that listing found is kept true from the kernel's reports like a whole listing;
// one of exactly as many names as are kept is listed once for all.
TEST_F(HostPaths, AFolderTooLargeToKeepIsListedOnceForEachNameLookedUp)
{
    // Set before the first look-up and held to the end of the test, so each folder below is
    // measured against 100 names.
    const testsupport::KeptNamesBound bound(100);
    makeDirectory("large");
    makeDirectory("kept");
    // One name over the bound here, exactly the bound in the next folder, so the two sides of the
    // limit are both tested.
    for (int i = 0; i < 101; ++i)
        touch("large/File " + std::to_string(i));
    for (int i = 0; i < 100; ++i)
        touch("kept/File " + std::to_string(i));
    // 20 names of 200 bytes: more bytes than 100 names of 32 bytes.
    makeDirectory("long");
    // Each name is 196 letters and a four-digit number, 200 bytes. Twenty of them take 4000 bytes,
    // more than the 3200 allowed, although 20 is far below 100 names.
    for (int i = 0; i < 20; ++i)
        touch("long/" + std::string(196, 'n') + std::to_string(1000 + i));
    // The steps build on each other. In the large folder a first question about a name costs one
    // listing, and later questions about that name cost none, even after it is created, deleted or
    // renamed. FILE 7 was asked for earlier, so after its rename it is known to be gone without a
    // listing, while Other is new and costs one. In the kept folder the second name is already
    // free.
    const struct {
        const char* step;
        std::function<void()> change;
        const char16_t* lookedUp;
        const char* expected; // relative to drive_c; null when the name is not there
        std::uint64_t listings;
    } steps[] = {
        {"a name missing in a folder too large to keep", {}, u"C:\\large\\MISSING", nullptr, 1},
        {"the same name again", {}, u"C:\\large\\missing", nullptr, 0},
        {"a name there in other letter case", {}, u"C:\\large\\FILE 7", "large/File 7", 1},
        {"others create the missing name", [&] { touch("large/Missing"); }, u"C:\\large\\MISSING", "large/Missing", 0},
        {"and another spelling listed first", [&] { touch("large/MISSING"); }, u"C:\\large\\missing", "large/MISSING",
         0},
        {"others delete both",
         [&] {
             // Both spellings go before the next look-up, so the answer must take in two removals
             // at once.
             ASSERT_EQ(::unlink(prefix.host("large/MISSING").c_str()), 0);
             ASSERT_EQ(::unlink(prefix.host("large/Missing").c_str()), 0);
         },
         u"C:\\large\\Missing", nullptr, 0},
        {"others rename a name into it",
         [&] { ASSERT_EQ(::rename(prefix.host("large/File 7").c_str(), prefix.host("large/missing").c_str()), 0); },
         u"C:\\large\\MISSING", "large/missing", 0},
        {"the name renamed away", {}, u"C:\\large\\FILE 7", nullptr, 0},
        {"another name missing there", {}, u"C:\\large\\Other", nullptr, 1},
        {"a name missing in a folder of as many names as are kept", {}, u"C:\\kept\\MISSING", nullptr, 1},
        {"a name there in other letter case", {}, u"C:\\kept\\FILE 7", "kept/File 7", 0},
        {"another name missing there", {}, u"C:\\kept\\Other", nullptr, 0},
        {"a name missing in a folder of fewer names than are kept, but longer", {}, u"C:\\long\\MISSING", nullptr, 1},
        {"another name missing there", {}, u"C:\\long\\Other", nullptr, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // Steps without a change hold an empty function, and calling that would throw.
        if (step.change)
            step.change();
        // The counter runs on across look-ups, so each step is judged by the difference.
        const std::uint64_t before = host::countLookUpListings();
        host::HostPath resolved;
        ASSERT_TRUE(host::resolvePath(step.lookedUp, resolved));
        EXPECT_EQ(host::countLookUpListings() - before, step.listings);
        EXPECT_EQ(resolved.found, step.expected != nullptr);
        if (step.expected) {
            EXPECT_EQ(resolved.path, prefix.host(step.expected));
        }
    }
}

// Four threads each make 150 files in one folder and look each up straight away, while the others
// keep changing the folder.
TEST_F(HostPaths, ThreadsFindTheNamesTheyAndOthersCreate)
{
    makeDirectory("shared");
    constexpr int threads = 4;
    constexpr int files = 150;
    std::vector<std::thread> workers;
    // Each thread counts in its own element of a vector that does not grow, so no lock is needed.
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, because the loop goes on changing its variable
        // while the workers run.
        workers.emplace_back([&, t] {
            for (int i = 0; i < files; ++i) {
                const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i);
                // The t is the one letter in the name, so raising it gives the other spelling:
                // t2-7 is looked up as T2-7.
                const std::u16string upper = u"C:\\shared\\T" + host::fromUtf8(name.substr(1));
                // Even numbers are made through the host layer and odd ones directly, so both ways
                // of learning about a name are mixed in one folder.
                if (i % 2 == 0) {
                    const host::FileHandle file = host::createFile(u"C:\\shared\\" + host::fromUtf8(name),
                                                                   host::GenericWrite, host::CreateNew);
                    if (file == host::InvalidFileHandle || !host::closeHandle(file))
                        ++failures[t];
                } else {
                    // Behind the host layer's back.
                    const int fd = ::open(prefix.host("shared/" + name).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                    if (fd < 0 || ::close(fd) != 0)
                        ++failures[t];
                }
                // Checked at once and in the same thread: a name must be found as soon as the call
                // that made it has returned.
                if (host::toHostPath(upper) != prefix.host("shared/" + name))
                    ++failures[t];
            }
        });
    }
    // The counts are read after the joins, when no thread writes them any more.
    for (auto& worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    // Asks again for the 600 names from one thread, now with the folder in another case too, so a
    // name lost in the race would still show.
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < files; ++i) {
            const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i);
            EXPECT_EQ(host::toHostPath(u"C:\\SHARED\\T" + host::fromUtf8(name.substr(1))), prefix.host("shared/" + name));
        }
    }
}

TEST_F(HostPaths, NamesTheHostCannotHoldAreRefused)
{
    // Holds a string with its length instead of a pointer, because one of the names contains a
    // null character and would end there. Its six units are C, colon, backslash, a, the null and
    // b.
    struct Case {
        std::u16string path;
        std::uint32_t error;
    };
    // A question mark, a colon inside a name and a null are invalid names, while a name that is
    // merely too long gets its own error.
    for (const Case& c : {Case{u"C:\\a?b", host::ErrorInvalidName}, Case{u"C:\\a\\b:c", host::ErrorInvalidName},
                          Case{std::u16string(u"C:\\a\0b", 6), host::ErrorInvalidName},
                          Case{u"C:\\" + std::u16string(300, u'n'), host::ErrorFilenameExcedRange}}) {
        host::HostPath resolved;
        EXPECT_FALSE(host::resolvePath(c.path, resolved)) << host::toUtf8(c.path);
        EXPECT_EQ(host::getLastError(), c.error) << host::toUtf8(c.path);
    }
}

// Most of these paths depend on the user's name, so the expected ones are put together from it
// here.
TEST_F(HostPaths, SpecialFoldersFollowThePrefixLayout)
{
    const std::u16string user = u"C:\\users\\" + host::userName();
    const std::u16string roaming = user + u"\\AppData\\Roaming";
    const std::u16string startMenu = roaming + u"\\Microsoft\\Windows\\Start Menu";
    const std::u16string common = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
    struct Case {
        int csidl;
        std::u16string path;
    };
    const Case cases[] = {
        {host::CsidlWindows, u"C:\\windows"},
        {host::CsidlSystem, u"C:\\windows\\system32"},
        {host::CsidlAppData, roaming},
        {host::CsidlCommonAppData, u"C:\\ProgramData"},
        {host::CsidlDesktop, user + u"\\Desktop"},
        {host::CsidlDesktopDirectory, user + u"\\Desktop"},
        {host::CsidlCommonDesktopDirectory, u"C:\\users\\Public\\Desktop"},
        {host::CsidlStartup, startMenu + u"\\Programs\\Startup"},
        {host::CsidlCommonStartup, common + u"\\Programs\\Startup"},
        {host::CsidlStartMenu, startMenu},
        {host::CsidlCommonStartMenu, common},
        {host::CsidlPrograms, startMenu + u"\\Programs"},
        {host::CsidlCommonPrograms, common + u"\\Programs"},
        {host::CsidlProgramFiles, u"C:\\Program Files"},
        {host::CsidlPersonal, user + u"\\Documents"},
        {host::CsidlCommonDocuments, u"C:\\users\\Public\\Documents"},
        {host::CsidlSendTo, roaming + u"\\Microsoft\\Windows\\SendTo"},
    };
    // Asks for the path alone, without having the folder made.
    for (const auto& c : cases) {
        std::u16string path;
        ASSERT_TRUE(host::getSpecialFolderPath(c.csidl, path)) << c.csidl;
        EXPECT_EQ(path, c.path) << c.csidl;
    }
    std::u16string path;
    // An id without a folder fails and does not yield an empty path as a success.
    EXPECT_FALSE(host::getSpecialFolderPath(0x99, path));
    EXPECT_EQ(host::getLastError(), host::ErrorInvalidParameter);

    struct stat st;
    // The loop above has already asked for Documents, and it still must not exist: naming a folder
    // does not create it.
    EXPECT_NE(::stat(host::toHostPath(user + u"\\Documents").c_str(), &st), 0);
    // With the last argument true the same call makes the folder, including the missing ones above
    // it.
    ASSERT_TRUE(host::getSpecialFolderPath(host::CsidlPersonal, path, true));
    ASSERT_EQ(::stat(host::toHostPath(path).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(HostPaths, TemporaryFolderIsPrivateAndEndsWithASeparator)
{
    std::u16string temp;
    // The call must leave the folder existing, since a caller puts a file name directly behind the
    // returned separator.
    ASSERT_TRUE(host::getTempPath(temp));
    EXPECT_EQ(temp, u"C:\\users\\" + host::userName() + u"\\AppData\\Local\\Temp\\");
    struct stat st;
    ASSERT_EQ(::stat(prefix.host("users/" + host::toUtf8(host::userName()) + "/AppData/Local/Temp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masked to the permission bits, because st_mode also holds the file type. Just the user may
    // enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(HostPaths, ExecutableIsNamedByItsWindowsPath)
{
    const std::u16string exe = host::getModuleFileName();
    ASSERT_GE(exe.size(), 3u);
    // The test program lies outside the prefix's drive_c, so its name starts at Z:.
    EXPECT_EQ(exe.substr(0, 3), u"Z:\\");
    // Ties the test to the name of the built program; renaming that means changing this line.
    EXPECT_NE(exe.find(u"kvr_host_tests"), std::u16string::npos);
    // Turning the name back must give the path the kernel reports for the running program. The
    // link is read without a closing null, so the string takes its length from the result, and a
    // failed read gives an empty string.
    EXPECT_EQ(host::toHostPath(exe), ([] {
                  char buffer[4096];
                  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
                  return std::string(buffer, n > 0 ? std::size_t(n) : 0);
              })());
}

} // namespace
