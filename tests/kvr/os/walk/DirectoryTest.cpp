#include "support/OsTestSupport.h"
#include "host/Text.h"
#include "kvr/StringConverter.h"
#include "kvr/os/walk/BreadthFirstFileSystemParser.h"
#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/os/FileIdentity.h"
#include "kvr/os/Messages.h"
#include "kvr/os/walk/OsFileSystemParser.h"
#include "kvr/os/walk/RecursiveFileSystemParser.h"
#include "support/Deadline.h"
#include "support/PlantedTree.h"

#include <algorithm>
#include <dirent.h>
#include <optional>
#include <vector>

namespace {

using kvr::os::BreadthFirstFileSystemParser;
using kvr::os::DirectoryIterator;
using kvr::os::OsFileSystemParser;
using kvr::os::RecursiveFileSystemParser;
using kvr::os::WindowsPath;
namespace cat = kvr::os::cat;

TEST(Wildcard, MatchesAsWindowsDoes)
{
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool matches;
    };
    const Case cases[] = {
        {u"Log.XML", u"*.xml", true},   {u"abc", u"a?c", true},       {u"a.c", u"a?c", false},
        {u"file", u"file?", true},      {u"a", u"a?*", false},         {u"anything", u"*", true},
        {u"", u"*", true},              {u"abc", u"", false},          {u"", u"", true},
        {u"x.txt", u"*.xml", false},    {u"\u00C4rger", u"\u00E4*", true}, {u"a.b.c", u"*.c", true},
        {u"abcabc", u"*abc", true},     {u"ab", u"a**b", true},        {u"ab.", u"ab?", false},
        {u"a.txt", u"a?.txt", true},    {u"a.txt", u"a??.txt", true},  {u"ab.txt", u"a?.txt", true},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvr::os::matchWildcard(c.name, c.pattern), c.matches)
            << kvr::StringConverter::toUtf8(c.name) << " ~ " << kvr::StringConverter::toUtf8(c.pattern);
}

TEST(Wildcard, HostAndFrameworkFoldLetterCaseAlike)
{
    // Files found ignoring case by the host must compare equal in the framework.
    for (unsigned c = 0; c <= 0xFFFF; ++c)
        ASSERT_EQ(host::foldCase(char16_t(c)), kvr::StringConverter::foldCase(char16_t(c))) << std::hex << c;
}

TEST(Wildcard, CombineAndStripPaths)
{
    WindowsPath out;
    kvr::os::combinePaths(WindowsPath(), WindowsPath(u"x"), out);
    EXPECT_EQ(out.getText(), u"x");
    kvr::os::combinePaths(WindowsPath(u"C:\\a"), WindowsPath(u"x"), out);
    EXPECT_EQ(out.getText(), u"C:\\a\\x");
    kvr::os::stripBasePath(WindowsPath(u"C:\\a"), out);
    EXPECT_EQ(out.getText(), u"x");
    WindowsPath shorter(u"C:");
    kvr::os::stripBasePath(WindowsPath(u"C:\\long\\base"), shorter);
    EXPECT_EQ(shorter.getText(), u"");
}

class DirectoryWalk : public ostest::PrefixTest {
protected:
    std::vector<std::u16string> names(DirectoryIterator it, std::vector<bool>* directories = nullptr)
    {
        std::vector<std::u16string> out;
        for (; it != DirectoryIterator(); ++it) {
            out.push_back((*it).getText());
            if (directories)
                directories->push_back(it.isDirectory());
        }
        return out;
    }
    std::vector<std::u16string> walk(const WindowsPath& start, const std::u16string& pattern)
    {
        return names(DirectoryIterator(std::make_unique<RecursiveFileSystemParser>(start, pattern)));
    }
};

