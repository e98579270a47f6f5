/*
 * Checks which names the parsers over ZIP files and over embedded tables list, and in what order.
 * Each case picks a directory, a pattern and whether to recurse, wraps the matching parser in a
 * DirectoryIterator and compares the flattened listing with the expected names. The two kinds
 * differ on purpose in the expectations: ZIP listings come in path order without regard to letter
 * case and can include directories, while embedded listings keep the table's order and compare the
 * directory with exact case.
 */
#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/util/archive/EntryParsers.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvr::util {
namespace {

using base::SmartPointer;
using kvr::os::DirectoryIterator;
using kvr::os::WindowsPath;

// The listings depend on the names alone; the data is filler. Names are given with forward slashes
// and come back from the parsers with backslashes.
SmartPointer<Zipfile> zipOf(const std::vector<std::string>& names)
{
    ziptest::RawZip raw;
    for (const std::string& name : names)
        raw.entries.push_back({name, "data of " + name});
    return SmartPointer<Zipfile>(new Zipfile(ziptest::memoryStream(raw.build()).get(), false));
}

// "name" for a file, "name/" for a directory, in the order listed.
std::vector<std::string> listing(DirectoryIterator it)
{
    std::vector<std::string> names;
    // The trailing slash is the sole mark of a directory in the expected lists, so a file and a
    // directory of the same name cannot be confused.
    for (; !it.isEnd(); ++it)
        names.push_back(StringConverter::toUtf8((*it).getText()) + (it.isDirectory() ? "/" : ""));
    return names;
}

using Names = std::vector<std::string>;

// Shared by the ZIP and the embedded tests. An empty directory means the root, and an empty
// pattern lets every name through.
struct ListingCase {
    const char* name;
    const char16_t* directory;
    const char16_t* pattern;
    bool recursive;
    Names expected;
};

TEST(ZipfileParsers, Listings)
{
    // Deliberately out of path order and in mixed case, so that a sorted result cannot come from
    // the order of insertion. No directory has an entry of its own; the parsers must derive them
    // from the file names.
    const SmartPointer<Zipfile> zip =
        zipOf({"x.txt", "a/y.txt", "ab.txt", "a/z.xml", "a/b/c/d.txt", "Readme.XML", "a/q/r.xml", "B.TXT"});
    // Without recursion, directories follow the files, and each one listed holds a file directly.
    // At the root, a\b\c\d.txt gives a\b\c, a\q\r.xml gives a\q and a\y.txt gives a; a\b holds no
    // file itself and is left out. A pattern is matched against the last part of the path: ?.txt
    // accepts a\b\c\d.txt but not ab.txt, which has two characters before the dot.
    const ListingCase cases[] = {
        {"recursive at the root: every entry once, in path order",
         u"",
         u"",
         true,
         {"a\\b\\c\\d.txt", "a\\q\\r.xml", "a\\y.txt", "a\\z.xml", "ab.txt", "B.TXT", "Readme.XML", "x.txt"}},
        {"recursive below a, not ab.txt beside it",
         u"a",
         u"",
         true,
         {"a\\b\\c\\d.txt", "a\\q\\r.xml", "a\\y.txt", "a\\z.xml"}},
        {"recursive with a pattern", u"", u"*.xml", true, {"a\\q\\r.xml", "a\\z.xml", "Readme.XML"}},
        {"one level at the root: files, then directories",
         u"",
         u"",
         false,
         {"ab.txt", "B.TXT", "Readme.XML", "x.txt", "a\\b\\c/", "a\\q/", "a/"}},
        {"one level with a pattern: no directory", u"", u"*.xml", false, {"Readme.XML"}},
        {"one level below a: the directory that holds the deeper entry",
         u"a",
         u"",
         false,
         {"a\\y.txt", "a\\z.xml", "a\\b\\c/", "a\\q/"}},
        {"question mark: one character, any letter case",
         u"",
         u"?.txt",
         true,
         {"a\\b\\c\\d.txt", "a\\y.txt", "B.TXT", "x.txt"}},
        {"a directory given with a trailing separator", u"a\\", u"*.txt", false, {"a\\y.txt"}},
        {"a directory that is not there", u"nothing", u"", true, {}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowsPath directory(c.directory);
        // Recursion is chosen by the parser class here, not by a flag, and the two take their
        // pattern in different types.
        DirectoryIterator it =
            c.recursive
                ? DirectoryIterator(std::make_unique<RecursiveZipfileParser>(zip, directory, WindowsPath(c.pattern)))
                : DirectoryIterator(std::make_unique<ZipfileParser>(zip, directory, c.pattern));
        EXPECT_EQ(listing(std::move(it)), c.expected);
    }
}

TEST(ZipfileParsers, DeepEntryListsTheDirectoryThatHoldsIt)
{
    // With no file at any level between, the listing must go straight to a\b\c and not stop at
    // a\b.
    const SmartPointer<Zipfile> zip = zipOf({"a/b/c/d.txt"});
    EXPECT_EQ(listing(DirectoryIterator(std::make_unique<ZipfileParser>(zip, WindowsPath(u"a"), u""))),
              (Names{"a\\b\\c/"}));
}

TEST(ZipfileParsers, EqualsComparesThePosition)
{
    const SmartPointer<Zipfile> zip = zipOf({"a.txt", "b.txt"});
    // Two separate parsers over the same archive are equal while they stand at the same entry;
    // advancing one of them is enough to make them differ.
    RecursiveZipfileParser first(zip, WindowsPath(), WindowsPath());
    RecursiveZipfileParser second(zip, WindowsPath(), WindowsPath());
    EXPECT_TRUE(first.equals(second));
    second.next();
    EXPECT_FALSE(first.equals(second));
    ZipfileParser level(zip, WindowsPath(), u"");
    ZipfileParser other(zip, WindowsPath(), u"");
    EXPECT_TRUE(level.equals(other));
}

// Null data and size 0 are fine because listing looks at names alone. One entry spells its folder
// "Icons" to show that the case of the directory counts.
const EmbeddedFile table[] = {
    {nullptr, 0, 0, u"top.png"},     {nullptr, 0, 0, u"icons/small/a.png"}, {nullptr, 0, 0, u"icons/b.png"},
    {nullptr, 0, 0, u"Icons/c.png"}, {nullptr, 0, 0, u"icons/readme.txt"},
};

TEST(EmbeddedArchiveParser, Listings)
{
    // Unlike the ZIP parsers, this one keeps the table's order and reports no directories: the
    // root without recursion gives top.png and nothing for icons. Icons/c.png appears when listing
    // from the root but is missing from both listings of icons.
    const ListingCase cases[] = {
        {"root without recursion: names without a slash", u"", u"", false, {"top.png"}},
        {"root with recursion",
         u"",
         u"",
         true,
         {"top.png", "icons\\small\\a.png", "icons\\b.png", "Icons\\c.png", "icons\\readme.txt"}},
        {"a directory, letter case exact", u"icons", u"*.png", false, {"icons\\b.png"}},
        {"a directory with a trailing separator, recursive",
         u"icons\\",
         u"*.png",
         true,
         {"icons\\small\\a.png", "icons\\b.png"}},
        {"nothing matches", u"", u"*.gif", true, {}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listing(DirectoryIterator(std::make_unique<EmbeddedArchiveParser>(
                      std::begin(table), std::end(table), WindowsPath(c.directory), c.pattern, c.recursive))),
                  c.expected);
    }
}

} // namespace
} // namespace kvr::util
