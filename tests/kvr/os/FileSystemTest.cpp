/*
 * Checks the message table of the OS layer and the static operations of FileSystem. The
 * FileSystemOps tests plant files under a prefix through host names such as "Dir/File.TXT", call
 * FileSystem with Windows paths such as C:\dir\file.txt, and then look at the host side again.
 * Errors are caught by raisedBy and handed to expectException, which compares message entry,
 * formatted reason, throwing function and class, importance and system text. Steps inside a test
 * build on each other: files left by one step are the starting state of the next, so reordering
 * them changes what is tested.
 */
#include "support/OsTestSupport.h"
#include "host/Paths.h"
#include "host/Text.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"

#include <set>
#include <thread>
#include <unistd.h>

namespace {

using kvr::os::FileSystem;
using kvr::os::WindowsPath;
namespace cat = kvr::os::cat;
using ostest::expectException;
using testsupport::raisedBy;

// The closing CR LF belongs to the expected text. expectException passes the string through
// kvr::markDeveloperText and compares the whole result with the exception's data, so a trimmed
// constant would no longer match.
constexpr char16_t notFound[] = u"The system cannot find the file specified.\r\n";
constexpr char16_t pathNotFound[] = u"The system cannot find the path specified.\r\n";
constexpr char16_t accessDenied[] = u"Access is denied.\r\n";

// Pins number and wording of the entries one by one, so that an accidental renumbering or
// rewording shows up here and not only in the formatted reasons further down.
TEST(OsCatalogue, EveryMessageHasItsIdAndText)
{
    struct Case {
        const kvr::MessageEntry* entry;
        std::int32_t id;
        const char16_t* text;
    };
    // The number in a placeholder picks the argument, and the label after the bar does not reach
    // the formatted text: '[%1|Filename]' in entry 15 comes out as 'C:\locked' in the deletion
    // test below. The ids have gaps, so a new row needs its real id and not the next free one.
    const Case cases[] = {
        {&cat::MSG_AppendToFileFailed, 1, u"Append to file '[%1|Filename]' failed."},
        {&cat::MSG_DirectoryAlreadyExists, 7, u"Can not create a directory that already exists."},
        {&cat::MSG_CanNotFindFiles, 8, u"Can not find files."},
        {&cat::MSG_CopyDirectoryFailed, 10,
         u"Failed to copy directory '[%1|source] to '[%2|Destination]'.\n(Overwrite policy: [%3|overwrite policy "
         u"description].)"},
        {&cat::MSG_CopyFileFailed, 11,
         u"Error copying file '[%1|source]' to '[%2|destination]'.\n(Overwrite policy: [%3|overwrite policy "
         u"description].)"},
        {&cat::MSG_DeleteDirectoryFailed, 14, u"Error deleting directory '[%1|Path]'."},
        {&cat::MSG_DeleteFileFailed, 15, u"Can not delete file '[%1|Filename]'."},
        {&cat::MSG_CreateDirectoryFailed, 16, u"Error creating directory '[%1|Path]'."},
        {&cat::MSG_DirectoryDoesNotExist, 17, u"Directory '[%1|Path]' does not exist."},
        {&cat::MSG_CloseFileHandleFailed, 18, u"Could not close the file handle."},
        {&cat::MSG_FlushFailed, 20, u"Error flushing file buffer."},
        {&cat::MSG_GetFilePositionFailed, 21, u"Could not get the file position."},
        {&cat::MSG_ReadFailed, 23, u"Error reading data from a file."},
        {&cat::MSG_SetFilePositionFailed, 25, u"Could not set the file position."},
        {&cat::MSG_WriteFailed, 26, u"Error writing data to a file."},
        {&cat::MSG_FileNotOpen, 31, u"File is not open."},
        {&cat::MSG_NoTempDirectory, 36, u"Could not get a temporary directory."},
        {&cat::MSG_InternalError, 38, u"Internal error."},
        {&cat::MSG_InvalidFileSize, 40, u"Invalid file size."},
        {&cat::MSG_PathExistsAsFile, 43, u"Path '[%1|Path]' already exists as a file."},
        {&cat::MSG_RenameFailed, 44, u"Error renaming '[%1|Source]' to '[%2|Destination]'."},
        {&cat::MSG_OpenFileFailed, 57, u"Unable to open file '[%1|Filename]'."},
        {&cat::MSG_GetFilePropertiesFailed, 68, u"Can not get file properties of '[%1|Filename]'."},
        {&cat::MSG_TempFilenamePatternInvalid, 77,
         u"Could not create a filename based on [%1|filename] for a temporary file."},
        {&cat::MSG_SetExtendedRightsFailed, 82, u"Could not set extended rights for '[%1|Path]'."},
        {&cat::MSG_CreateTempFileFailed, 91, u"Could not create temporary file: '[%1|filename]'."},
    };
    std::set<std::int32_t> ids;
    for (const auto& c : cases) {
        // The index comes from pointer subtraction, which works only because c is a reference into
        // the array. With a copy in the loop the two addresses would be unrelated. A failure in
        // the row of MSG_CopyDirectoryFailed is traced as "case 3".
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        EXPECT_EQ(c.entry->id, c.id);
        EXPECT_EQ(std::u16string(c.entry->text), c.text) << c.id;
        // Compares addresses: the entry has to point at the one shared namespace object, and an
        // equal copy would not do.
        EXPECT_EQ(c.entry->ns, &kvr::ns::NS_kvr_os);
        // insert().second is false when the id is already in the set, so two rows with the same id
        // fail even if each agrees with its own entry.
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    }
    EXPECT_EQ(kvr::os::getOverwriteModeText(kvr::os::MayOverwrite), u"May overwrite");
    EXPECT_EQ(kvr::os::getOverwriteModeText(kvr::os::MayNotOverwrite), u"May not overwrite");
    // 7 is neither of the two modes. The lookup answers with the single character U+E000 instead
    // of throwing or returning an empty text.
    EXPECT_EQ(kvr::os::getOverwriteModeText(7), u"\uE000");
    EXPECT_EQ(std::u16string(kvr::os::lineEnd), u"\r\n");
}

using FileSystemOps = ostest::PrefixTest;

// The host file system may tell Dir from dir, so these lookups succeed only if the code under test
// matches each path component without regard to case.
TEST_F(FileSystemOps, QueriesFindEntriesIgnoringCaseAndNeverThrow)
{
    makeDirectory("Dir");
    write("Dir/File.TXT", "x");
    EXPECT_TRUE(FileSystem::exists(WindowsPath(u"c:\\dir\\file.txt")));
    EXPECT_TRUE(FileSystem::isFile(WindowsPath(u"C:\\DIR\\FILE.txt")));
    EXPECT_FALSE(FileSystem::isDirectory(WindowsPath(u"C:\\DIR\\FILE.txt")));
    EXPECT_TRUE(FileSystem::isDirectory(WindowsPath(u"C:\\dir")));
    // A bare drive without a separator counts as a directory too.
    EXPECT_TRUE(FileSystem::isDirectory(WindowsPath(u"C:")));
    // Each path fails for a different reason: empty, missing, below a regular file, holding a
    // wildcard character, naming a network share, and on a drive the test has not set up. The
    // answer has to be a plain false, since an exception would end the test.
    for (const char16_t* bad : {u"", u"C:\\none", u"C:\\Dir\\File.TXT\\below", u"C:\\a?", u"\\\\server\\share", u"Q:\\"})
        EXPECT_FALSE(FileSystem::exists(WindowsPath(bad))) << host::toUtf8(bad);
}

// isPlainFile is stricter than isFile: the path must name a regular file directly, with neither a
// link nor a wildcard in between.
TEST_F(FileSystemOps, APlainFileIsNamedByItselfNeverThroughALink)
{
    makeDirectory("Dir");
    write("Dir/File.TXT", "x");
    // A neighbour whose name begins like File.TXT when case is ignored, so a lookup that compared
    // only the beginning of a name could pick the wrong entry.
    write("Dir/file.txt.other", "y");
    // symlink takes the target first and the new link second. The result is asserted because a
    // link that was never made would also give the expected false below, and the row would then
    // prove nothing.
    ASSERT_EQ(::symlink(prefix.host("Dir/File.TXT").c_str(), prefix.host("Dir/Link.txt").c_str()), 0);
    // The target does not exist, which makes the link dangling. It covers the case where following
    // the link finds nothing.
    ASSERT_EQ(::symlink(prefix.host("Dir/none").c_str(), prefix.host("Dir/Dangling.txt").c_str()), 0);
    const struct {
        const char16_t* path;
        bool plain;
    } cases[] = {
        {u"C:\\Dir\\File.TXT", true},    {u"c:\\dir\\file.txt", true},     {u"C:\\Dir\\Link.txt", false},
        {u"C:\\Dir\\Dangling.txt", false}, {u"C:\\Dir", false},           {u"C:\\Dir\\none", false},
        {u"C:\\Dir\\File.*", false},     {u"C:\\Dir\\Fil?.TXT", false},   {u"", false},
    };
    // Fil?.TXT would match exactly one file and is still refused, so wildcards are not expanded
    // even when the match would be unique.
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::isPlainFile(WindowsPath(c.path)), c.plain) << host::toUtf8(c.path);
    // The same link passes isFile, which follows it. This shows that the false from isPlainFile is
    // due to the link and not to a missing target.
    EXPECT_TRUE(FileSystem::isFile(WindowsPath(u"C:\\Dir\\Link.txt")));
}