TEST_F(DirectoryWalk, ListsBareNamesSortedIgnoringCase)
{
    makeDirectory("d");
    for (const char* name : {"b.txt", "A.xml", "c.XML"})
        write(std::string("d/") + name, "x");
    makeDirectory("d/Sub");

    std::vector<bool> directories;
    EXPECT_EQ(names(DirectoryIterator(WindowsPath(u"C:\\d"), true), &directories),
              (std::vector<std::u16string>{u"A.xml", u"b.txt", u"c.XML", u"Sub"}));
    EXPECT_EQ(directories, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(names(DirectoryIterator(WindowsPath(u"C:\\D"), u"*.xml", true)),
              (std::vector<std::u16string>{u"A.xml", u"c.XML"}));

    directories.clear();
    const auto all = names(DirectoryIterator(WindowsPath(u"C:\\d"), false), &directories);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], u".");
    EXPECT_EQ(all[1], u"..");
    EXPECT_TRUE(directories[0] && directories[1]);

    makeDirectory("empty");
    OsFileSystemParser parser(WindowsPath(u"C:\\empty"), true);
    EXPECT_FALSE(parser.isValid());
    EXPECT_TRUE(DirectoryIterator(WindowsPath(u"C:\\empty"), true).isEnd());
    EXPECT_FALSE(DirectoryIterator(WindowsPath(u"C:\\empty"), true) != DirectoryIterator());
    EXPECT_TRUE(DirectoryIterator(WindowsPath(u"C:\\d"), u"*.none", true).isEnd());
}

TEST_F(DirectoryWalk, ParsersCompareAndTheEndIteratorIsFatal)
{
    makeDirectory("d");
    write("d/a", "x");
    OsFileSystemParser one(WindowsPath(u"C:\\d"), true);
    OsFileSystemParser two(WindowsPath(u"C:\\d"), true);
    EXPECT_TRUE(one.equals(one));
    EXPECT_FALSE(one.equals(two)); // different searches
    RecursiveFileSystemParser tree(WindowsPath(u"C:\\d"), u"");
    RecursiveFileSystemParser other(WindowsPath(u"C:\\d"), u"*.none");
    EXPECT_FALSE(tree.equals(other));
    EXPECT_THROW(one.equals(tree), kvr::FatalException);

    DirectoryIterator end;
    EXPECT_THROW(*end, kvr::FatalException);
    EXPECT_THROW(++end, kvr::FatalException);
}

TEST_F(DirectoryWalk, RecursiveWalkReportsFilesRelativeToTheStart)
{
    makeDirectory("t");
    makeDirectory("t/sub");
    makeDirectory("t/sub/deeper");
    makeDirectory("t/empty");
    makeDirectory("t/Zed");
    write("t/sub/a.txt", "x");
    write("t/sub/b.log", "x");
    write("t/sub/deeper/c.TXT", "x");
    write("t/Zed/z.txt", "x");
    write("t/top.txt", "x");
    makeDirectory("outside");
    write("outside/never.txt", "x");
    ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("t/link").c_str()), 0);

    EXPECT_EQ(walk(WindowsPath(u"C:\\t"), u"*.txt"),
              (std::vector<std::u16string>{u"sub\\a.txt", u"sub\\deeper\\c.TXT", u"top.txt", u"Zed\\z.txt"}));
    // The link is a file entry of its own, never a way into "outside".
    EXPECT_EQ(walk(WindowsPath(u"C:\\t"), u""),
              (std::vector<std::u16string>{u"link", u"sub\\a.txt", u"sub\\b.log", u"sub\\deeper\\c.TXT", u"top.txt",
                                           u"Zed\\z.txt"}));
    EXPECT_TRUE(walk(WindowsPath(u"C:\\t\\empty"), u"").empty());
    EXPECT_TRUE(walk(WindowsPath(u"C:\\t"), u"*.none").empty());
}

TEST_F(DirectoryWalk, MissingOrUnreadableDirectoriesCanNotBeSearched)
{
    write("file.txt", "x");
    for (const char16_t* path : {u"C:\\missing", u"C:\\file.txt", u"C:\\missing\\deeper"}) {
        ostest::expectException(testsupport::raisedBy([&] { DirectoryIterator it(WindowsPath(path), true); }),
                                {&cat::MSG_CanNotFindFiles, u"Can not find files.", &cat::FNC_start,
                                 &cat::CLS_DirectoryParser, u"The system cannot find the path specified.\r\n"});
    }
    EXPECT_TRUE(
        testsupport::raisedBy([] { RecursiveFileSystemParser tree(WindowsPath(u"C:\\missing"), u"*"); }).has_value());

    makeDirectory("closed");
    write("closed/x", "x");
    ASSERT_EQ(::chmod(prefix.host("closed").c_str(), 0700), 0);
    EXPECT_TRUE(holdsForUnprivilegedUser([] {
        const auto e = testsupport::raisedBy([] { DirectoryIterator it(WindowsPath(u"C:\\closed"), true); });
        return e && e->getMessageEntry() == &cat::MSG_CanNotFindFiles && e->getData() &&
               e->getData()->toWString() == kvr::markDeveloperText(u"Access is denied.\r\n");
    }));
}

