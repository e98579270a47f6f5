#include "support/ZipTestSupport.h"

#include "kvr/util/CentralZipDir.h"
#include "kvr/util/Messages.h"

namespace {

using kvr::os::WindowsPath;
using kvr::util::CentralZipDir;
using namespace ziptest;
namespace cat = kvr::util::cat;

RawZip threeEntries()
{
    RawZip zip;
    zip.entries = {{"b.txt", "bee"}, {"A.txt", "ay"}, {"dir/c.txt", "sea"}};
    return zip;
}

std::vector<std::u16string> pathsOf(CentralZipDir& directory)
{
    directory.readAll();
    std::vector<std::u16string> paths;
    for (std::uint32_t i = 0; i < directory.getCount(); ++i)
        paths.push_back(directory.getEntry(i)->path.getText());
    return paths;
}

// The end record must be the last candidate that fits the stream and points at a
// central header, wherever comments, stray signatures or other archives put
// "PK\5\6" bytes.
TEST(CentralZipDirTest, FindsTheTrueEndRecord)
{
    const std::string fakeRecord = std::string("PK\5\6") + std::string(12, '\0') + "\xFF\xFF\xFF\x7F" + std::string(2, '\0');
    struct Case {
        const char* name;
        std::string prefix;
        std::string comment;
    };
    const std::string olderArchive = [] {
        RawZip older;
        older.entries = {{"old.txt", "old"}};
        return older.build();
    }();
    const Case cases[] = {
        {"no comment", "", ""},
        {"100-byte comment", "", std::string(100, 'c')},
        {"fake record in the comment, same block", "", "xx" + fakeRecord + "yy"},
        {"fake record at the very end", "", std::string(40, 'c') + fakeRecord},
        {"signature bytes alone in the comment", "", "PK\5\6PK\5\6"},
        {"long comment across blocks with fakes", "", std::string(5000, 'c') + fakeRecord + std::string(3000, 'd') + fakeRecord},
        {"another archive before this one", olderArchive + std::string(100, 'x'), ""},
        {"executable bytes with signatures before", std::string(9000, 'M') + fakeRecord + "PK\5\6", "note"},
    };
    for (const Case& c : cases) {
        RawZip zip = threeEntries();
        zip.prefix = c.prefix;
        zip.comment = c.comment;
        // The archive was laid out after the prefix, offsets counted from the file start.
        auto stream = memoryStream(zip.build());
        CentralZipDir directory;
        ASSERT_NO_THROW(directory.open(stream.get(), false)) << c.name;
        EXPECT_EQ(directory.getCount(), 3u) << c.name;
        EXPECT_EQ(directory.getComment(), c.comment) << c.name;
        EXPECT_EQ(pathsOf(directory), (std::vector<std::u16string>{u"A.txt", u"b.txt", u"dir\\c.txt"})) << c.name;
    }
}

TEST(CentralZipDirTest, SignatureAcrossASearchBlockBoundaryIsFound)
{
    // Move the end record so that its signature straddles every offset around the
    // boundary of the first searched block.
    for (std::size_t shift = 0; shift < 8; ++shift) {
        RawZip zip = threeEntries();
        zip.comment = std::string(4088 + shift, 'z');
        auto stream = memoryStream(zip.build());
        CentralZipDir directory;
        ASSERT_NO_THROW(directory.open(stream.get(), false)) << shift;
        EXPECT_EQ(directory.getCount(), 3u);
    }
}

TEST(CentralZipDirTest, StreamsWithoutAValidEndRecordAreWrongFormat)
{
    const std::string valid = threeEntries().build();
    RawZip countTooLarge = threeEntries();
    countTooLarge.countOverride = 200;
    RawZip outside = threeEntries();
    outside.offsetShift = 100000;
    RawZip beforeHeaders = threeEntries();
    beforeHeaders.offsetShift = -5;
    std::string commentTooLong = valid;
    commentTooLong[commentTooLong.size() - 2] = 1;
    const std::pair<const char*, std::string> cases[] = {
        {"5000 bytes without record", std::string(5000, 'x')},
        {"record at offset 10 of 9000 bytes", std::string(10, 'x') + "PK\5\6" + std::string(8986, '\0')},
        {"10 bytes", std::string(10, 'x')},
        {"truncated archive", valid.substr(0, valid.size() - 1)},
        {"entry count larger than the directory", countTooLarge.build()},
        {"directory outside the stream", outside.build()},
        {"directory offset not at a header", beforeHeaders.build()},
        {"comment longer than the stream", commentTooLong},
    };
    for (const auto& [name, bytes] : cases) {
        auto stream = memoryStream(bytes);
        CentralZipDir directory;
        EXPECT_RAISES(directory.open(stream.get(), false), cat::MSG_WrongFormat);
    }
}

TEST(CentralZipDirTest, DamagedHeadersAreWrongFormatWhenReached)
{
    RawZip zip;
    for (int i = 0; i < 5; ++i)
        zip.entries.push_back({"file-with-a-longer-name-" + std::to_string(i), "x"});
    zip.countOverride = 6; // one more than there are; 6 * 46 still fits the directory
    std::string bytes = zip.build();
    auto stream = memoryStream(bytes);
    CentralZipDir directory;
    directory.open(stream.get(), false);
    // Headers are read lazily: the first entries are found before the bad one is met.
    EXPECT_NE(directory.find(WindowsPath(u"file-with-a-longer-name-0")), nullptr);
    EXPECT_NE(directory.find(WindowsPath(u"FILE-WITH-A-LONGER-NAME-4")), nullptr);
    EXPECT_RAISES(directory.find(WindowsPath(u"missing")), cat::MSG_WrongFormat);

    // A name that runs past the end record.
    RawZip longName;
    longName.entries = {{"a", "1"}, {"b", "2"}};
    bytes = longName.build();
    const std::size_t secondHeader = bytes.find(std::string("PK\1\2") + "\x1E\x03", bytes.find("PK\1\2") + 4);
    bytes[secondHeader + 28] = '\x7F';
    stream = memoryStream(bytes);
    CentralZipDir damaged;
    damaged.open(stream.get(), false);
    EXPECT_NE(damaged.find(WindowsPath(u"a")), nullptr);
    EXPECT_RAISES(damaged.readAll(), cat::MSG_WrongFormat);
}

TEST(CentralZipDirTest, HeadersWithExtraFieldsAndCommentsAreWalkedAndLookedUpLazily)
{
    RawZip zip;
    for (int i = 0; i < 1000; ++i)
        zip.entries.push_back({"entry" + std::to_string(i) + ".txt", "data", false,
                               i % 3 == 0 ? std::string("UT\5\0\1abcd") : std::string(),
                               i % 2 == 0 ? "comment " + std::to_string(i) : std::string()});
    zip.entries.push_back({"folder/", "", false, "", ""});
    auto stream = memoryStream(zip.build());
    CentralZipDir directory;
    directory.open(stream.get(), false);
    EXPECT_EQ(directory.getCount(), 1001u);

    const kvr::util::ZipEntry* first = directory.find(WindowsPath(u"ENTRY0.TXT"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path.getText(), u"entry0.txt");
    // Only the first header was read, so the first sorted record is that one.
    EXPECT_EQ(directory.getEntry(0), first);

    const kvr::util::ZipEntry* folder = directory.find(WindowsPath(u"folder"));
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->directory);
    EXPECT_EQ(directory.find(WindowsPath(u"entry1000.txt")), nullptr);

    const std::vector<std::u16string> paths = pathsOf(directory);
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
        return kvr::StringConverter::compareWStrings(a, b, false) < 0;
    }));
    // "." sorts before the digits: entry0.txt, entry1.txt and entry10.txt come first.
    EXPECT_EQ(directory.lowerBound(WindowsPath(u"entry100.txt")), 3u);
    EXPECT_EQ(directory.lowerBound(WindowsPath(u"zzz")), 1001u);
}