TEST_F(FileSystemOps, CreatePathMakesEveryMissingLevel)
{
    // Only the drive exists at this point, so the one call has to make a, a\b and a\b\c in turn.
    FileSystem::createPath(WindowsPath(u"C:\\a\\b\\c"));
    EXPECT_TRUE(exists("a/b/c"));
    FileSystem::createPath(WindowsPath(u"C:\\A\\B\\c")); // exists: nothing happens
    FileSystem::createPath(WindowsPath(u"C:\\x\\y\\"));  // a trailing separator names the same folder
    EXPECT_TRUE(exists("x/y"));
    // An empty path is accepted without doing anything. There is no expectation to check, as an
    // exception would fail the test by itself.
    FileSystem::createPath(WindowsPath());

    write("file.txt", "x");
    struct Case {
        const char16_t* path;
        const char16_t* reason;
    };
    // The reason names the level that is in the way, not the whole path asked for:
    // C:\FILE.TXT\sub\deeper is reported as 'C:\FILE.TXT', in the spelling of the caller and not
    // that of the file on disk.
    for (const Case c : {Case{u"C:\\file.txt", u"Path 'C:\\file.txt' already exists as a file."},
                         Case{u"C:\\FILE.TXT\\sub\\deeper", u"Path 'C:\\FILE.TXT' already exists as a file."}}) {
        expectException(raisedBy([&] { FileSystem::createPath(WindowsPath(c.path)); }),
                        {&cat::MSG_PathExistsAsFile, c.reason, &cat::FNC_createPath, &cat::CLS_FileSystem});
    }
    EXPECT_FALSE(exists("file.txt/sub"));
}