// Bounds no test tree comes near.
constexpr BreadthFirstFileSystemParser::Bounds unbounded{1000000, 1000000, 1000000, 1000000};

// The paths a walk reports, to its end.
std::vector<std::u16string> reportedBy(BreadthFirstFileSystemParser& walk)
{
    std::vector<std::u16string> out;
    for (; walk.isValid(); walk.next())
        out.push_back(walk.getPath().getText());
    return out;
}

std::vector<std::u16string> breadthFirst(const WindowsPath& start, const std::u16string& pattern)
{
    BreadthFirstFileSystemParser walk(start, pattern, unbounded);
    return reportedBy(walk);
}

class BreadthFirstWalk : public DirectoryWalk {
protected:
    // t: top.txt, Zed\z.txt, sub\a.txt, sub\b.log, sub\deeper\c.TXT, empty\, link (to outside).
    void SetUp() override
    {
        for (const char* folder : {"t", "t/sub", "t/sub/deeper", "t/empty", "t/Zed", "outside"})
            makeDirectory(folder);
        for (const char* file :
             {"t/sub/a.txt", "t/sub/b.log", "t/sub/deeper/c.TXT", "t/Zed/z.txt", "t/top.txt", "outside/never.txt"})
            write(file, "x");
        ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("t/link").c_str()), 0);
    }
};

