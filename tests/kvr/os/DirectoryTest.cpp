/*
 * Exercises wildcard matching and path helpers, then searches real directories below the fixture's
 * prefix. DirectoryIterator steps through a single directory given by path, or through a
 * RecursiveFileSystemParser that it is handed and then owns. A default-constructed iterator marks
 * the end, and the fixture's helpers collect names until they reach it, so that a test compares
 * complete lists, order included. A directory that cannot be searched raises an exception at
 * construction, whereas one without matches simply starts at the end.
 */
#include "support/OsTestSupport.h"
#include "host/Text.h"
#include "kvr/StringConverter.h"
#include "kvr/os/DirectoryParser.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFileSystemParser.h"
#include "kvr/os/RecursiveFileSystemParser.h"

#include <vector>

namespace {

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

// Covers all 65536 UTF-16 code units. The counter is wider than char16_t because a 16-bit one
// would wrap from 0xFFFF to 0 and the loop would not end.
TEST(Wildcard, HostAndFrameworkFoldLetterCaseAlike)
{
    // Files found ignoring case by the host must compare equal in the framework.
    for (unsigned c = 0; c <= 0xFFFF; ++c)
        ASSERT_EQ(host::foldCase(char16_t(c)), kvr::StringConverter::foldCase(char16_t(c))) << std::hex << c;
}

TEST(Wildcard, CombineAndStripPaths)
{
    // An empty base adds no separator, so x stays a relative path instead of becoming \x.
    WindowsPath out;
    kvr::os::combinePaths(WindowsPath(), WindowsPath(u"x"), out);
    EXPECT_EQ(out.getText(), u"x");
    kvr::os::combinePaths(WindowsPath(u"C:\\a"), WindowsPath(u"x"), out);
    EXPECT_EQ(out.getText(), u"C:\\a\\x");
    // Stripping works in place on the result of the previous step, C:\a\x, and removes the
    // separator along with the base.
    kvr::os::stripBasePath(WindowsPath(u"C:\\a"), out);
    EXPECT_EQ(out.getText(), u"x");
    // A path shorter than the base has nothing left to keep; it becomes empty and no error is
    // raised.
    WindowsPath shorter(u"C:");
    kvr::os::stripBasePath(WindowsPath(u"C:\\long\\base"), shorter);
    EXPECT_EQ(shorter.getText(), u"");
}

class DirectoryWalk : public ostest::PrefixTest {
protected:
    // Collects names until the iterator equals the end iterator. If directories is given, it
    // receives one flag per name at the same index; flags are appended, so a caller reusing the
    // vector must clear it first.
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
    // Sorting by character code would put Sub before b.txt, since capitals have the lower codes.
    // The argument true leaves out the entries "." and "..", which the search with false further
    // down does return.
    EXPECT_EQ(names(DirectoryIterator(WindowsPath(u"C:\\d"), true), &directories),
              (std::vector<std::u16string>{u"A.xml", u"b.txt", u"c.XML", u"Sub"}));
    EXPECT_EQ(directories, (std::vector<bool>{false, false, false, true}));
    // The host directory is called d; asking for D shows that the lookup ignores case, as the
    // pattern does with c.XML.
    EXPECT_EQ(names(DirectoryIterator(WindowsPath(u"C:\\D"), u"*.xml", true)),
              (std::vector<std::u16string>{u"A.xml", u"c.XML"}));

    directories.clear();
    const auto all = names(DirectoryIterator(WindowsPath(u"C:\\d"), false), &directories);
    // Four entries plus "." and "..". The assertion stops the test here on a wrong count, before
    // the indexing below could run past the end.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], u".");
    EXPECT_EQ(all[1], u"..");
    EXPECT_TRUE(directories[0] && directories[1]);

    makeDirectory("empty");
    // An empty directory is not an error: the parser is constructed but not valid, and an iterator
    // over it equals the end at once.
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
    // Equality means the same running search, not the same arguments: two parsers over C:\d differ
    // although both stand on the file a.
    EXPECT_TRUE(one.equals(one));
    EXPECT_FALSE(one.equals(two)); // different searches
    RecursiveFileSystemParser tree(WindowsPath(u"C:\\d"), u"");
    RecursiveFileSystemParser other(WindowsPath(u"C:\\d"), u"*.none");
    EXPECT_FALSE(tree.equals(other));
    // Comparing parsers of different kinds counts as a programming mistake and is fatal instead of
    // yielding false.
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
    // Were the link followed, the walk would report link\never.txt.
    ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("t/link").c_str()), 0);

    // Each level is sorted ignoring case, and a directory's files appear at the place of its name:
    // sub, then top.txt, then Zed. The pattern selects files only; sub is entered although its
    // name does not match *.txt. Directories themselves are not reported, so empty leaves no
    // trace.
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
    // A path that names a file fails like a missing one: here too the system text speaks of the
    // path, not of a file.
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
    // Root passes over permission bits, so the check has to run as an unprivileged user, for whom
    // mode 0700 closes the directory. The message entry is the same as for a missing directory;
    // the attached system text tells the two apart.
    EXPECT_TRUE(holdsForUnprivilegedUser([] {
        const auto e = testsupport::raisedBy([] { DirectoryIterator it(WindowsPath(u"C:\\closed"), true); });
        return e && e->getMessageEntry() == &cat::MSG_CanNotFindFiles && e->getData() &&
               e->getData()->toWString() == kvr::markDeveloperText(u"Access is denied.\r\n");
    }));
}

} // namespace