TEST_F(FileSystemOps, CreateDirectoryTellsExistingFromOtherFailures)
{
    FileSystem::createDirectory(WindowsPath(u"C:\\d"));
    // D collides with the d just created because names are compared without case. An existing
    // directory has its own message entry, so callers can tell it from other failures without
    // reading the system text.
    expectException(raisedBy([] { FileSystem::createDirectory(WindowsPath(u"C:\\D")); }),
                    {&cat::MSG_DirectoryAlreadyExists, u"Can not create a directory that already exists.",
                     &cat::FNC_createDirectory, &cat::CLS_FileSystem,
                     u"Cannot create a file when that file already exists.\r\n"});
    // createDirectory makes only the last level. A missing parent is a general failure with the
    // system's "path not found", unlike createPath, which would have made the parent.
    expectException(raisedBy([] { FileSystem::createDirectory(WindowsPath(u"C:\\none\\d")); }),
                    {&cat::MSG_CreateDirectoryFailed, u"Error creating directory 'C:\\none\\d'.",
                     &cat::FNC_createDirectory, &cat::CLS_FileSystem, pathNotFound});
    // 300 characters in one component exceed the limit of 255 that is usual for a file name on
    // Linux, so the host refuses the name.
    const std::u16string longName = u"C:\\" + std::u16string(300, u'n');
    // The call goes through createPath, but the expected function is createDirectory: the failure
    // of a single level leaves createPath with its original site and message.
    expectException(raisedBy([&] { FileSystem::createPath(WindowsPath(longName)); }),
                    {&cat::MSG_CreateDirectoryFailed, u"Error creating directory '" + longName.substr(0) + u"'.",
                     &cat::FNC_createDirectory, &cat::CLS_FileSystem, u"The filename or extension is too long.\r\n"});
}