TEST_F(BreadthFirstWalk, ReportsEveryDepthInListingOrderBeforeTheNext)
{
    const struct {
        const char16_t* start;
        const char16_t* pattern;
        std::vector<std::u16string> files;
    } cases[] = {
        {u"C:\\t", u"*.txt", {u"top.txt", u"sub\\a.txt", u"Zed\\z.txt", u"sub\\deeper\\c.TXT"}},
        // The link is a file entry of its own, never a way into "outside".
        {u"C:\\t", u"", {u"link", u"top.txt", u"sub\\a.txt", u"sub\\b.log", u"Zed\\z.txt", u"sub\\deeper\\c.TXT"}},
        {u"C:\\t\\empty", u"", {}},
        {u"C:\\t", u"*.none", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(breadthFirst(WindowsPath(c.start), c.pattern), c.files)
            << kvr::StringConverter::toUtf8(c.start) << " " << kvr::StringConverter::toUtf8(c.pattern);

    for (const char16_t* path : {u"C:\\missing", u"C:\\t\\top.txt"})
        ostest::expectException(
            testsupport::raisedBy([&] { BreadthFirstFileSystemParser parser(WindowsPath(path), u"", unbounded); }),
            {&cat::MSG_CanNotFindFiles, u"Can not find files.", &cat::FNC_start, &cat::CLS_DirectoryParser,
             u"The system cannot find the path specified.\r\n"});
}

TEST_F(BreadthFirstWalk, StopsAtEachBoundAndPassesOverPathsTooLong)
{
    // C:\t\top.txt is 12 characters long, C:\t\sub\a.txt 14, C:\t\sub\deeper\c.TXT 21.
    using Bound = BreadthFirstFileSystemParser::Bound;
    const struct {
        const char* name;
        BreadthFirstFileSystemParser::Bounds bounds;
        std::vector<std::u16string> reported;
        std::optional<Bound> stoppedAt;
    } cases[] = {
        {"one folder opened: the start's files", {1, 100, 100, 100}, {u"link", u"top.txt"}, Bound::FolderOpenings},
        {"three folders opened: two levels",
         {3, 100, 100, 100},
         {u"link", u"top.txt", u"sub\\a.txt", u"sub\\b.log"},
         Bound::FolderOpenings},
        {"every folder opened",
         {5, 100, 100, 100},
         {u"link", u"top.txt", u"sub\\a.txt", u"sub\\b.log", u"Zed\\z.txt", u"sub\\deeper\\c.TXT"},
         std::nullopt},
        {"names of the start's listing only", {100, 5, 100, 100}, {u"link", u"top.txt"}, Bound::Names},
        {"not even the start's names", {100, 4, 100, 100}, {}, Bound::Names},
        {"three files", {100, 100, 3, 100}, {u"link", u"top.txt", u"sub\\a.txt"}, Bound::Files},
        {"exactly every file",
         {100, 100, 6, 100},
         {u"link", u"top.txt", u"sub\\a.txt", u"sub\\b.log", u"Zed\\z.txt", u"sub\\deeper\\c.TXT"},
         std::nullopt},
        {"paths up to 13 characters", {100, 100, 100, 13}, {u"link", u"top.txt"}, std::nullopt},
        {"paths up to 20 characters",
         {100, 100, 100, 20},
         {u"link", u"top.txt", u"sub\\a.txt", u"sub\\b.log", u"Zed\\z.txt"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BreadthFirstFileSystemParser walk(WindowsPath(u"C:\\t"), u"", c.bounds);
        EXPECT_EQ(reportedBy(walk), c.reported);
        EXPECT_EQ(walk.stoppedAtBound(), c.stoppedAt.has_value());
        EXPECT_EQ(walk.stoppedAt(), c.stoppedAt);
        EXPECT_FALSE(walk.getFolderLeftOut());
    }
}

// A folder stuffed with names (two hundred of 200 bytes, the bound of a listing lowered
// to 20,000 bytes) is left out of the walk, told with its path, and the walk goes on
// with the folders beside it; names that would make a path longer than the walk takes
// (400 of 250 bytes) are passed over as they are read and count nothing against that
// bound.
TEST_F(BreadthFirstWalk, AFolderOfLongNamesIsLeftOutAtItsByteBound)
{
    for (const char* folder : {"s", "s/long", "s/plain", "s/stuffed", "s/stuffed/inner"})
        makeDirectory(folder);
    for (const char* file : {"s/long/kept.txt", "s/plain/p.txt", "s/stuffed/inner/hidden.txt", "s/stuffed/s.txt"})
        write(file, "x");
    ASSERT_TRUE(testsupport::plantNames(prefix.host("s/stuffed"), 200, 200, "", ".txt"));
    ASSERT_TRUE(testsupport::plantNames(prefix.host("s/long"), 400, 250, "", ".txt"));
    BreadthFirstFileSystemParser::Bounds bounds = unbounded;
    bounds.pathLength = 259;
    bounds.listingBytes = 20000;

    BreadthFirstFileSystemParser walk(WindowsPath(u"C:\\s"), u"*.txt", bounds);
    EXPECT_EQ(reportedBy(walk), (std::vector<std::u16string>{u"long\\kept.txt", u"plain\\p.txt"}));
    EXPECT_FALSE(walk.stoppedAtBound());
    const kvr::LogItem* leftOut = walk.getFolderLeftOut();
    ASSERT_TRUE(leftOut);
    EXPECT_EQ(leftOut->getMessageEntry(), &cat::MSG_FolderLeftOutOfWalk);
    EXPECT_EQ(leftOut->getType(), kvr::LogTypeWarning);
    EXPECT_EQ(kvr::StringConverter::toUtf8(leftOut->getReason()),
              "The names in the folder 'C:\\s\\stuffed' take more than 20000 bytes; the folder is not walked.");
}

// A tree's own layout (two levels of folders named "1.<n>") is walked first: the files
// of its last level, then the rest of the tree breadth first without them, so that what
// lies beside or above the layout's folders spends no bound before they are read. The
// layout's listings take nothing else, and read names on an allowance of their own.
TEST_F(BreadthFirstWalk, TheLayoutIsWalkedFirstAndItsFilesOnce)
{
    for (const char* folder : {"r", "r/0", "r/0/x", "r/1.3", "r/1.3/1.3.0", "r/1.4", "r/1.4/1.4.0", "r/1.4/1.4.0/sub",
                               "r/1.4/1.4.0/sub/1.3.1", "r/1.4/notversion", "r/a", "r/a/1.2.0"})
        makeDirectory(folder);
    for (const char* file :
         {"r/x.uopt", "r/0/x/a.uopt", "r/1.3/1.3.0/Vorn.uopt", "r/1.4/v.uopt", "r/1.4/1.4.0/Vorn.uopt",
          "r/1.4/1.4.0/other.txt", "r/1.4/1.4.0/sub/1.3.1/deep.uopt", "r/1.4/notversion/n.uopt", "r/a/1.2.0/p.uopt"})
        write(file, "x");
    const auto version = [](std::u16string_view name) { return name.substr(0, 2) == u"1."; };
    BreadthFirstFileSystemParser::Layout layout{{version, version}, 100};
    const std::vector<std::u16string> layoutFirst = {u"1.3\\1.3.0\\Vorn.uopt",
                                                     u"1.4\\1.4.0\\Vorn.uopt",
                                                     u"x.uopt",
                                                     u"1.4\\v.uopt",
                                                     u"0\\x\\a.uopt",
                                                     u"1.4\\notversion\\n.uopt",
                                                     u"a\\1.2.0\\p.uopt",
                                                     u"1.4\\1.4.0\\sub\\1.3.1\\deep.uopt"};
    const struct {
        const char* name;
        BreadthFirstFileSystemParser::Bounds bounds;
        std::size_t layoutNames;
        std::vector<std::u16string> reported;
        bool stopped;
    } cases[] = {
        {"within every bound", unbounded, 100, layoutFirst, false},
        // The start directory, 1.3, 1.3.0, 1.4 and 1.4.0.
        {"the layout's folders opened, no other",
         {5, 100, 100, 100},
         100,
         {u"1.3\\1.3.0\\Vorn.uopt", u"1.4\\1.4.0\\Vorn.uopt", u"x.uopt"},
         true},
        // The start directory's five names, read again beyond the layout.
        {"names for the start directory's listing only",
         {100, 5, 100, 100},
         100,
         {u"1.3\\1.3.0\\Vorn.uopt", u"1.4\\1.4.0\\Vorn.uopt", u"x.uopt"},
         true},
        // 5 in the start directory, 1 and 3 at the first level, 1 and 3 at the second.
        {"the layout's allowance read to its end", unbounded, 13, layoutFirst, false},
        {"the layout's allowance too small", unbounded, 12, {u"1.3\\1.3.0\\Vorn.uopt"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layout.names = c.layoutNames;
        BreadthFirstFileSystemParser walk(WindowsPath(u"C:\\r"), u"*.uopt", c.bounds, layout);
        EXPECT_EQ(reportedBy(walk), c.reported);
        EXPECT_EQ(walk.stoppedAtBound(), c.stopped);
    }
    // Without a layout, the same tree breadth first.
    EXPECT_EQ(breadthFirst(WindowsPath(u"C:\\r"), u"*.uopt"),
              (std::vector<std::u16string>{u"x.uopt", u"1.4\\v.uopt", u"0\\x\\a.uopt", u"1.3\\1.3.0\\Vorn.uopt",
                                           u"1.4\\1.4.0\\Vorn.uopt", u"1.4\\notversion\\n.uopt", u"a\\1.2.0\\p.uopt",
                                           u"1.4\\1.4.0\\sub\\1.3.1\\deep.uopt"}));
}

// The file the tree's owner writes in each folder of the layout's last level is found by
// its name before that folder is listed, and reported there first: ten archives listed
// beside it, whose names sort before its own, spend no bound before it, and a folder
// left out for the bytes of its names, or whose listing ends the layout's allowance,
// still gives it.
TEST_F(BreadthFirstWalk, TheLayoutsFirstFileIsReportedBeforeWhatIsListedBesideIt)
{
    for (const char* folder : {"r", "r/1.4", "r/1.4/1.4.0", "r/1.5", "r/1.5/1.5.0"})
        makeDirectory(folder);
    write("r/1.4/1.4.0/Vorn.uopt", "x");
    write("r/1.5/1.5.0/Vorn.uopt", "x");
    ASSERT_TRUE(testsupport::plantNames(prefix.host("r/1.4/1.4.0"), 10, 10, "A", ".uopt"));
    std::vector<std::u16string> planted;
    for (int i = 0; i < 10; ++i)
        planted.push_back(u"1.4\\1.4.0\\Axxx" + kvr::StringConverter::intToWString(i) + u".uopt");
    const auto concat = [](std::vector<std::u16string> a, const std::vector<std::u16string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto version = [](std::u16string_view name) { return name.substr(0, 2) == u"1."; };
    BreadthFirstFileSystemParser::Bounds smallListings = unbounded;
    smallListings.listingBytes = 50;
    using Bound = BreadthFirstFileSystemParser::Bound;
    const struct {
        const char* name;
        const char16_t* firstFile;
        BreadthFirstFileSystemParser::Bounds bounds;
        // The data root's two names, one in each release folder, then those of 1.4.0.
        std::size_t layoutNames;
        std::vector<std::u16string> reported;
        std::optional<Bound> stoppedAt;
        bool leftOut;
    } cases[] = {
        {"within every bound", u"Vorn.uopt", unbounded, 100,
         concat(concat({u"1.4\\1.4.0\\Vorn.uopt"}, planted), {u"1.5\\1.5.0\\Vorn.uopt"}), std::nullopt, false},
        {"without a first file", u"", unbounded, 100,
         concat(planted, {u"1.4\\1.4.0\\Vorn.uopt", u"1.5\\1.5.0\\Vorn.uopt"}), std::nullopt, false},
        {"names past the bytes of a listing",
         u"Vorn.uopt",
         smallListings,
         100,
         {u"1.4\\1.4.0\\Vorn.uopt", u"1.5\\1.5.0\\Vorn.uopt"},
         std::nullopt,
         true},
        {"the layout's allowance ending in 1.4.0",
         u"Vorn.uopt",
         unbounded,
         8,
         {u"1.4\\1.4.0\\Vorn.uopt"},
         Bound::LayoutNames,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BreadthFirstFileSystemParser::Layout layout{{version, version}, c.layoutNames, c.firstFile};
        BreadthFirstFileSystemParser walk(WindowsPath(u"C:\\r"), u"*.uopt", c.bounds, layout);
        EXPECT_EQ(reportedBy(walk), c.reported);
        EXPECT_EQ(walk.stoppedAt(), c.stoppedAt);
        EXPECT_EQ(walk.getFolderLeftOut() != nullptr, c.leftOut);
    }
}

// The walk goes on from the folders it opened: a folder swapped for a link after its
// name was listed is not entered, and the walk takes nothing from where the link leads.
TEST_F(BreadthFirstWalk, AFolderSwappedForALinkAfterItWasListedIsPassedOver)
{
    BreadthFirstFileSystemParser walk(WindowsPath(u"C:\\t"), u"", unbounded);
    ASSERT_TRUE(walk.isValid());
    EXPECT_EQ(walk.getPath().getText(), u"link");
    ASSERT_EQ(::rename(prefix.host("t/sub").c_str(), prefix.host("moved").c_str()), 0);
    ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("t/sub").c_str()), 0);
    std::vector<std::u16string> rest;
    for (walk.next(); walk.isValid(); walk.next())
        rest.push_back(walk.getPath().getText());
    EXPECT_EQ(rest, (std::vector<std::u16string>{u"top.txt", u"Zed\\z.txt"}));
    EXPECT_FALSE(walk.stoppedAtBound());
}

// A file the walk reports is opened from the folder that listed it, by its listed name:
// what took the folder's path since then is never read. Opened so, hard links of one
// file tell one identity, and the link listed as a file is not opened.
TEST_F(BreadthFirstWalk, AFileIsOpenedFromTheFolderThatListedItAndTellsItsIdentity)
{
    write("t/top.txt", "top");
    write("t/sub/a.txt", "in sub");
    ASSERT_EQ(::link(prefix.host("t/top.txt").c_str(), prefix.host("t/Zed/top.txt").c_str()), 0);
    struct Met {
        std::u16string path;
        std::u16string folder;
        std::string bytes;
        std::optional<kvr::os::FileIdentity> identity;
    };
    std::vector<Met> met;
    BreadthFirstFileSystemParser walk(WindowsPath(u"C:\\t"), u"", unbounded);
    for (; walk.isValid(); walk.next()) {
        if (walk.getPath().getText() == u"sub\\a.txt") {
            // Swapped for a link to a folder with a file of the same name.
            ASSERT_EQ(::rename(prefix.host("t/sub").c_str(), prefix.host("moved").c_str()), 0);
            write("outside/a.txt", "outside");
            ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("t/sub").c_str()), 0);
        }
        const kvr::os::OpenFolder folder = walk.getFolder();
        kvr::os::OsFile file;
        Met one{walk.getPath().getText(), folder.getPath().getText(), {}, std::nullopt};
        if (testsupport::raisedBy([&] { ASSERT_TRUE(file.openInFolder(folder, walk.getName())); })) {
            met.push_back(one);
            continue;
        }
        one.identity = kvr::os::FileIdentity::of(file);
        char bytes[16] = {};
        one.bytes.assign(bytes, file.read(bytes, sizeof bytes));
        met.push_back(one);
    }
    ASSERT_EQ(met.size(), 7u);
    const auto at = [&](const char16_t* path) -> const Met& {
        const auto found = std::find_if(met.begin(), met.end(), [&](const Met& one) { return one.path == path; });
        EXPECT_NE(found, met.end()) << kvr::StringConverter::toUtf8(path);
        return *found;
    };
    EXPECT_FALSE(at(u"link").identity);
    EXPECT_EQ(at(u"top.txt").folder, u"C:\\t");
    EXPECT_EQ(at(u"top.txt").bytes, "top");
    EXPECT_EQ(at(u"sub\\a.txt").folder, u"C:\\t\\sub");
    EXPECT_EQ(at(u"sub\\a.txt").bytes, "in sub");
    EXPECT_EQ(at(u"sub\\b.log").bytes, "x");
    EXPECT_TRUE(at(u"top.txt").identity);
    EXPECT_EQ(at(u"top.txt").identity, at(u"Zed\\top.txt").identity);
    EXPECT_NE(at(u"top.txt").identity, at(u"Zed\\z.txt").identity);
    EXPECT_NE(at(u"Zed\\z.txt").identity, at(u"sub\\b.log").identity);
    EXPECT_FALSE(walk.stoppedAtBound());
}

// Far deeper than any path the host's path calls take: each folder is opened from the
// one above it, so the walk reaches the bottom, its time linear in the depth, with a
// handful of folders open at a time.
TEST_F(BreadthFirstWalk, ReachesTheBottomOfTenThousandLevels)
{
    makeDirectory("deep");
    const int bottom = testsupport::plantChain(prefix.host("deep"), 10000);
    ASSERT_GE(bottom, 0);
    ASSERT_TRUE(testsupport::writeFileAt(bottom, "bottom.txt", "x"));
    ::close(bottom);
    auto openDescriptors = [] {
        DIR* fds = ::opendir("/proc/self/fd");
        std::size_t count = 0;
        while (fds && ::readdir(fds))
            ++count;
        if (fds)
            ::closedir(fds);
        return count;
    };
    const std::size_t before = openDescriptors();
    {
        const testsupport::Deadline deadline(120, "the walk of ten thousand levels");
        BreadthFirstFileSystemParser walk(WindowsPath(u"C:\\deep"), u"*.txt", unbounded);
        ASSERT_TRUE(walk.isValid());
        std::u16string expected;
        for (int level = 0; level < 10000; ++level)
            expected += u"a\\";
        EXPECT_EQ(walk.getPath().getText(), expected + u"bottom.txt");
        EXPECT_LT(openDescriptors(), before + 32);
        walk.next();
        EXPECT_FALSE(walk.isValid());
    }
    testsupport::removePlantedTree(prefix.host("deep"));
    EXPECT_FALSE(exists("deep"));
}

} // namespace