TEST(CentralZipDirTest, WriteRewritesTheDirectoryInPathOrderWithoutExtraFieldsAndKeepsTheComment)
{
    RawZip zip;
    zip.entries = {{"m.txt", "m", false, "UT\5\0\1abcd", "entry comment"}, {"dir/", "", false, "", ""}};
    zip.comment = "archive comment";
    const std::string original = zip.build();
    auto stream = memoryStream(original);
    {
        CentralZipDir directory;
        directory.open(stream.get(), false);
        auto added = std::make_unique<kvr::util::ZipEntry>();
        added->path = WindowsPath(u"a.txt");
        added->storedName = "a.txt";
        added->localHeaderOffset = directory.getDirectoryStart();
        directory.addEntry(std::move(added));
        EXPECT_TRUE(directory.isChanged());
        directory.write();
        EXPECT_FALSE(directory.isChanged());
    }
    const std::string rewritten = contentOf(*stream);
    CentralZipDir reread;
    reread.open(stream.get(), false);
    EXPECT_EQ(reread.getComment(), "archive comment");
    EXPECT_EQ(pathsOf(reread), (std::vector<std::u16string>{u"a.txt", u"dir", u"m.txt"}));
    // The directory entry keeps its trailing slash; no extra field or comment is left.
    EXPECT_TRUE(reread.getEntry(1)->directory);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reread.getEntry(i)->header.extraLength, 0);
        EXPECT_EQ(reread.getEntry(i)->commentLength, 0);
    }
    EXPECT_EQ(rewritten.find("entry comment"), std::string::npos);
}

TEST(CentralZipDirTest, AppendedDirectoryStartsAfterTheStreamsBytes)
{
    auto stream = memoryStream(std::string(777, 'E'));
    CentralZipDir directory;
    directory.open(stream.get(), true);
    EXPECT_EQ(directory.getCount(), 0u);
    EXPECT_EQ(directory.getDirectoryStart(), 777u);
    directory.markChanged();
    directory.write();
    const std::string bytes = contentOf(*stream);
    ASSERT_EQ(bytes.size(), 777u + 22u);
    EXPECT_EQ(get32(bytes, 777), 0x06054B50u);
    EXPECT_EQ(get32(bytes, 777 + 16), 777u);

    CentralZipDir reread;
    reread.open(stream.get(), false);
    EXPECT_EQ(reread.getCount(), 0u);
    EXPECT_EQ(reread.getDirectoryStart(), 777u);
}

} // namespace