// Covers the two forms of deleteDirectoryTree, the treatment of links and read-only files, and the
// state left behind when a deletion stops halfway.
TEST_F(FileSystemOps, DeletingFilesAndTrees)
{
    makeDirectory("t");
    makeDirectory("t/sub");
    write("t/a", "x");
    write("t/sub/b", "x");
    makeDirectory("keep");
    write("keep/k", "x");
    // A link inside the tree that leads out of it. Deleting t must remove the link itself and not
    // descend into keep.
    ASSERT_EQ(::symlink(prefix.host("keep").c_str(), prefix.host("t/sub/link").c_str()), 0);

    // With true as second argument the contents are left alone, so a filled directory fails. The
    // error comes from deleteEmptyDirectory, which does the final removal, and t/a is still there
    // afterwards.
    expectException(raisedBy([] { FileSystem::deleteDirectoryTree(WindowsPath(u"C:\\t"), true); }),
                    {&cat::MSG_DeleteDirectoryFailed, u"Error deleting directory 'C:\\t'.",
                     &cat::FNC_deleteEmptyDirectory, &cat::CLS_FileSystem, u"The directory is not empty.\r\n"});
    EXPECT_TRUE(exists("t/a"));
    // Without the second argument the contents go as well. The capital T again has to find the
    // host directory t.
    FileSystem::deleteDirectoryTree(WindowsPath(u"C:\\T"));
    EXPECT_FALSE(exists("t"));
    EXPECT_TRUE(exists("keep/k")); // reached only through a link

    // Mode 0444 stands for a read-only file. On POSIX, unlink looks at the permissions of the
    // directory and not of the file, so the expected refusal has to come from the code under test.
    write("locked", "x", 0444);
    expectException(raisedBy([] { FileSystem::deleteFile(WindowsPath(u"C:\\locked")); }),
                    {&cat::MSG_DeleteFileFailed, u"Can not delete file 'C:\\locked'.", &cat::FNC_deleteFile,
                     &cat::CLS_FileSystem, accessDenied});
    // The names are chosen for their order: before, locked, zafter. Going through them by name,
    // the deletion removes the first, fails at the second and never gets to the third.
    makeDirectory("r");
    write("r/before", "x");
    write("r/locked", "x", 0444);
    write("r/zafter", "x");
    EXPECT_TRUE(raisedBy([] { FileSystem::deleteDirectoryTree(WindowsPath(u"C:\\r")); }).has_value());
    EXPECT_FALSE(exists("r/before")); // what was deleted stays deleted
    // The first failure ends the walk. If it skipped locked and went on, zafter would be gone.
    EXPECT_TRUE(exists("r/zafter"));
    expectException(raisedBy([] { FileSystem::deleteFile(WindowsPath(u"C:\\none")); }),
                    {&cat::MSG_DeleteFileFailed, u"Can not delete file 'C:\\none'.", &cat::FNC_deleteFile,
                     &cat::CLS_FileSystem, notFound});
    // A missing directory gives the same system text as a missing file, "file not found" and not
    // "path not found", but under the directory's message entry.
    expectException(raisedBy([] { FileSystem::deleteEmptyDirectory(WindowsPath(u"C:\\none")); }),
                    {&cat::MSG_DeleteDirectoryFailed, u"Error deleting directory 'C:\\none'.",
                     &cat::FNC_deleteEmptyDirectory, &cat::CLS_FileSystem, notFound});
}

TEST_F(FileSystemOps, CopyAndRenameFiles)
{
    write("src", "new");
    write("dst", "old");
    FileSystem::copyFile(WindowsPath(u"C:\\src"), WindowsPath(u"C:\\dst"), kvr::os::MayOverwrite);
    EXPECT_EQ(read("dst"), "new");
    write("dst", "old");
    // The refusal carries the system text "The file exists.", and the policy in the reason is the
    // wording that getOverwriteModeText gives for the mode.
    expectException(raisedBy([] {
                        FileSystem::copyFile(WindowsPath(u"C:\\src"), WindowsPath(u"C:\\dst"),
                                             kvr::os::MayNotOverwrite);
                    }),
                    {&cat::MSG_CopyFileFailed,
                     u"Error copying file 'C:\\src' to 'C:\\dst'.\n(Overwrite policy: May not overwrite.)",
                     &cat::FNC_copyFile, &cat::CLS_FileSystem, u"The file exists.\r\n"});
    EXPECT_EQ(read("dst"), "old");
    // Any mode other than 0 counts as "may not overwrite".
    EXPECT_TRUE(
        raisedBy([] { FileSystem::copyFile(WindowsPath(u"C:\\src"), WindowsPath(u"C:\\dst"), 5); }).has_value());

    // rename takes no overwrite mode and refuses an existing target. DST is found as dst, so the
    // clash is noticed although the spelling differs, and the system text is another one than for
    // copyFile.
    expectException(raisedBy([] { FileSystem::rename(WindowsPath(u"C:\\src"), WindowsPath(u"C:\\DST")); }),
                    {&cat::MSG_RenameFailed, u"Error renaming 'C:\\src' to 'C:\\DST'.", &cat::FNC_rename,
                     &cat::CLS_FileSystem, u"Cannot create a file when that file already exists.\r\n"});
    // Both files must be untouched by the refused rename, because the next step moves src and
    // expects "new" in it.
    EXPECT_EQ(read("dst"), "old");
    FileSystem::rename(WindowsPath(u"C:\\src"), WindowsPath(u"C:\\moved"));
    EXPECT_EQ(read("moved"), "new");
    EXPECT_FALSE(exists("src"));
}

TEST_F(FileSystemOps, CopyDirectoryReplacesOrRefusesTheTarget)
{
    makeDirectory("s");
    makeDirectory("s/sub");
    write("s/a", "A");
    write("s/sub/b", "B");
    makeDirectory("t");
    // A file that has no counterpart in the source. It tells replacing the target from merging
    // into it.
    write("t/stale", "x");

    FileSystem::copyDirectory(WindowsPath(u"C:\\s"), WindowsPath(u"C:\\t"), kvr::os::MayOverwrite);
    EXPECT_EQ(read("t/a"), "A");
    EXPECT_EQ(read("t/sub/b"), "B");
    // Overwriting replaces the whole directory: a merge would have copied a and sub/b but left
    // stale behind.
    EXPECT_FALSE(exists("t/stale"));

    write("t/a", "changed");
    // No system text is given, so expectException demands that the exception has no data: the
    // refusal is a decision of copyDirectory and not a failed system call.
    expectException(raisedBy([] {
                        FileSystem::copyDirectory(WindowsPath(u"C:\\s"), WindowsPath(u"C:\\t"),
                                                  kvr::os::MayNotOverwrite);
                    }),
                    {&cat::MSG_CopyDirectoryFailed,
                     u"Failed to copy directory 'C:\\s to 'C:\\t'.\n(Overwrite policy: May not overwrite.)",
                     &cat::FNC_copyDirectory, &cat::CLS_FileSystem});
    EXPECT_EQ(read("t/a"), "changed");

    write("file", "f");
    // A regular file as target is refused in both modes. MayOverwrite covers an existing directory
    // but does not allow a file to be replaced by one.
    for (std::int32_t mode : {kvr::os::MayOverwrite, kvr::os::MayNotOverwrite}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const auto e =
            raisedBy([&] { FileSystem::copyDirectory(WindowsPath(u"C:\\s"), WindowsPath(u"C:\\file"), mode); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->getMessageEntry(), &cat::MSG_CopyDirectoryFailed);
    }
    EXPECT_EQ(read("file"), "f");
    // A missing source has its own entry, MSG_DirectoryDoesNotExist, which names only the source
    // and again carries no system data.
    expectException(raisedBy([] {
                        FileSystem::copyDirectory(WindowsPath(u"C:\\none"), WindowsPath(u"C:\\x"),
                                                  kvr::os::MayOverwrite);
                    }),
                    {&cat::MSG_DirectoryDoesNotExist, u"Directory 'C:\\none' does not exist.", &cat::FNC_copyDirectory,
                     &cat::CLS_FileSystem});
}

TEST_F(FileSystemOps, TemporaryNames)
{
    const WindowsPath temp = FileSystem::getTempDirectory();
    // The text has no closing separator, which is why the expectations below put one in front of
    // each file name.
    EXPECT_EQ(temp.getText(), u"C:\\users\\" + host::userName() + u"\\AppData\\Local\\Temp");
    const std::string tempHost = host::toHostPath(temp.getText());

    // With true as third argument a number is always wanted, and a pattern without %1 has no place
    // for it. The call fails before a name is tried.
    expectException(raisedBy([] {
                        WindowsPath result;
                        FileSystem::generateTempFilename(result, u"x.tmp", true, false);
                    }),
                    {&cat::MSG_TempFilenamePatternInvalid,
                     u"Could not create a filename based on x.tmp for a temporary file.",
                     &cat::FNC_generateTempFilename, &cat::CLS_FileSystem});

    WindowsPath result;
    // With false as third argument the first try puts nothing in place of %1, so name%1.tmp
    // becomes name.tmp. The last argument decides whether the created file stays.
    FileSystem::generateTempFilename(result, u"name%1.tmp", false, true);
    EXPECT_EQ(result.getText(), temp.getText() + u"\\name.tmp");
    EXPECT_TRUE(FileSystem::isFile(result)); // kept, empty
    // name.tmp was kept by the call before and is therefore taken. The next try replaces %1 by a
    // space and eight digits, starting at 1 because the plain name counted as try 0.
    FileSystem::generateTempFilename(result, u"name%1.tmp", false, false);
    EXPECT_EQ(result.getText(), temp.getText() + u"\\name 00000001.tmp");
    EXPECT_FALSE(FileSystem::exists(result)); // reserved and released
    // With true the plain name is skipped and the numbering starts at 0, so n%1 gives "n 00000000"
    // at once.
    FileSystem::generateTempFilename(result, u"n%1", true, true);
    EXPECT_EQ(result.getText(), temp.getText() + u"\\n 00000000");

    // An existing file is an ordinary false and not an exception. The second call fails because
    // the first left its file in place.
    EXPECT_TRUE(FileSystem::tryCreateTempFile(temp + u"once", false));
    EXPECT_FALSE(FileSystem::tryCreateTempFile(temp + u"once", false));

    const std::u16string tooLong = std::u16string(300, u'n') + u"%1";
    // The name in the reason has no number, so the failure comes from the first try. A name that
    // is too long must not be treated like one that is taken, or the search would go on through
    // the numbers in vain.
    expectException(raisedBy([&] { FileSystem::generateTempFilename(result, tooLong, false, false); }),
                    {&cat::MSG_CreateTempFileFailed,
                     u"Could not create temporary file: '" + temp.getText() + u"\\" + std::u16string(300, u'n') + u"'.",
                     &cat::FNC_generateTempFilename, &cat::CLS_FileSystem});
    // result still held the name from the last successful call. A failure clears it, so a caller
    // cannot go on with a stale path.
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(FileSystemOps, NoTemporaryFolderWhereNoneCanBeMade)
{
    write("users", "a file where the folder of the users belongs");
    expectException(raisedBy([] { FileSystem::getTempDirectory(); }),
                    {&cat::MSG_NoTempDirectory, u"Could not get a temporary directory.", &cat::FNC_getTempDirectory,
                     &cat::CLS_FileSystem, pathNotFound});
    // createUniqueTempDirectory needs the same folder and must pass the failure on instead of
    // choosing another place.
    EXPECT_TRUE(raisedBy([] { FileSystem::createUniqueTempDirectory(); }).has_value());
}

TEST_F(FileSystemOps, UniqueTemporaryDirectoriesArePrivateAndExclusive)
{
    const WindowsPath temp = FileSystem::getTempDirectory();
    const WindowsPath first = FileSystem::createUniqueTempDirectory();
    EXPECT_EQ(first.getText(), temp.getText() + u"\\Brenvik 00000000.tmp");
    struct stat st;
    // Asserted and not merely expected, because st is uninitialised if stat fails and the checks
    // below would read it.
    ASSERT_EQ(::stat(host::toHostPath(first.getText()).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // st_mode also holds the file type, so the mask keeps just the permission bits. 0700 gives
    // access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file already holding the next name is passed over.
    ASSERT_TRUE(FileSystem::tryCreateTempFile(temp + u"Brenvik 00000001.tmp", false));
    EXPECT_EQ(FileSystem::createUniqueTempDirectory().getText(), temp.getText() + u"\\Brenvik 00000002.tmp");

    // Threads never receive the same directory.
    std::vector<std::u16string> made(8);
    // made has its full size before the first thread starts, so the references to its elements
    // stay valid, and each thread writes only its own element. That is why no lock is needed.
    std::vector<std::thread> threads;
    for (auto& slot : made)
        threads.emplace_back([&slot] { slot = FileSystem::createUniqueTempDirectory().getText(); });
    // All threads are joined before made is read. A thread still joinable at the end of the test
    // would terminate the process.
    for (auto& t : threads)
        t.join();
    // The set drops equal texts, so its size reaches 8 only if all eight directories differ.
    EXPECT_EQ(std::set<std::u16string>(made.begin(), made.end()).size(), made.size());
}

TEST_F(FileSystemOps, SpecialFolders)
{
    EXPECT_EQ(FileSystem::getProgramFilesDirectory().getText(), u"C:\\Program Files");
    EXPECT_EQ(FileSystem::getCommonAppDataDirectory().getText(), u"C:\\ProgramData");
    EXPECT_EQ(FileSystem::getPersonalDirectory().getText(), u"C:\\users\\" + host::userName() + u"\\Documents");
    EXPECT_EQ(FileSystem::getSpecialFolder(kvr::os::FolderCommonDocuments).getText(), u"C:\\users\\Public\\Documents");
    // An id that is not known gives an empty path instead of an exception, so callers have to
    // check for it.
    EXPECT_TRUE(FileSystem::getSpecialFolder(0x7F).isEmpty());
}

} // namespace
