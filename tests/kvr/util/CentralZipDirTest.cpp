/*
 * Checks how CentralZipDir finds, reads and rewrites the central directory at the end of a ZIP
 * archive. Archives are described in a RawZip, sometimes with a false count, offset or size or
 * with single bytes spoiled, then built into a memory stream and opened. open locates the end
 * record and settles the entry count; the headers are read later, by look-ups as far as they need
 * and by readAll to the end. So a bad end record is refused by open, a bad header only by the call
 * that reaches it.
 */
#include "support/ZipTestSupport.h"

#include "kvr/util/CentralZipDir.h"
#include "kvr/util/Messages.h"

#include <algorithm>

namespace {

using kvr::os::WindowsPath;
using kvr::util::CentralZipDir;
using namespace ziptest;
namespace cat = kvr::util::cat;

// The stored order b, A, dir/c differs from the sorted order the tests expect, so a directory that
// merely kept the stored order would fail. The slash is expected back as a backslash.
RawZip threeEntries()
{
    RawZip zip;
    zip.entries = {{"b.txt", "bee"}, {"A.txt", "ay"}, {"dir/c.txt", "sea"}};
    return zip;
}

std::vector<std::u16string> pathsOf(CentralZipDir& directory)
{
    // getCount is known from the end record right after open, but getEntry sees only the headers
    // read so far. Without readAll the loop would ask for positions not filled yet.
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
    // A complete 22-byte record: 4 signature bytes, 12 zeros for disk numbers, counts and
    // directory size, the directory offset 0x7FFFFFFF and a comment length of 0. At the very end
    // of a stream it fits exactly, so only its offset, far outside the stream, gives it away.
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
        // With the 22 bytes of the record, the signature starts 4110 bytes before the end of the
        // stream at shift 0 and 4117 bytes at shift 7. A search that looked at each block by
        // itself would miss a signature split between two.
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
    // Five bytes too low, the offset still lies inside the stream. A range check alone would
    // accept it, so the signature at that place has to be looked at.
    beforeHeaders.offsetShift = -5;
    RawZip sizeTooLarge = threeEntries();
    sizeTooLarge.sizeShift = 0xFEFF0000;
    std::string commentTooLong = valid;
    // The archive has no comment, so its last two bytes are the comment length, low byte first. A
    // 1 here announces one comment byte that the stream does not have.
    commentTooLong[commentTooLong.size() - 2] = 1;
    // The second case has 10 + 4 + 8986 = 9000 bytes. Its record is all zeros after the signature,
    // so it announces no comment although 8968 bytes follow it, and its directory offset 0 points
    // at an 'x'. The truncated archive keeps 21 of the 22 record bytes.
    const std::pair<const char*, std::string> cases[] = {
        {"5000 bytes without record", std::string(5000, 'x')},
        {"record at offset 10 of 9000 bytes", std::string(10, 'x') + "PK\5\6" + std::string(8986, '\0')},
        {"10 bytes", std::string(10, 'x')},
        {"truncated archive", valid.substr(0, valid.size() - 1)},
        {"entry count larger than the directory", countTooLarge.build()},
        {"directory outside the stream", outside.build()},
        {"directory offset not at a header", beforeHeaders.build()},
        {"directory size beyond the end record", sizeTooLarge.build()},
        {"comment longer than the stream", commentTooLong},
    };
    for (const auto& [name, bytes] : cases) {
        auto stream = memoryStream(bytes);
        CentralZipDir directory;
        EXPECT_RAISES(directory.open(stream.get(), false), cat::MSG_WrongFormat);
    }
}

// A memory stream that remembers the lowest position read from.
class ReadRecordingStream : public MemoryStream {
public:
    ReadRecordingStream() : MemoryStream(65536) {}
    std::uint32_t read(void* buffer, std::uint32_t count) override
    {
        // The position is noted before the base class reads, so it is the start of the range and
        // not its end.
        lowestRead = std::min(lowestRead, getPosition());
        return MemoryStream::read(buffer, count);
    }
    std::uint32_t lowestRead = 0xFFFFFFFF;
};

// The end record and the longest comment fill the last 65,557 bytes. The search for
// the record reads nothing before them: a large file that is no archive is refused
// after one short search, and an archive further back in it is not taken for it.
TEST(CentralZipDirTest, TheEndRecordIsLookedForOnlyWhereItCanLie)
{
    constexpr std::uint32_t span = 22 + 65535;
    RawZip longest = threeEntries();
    longest.prefix = std::string(100000, 'M');
    // The comment has exactly the maximum length, 40000 + 4 + 25531 = 65535 bytes, so the true
    // record starts on the first byte of the span. The stray signature lies nearer to the end and
    // has to be rejected without ending the search.
    longest.comment = std::string(40000, 'c') + "PK\5\6" + std::string(65535 - 40004, 'c');
    {
        auto stream = memoryStream(longest.build());
        CentralZipDir directory;
        ASSERT_NO_THROW(directory.open(stream.get(), false));
        EXPECT_EQ(directory.getComment(), longest.comment);
        EXPECT_EQ(pathsOf(directory), (std::vector<std::u16string>{u"A.txt", u"b.txt", u"dir\\c.txt"}));
    }

    const std::string olderArchive = threeEntries().build();
    // In the second case span - 21 = 65536 bytes follow the older archive. Its record then starts
    // 22 + 65536 = 65558 bytes before the end, one byte ahead of the span, and a comment of that
    // length would not fit the 16-bit length field. The third case has an empty record a megabyte
    // too early.
    const std::pair<const char*, std::string> notArchives[] = {
        {"a megabyte without a record", std::string(1 << 20, 'x')},
        {"an archive and then more than the longest comment", olderArchive + std::string(span - 21, 'x')},
        {"a megabyte after a record", "PK\5\6" + std::string(18, '\0') + std::string(1 << 20, 'x')},
    };
    for (const auto& [name, bytes] : notArchives) {
        SCOPED_TRACE(name);
        auto stream = kvr::base::makeSmartPointer<ReadRecordingStream>();
        stream->write(static_cast<const void*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
        stream->setPosition(0);
        CentralZipDir directory;
        EXPECT_RAISES(directory.open(stream.get(), false), cat::MSG_WrongFormat);
        EXPECT_GE(stream->lowestRead, bytes.size() - span);
    }
}

TEST(CentralZipDirTest, DamagedHeadersAreWrongFormatWhenReached)
{
    RawZip zip;
    for (int i = 0; i < 5; ++i)
        zip.entries.push_back({"file-with-a-longer-name-" + std::to_string(i), "x"});
    // Five names of 25 bytes make 5 * (46 + 25) = 355 bytes of headers, so the 276 bytes that six
    // need at least pass the check in open. The sixth header is then sought where the end record
    // begins, and the signature there is the wrong one.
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
    // Byte 28 of a central header is the low byte of the name length. 0x7F makes it 127, while
    // only the one-byte name and the 22-byte end record follow the 46 fixed bytes.
    bytes[secondHeader + 28] = '\x7F';
    stream = memoryStream(bytes);
    CentralZipDir damaged;
    damaged.open(stream.get(), false);
    EXPECT_NE(damaged.find(WindowsPath(u"a")), nullptr);
    EXPECT_RAISES(damaged.readAll(), cat::MSG_WrongFormat);
}

// A damaged fourth header after three good ones: the three stay found, in any mix
// of look-ups before and after the failure; what needs the rest raises each time.
TEST(CentralZipDirTest, DirectoryDamagedHalfWayKeepsItsGoodEntriesFound)
{
    RawZip zip;
    zip.entries = {{"c.txt", "3"}, {"a.txt", "1"}, {"b.txt", "2"}, {"d.txt", "4"}, {"e.txt", "5"}};
    std::string bytes = zip.build();
    std::size_t fourth = 0;
    // The first search starts at 0 and each later one a byte after the last hit, or it would find
    // the same signature again. Four rounds lead to the header of d.txt.
    for (int i = 0; i < 4; ++i)
        fourth = bytes.find("PK\1\2", fourth + (i ? 1 : 0));
    bytes[fourth + 2] = 'X';
    struct Step {
        const char* lookUp;
        bool found;
    };
    // The first order fails after a look-up has read one good header, the second before any
    // look-up, the third in a look-up for an entry behind the damage. "*" stands for the calls
    // that need the whole directory, readAll and lowerBound.
    const std::vector<std::vector<Step>> orders = {
        {{"c.txt", true}, {"*", false}, {"a.txt", true}, {"B.TXT", true}, {"c.txt", true}, {"d.txt", false}},
        {{"*", false}, {"b.txt", true}, {"a.txt", true}, {"*", false}, {"C.txt", true}},
        {{"e.txt", false}, {"a.txt", true}, {"c.txt", true}, {"b.txt", true}},
    };
    for (std::size_t order = 0; order < orders.size(); ++order) {
        auto stream = memoryStream(bytes);
        CentralZipDir directory;
        directory.open(stream.get(), false);
        for (const Step& step : orders[order]) {
            SCOPED_TRACE(testing::Message() << "order " << order << ", " << step.lookUp);
            if (std::string(step.lookUp) == "*") {
                EXPECT_RAISES(directory.readAll(), cat::MSG_WrongFormat);
                EXPECT_RAISES(directory.lowerBound(WindowsPath(u"b.txt")), cat::MSG_WrongFormat);
            } else if (step.found) {
                const kvr::util::ZipEntry* entry = directory.find(WindowsPath(kvr::StringConverter::toWString(step.lookUp)));
                ASSERT_NE(entry, nullptr);
                // The stored names are all lower case, so looking up B.TXT must return the stored
                // spelling b.txt. The lambda lowers the look-up to get that expected text.
                EXPECT_EQ(kvr::StringConverter::toUtf8(entry->path.getText()), [&] {
                    std::string lower = step.lookUp;
                    for (char& c : lower)
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    return lower;
                }());
            } else {
                EXPECT_RAISES(directory.find(WindowsPath(kvr::StringConverter::toWString(step.lookUp))),
                              cat::MSG_WrongFormat);
            }
        }
    }
}

// Counts that would hide entries: an end record counting fewer headers than its
// directory holds, and a ZIP64 end record with more entries than the classic one.
TEST(CentralZipDirTest, CountsThatHideEntriesAreRefused)
{
    RawZip fewer = threeEntries();
    // Two headers fit easily, so open has no reason to refuse this count. readAll is what notices
    // the third header left over behind the two counted ones.
    fewer.countOverride = 2;
    {
        auto stream = memoryStream(fewer.build());
        CentralZipDir directory;
        directory.open(stream.get(), false);
        EXPECT_RAISES(directory.readAll(), cat::MSG_WrongFormat);
    }

    // A ZIP64 end record and locator between the directory and the end record.
    auto withZip64 = [](std::uint64_t zip64Count) {
        const std::string plain = threeEntries().build();
        const std::size_t end = plain.size() - 22;
        const std::uint32_t size = get32(plain, end + 12);
        const std::uint32_t offset = get32(plain, end + 16);
        std::string zip64;
        put32(zip64, 0x06064B50);
        // The record's own size leaves out its first 12 bytes: 56 - 12 = 44. This size and the
        // four values in the loop are 64 bits wide, written low half first.
        put32(zip64, 44);
        put32(zip64, 0);
        put16(zip64, 45);
        put16(zip64, 45);
        put32(zip64, 0);
        put32(zip64, 0);
        for (std::uint64_t value : {zip64Count, zip64Count, std::uint64_t(size), std::uint64_t(offset)}) {
            put32(zip64, static_cast<std::uint32_t>(value));
            put32(zip64, static_cast<std::uint32_t>(value >> 32));
        }
        std::string locator;
        put32(locator, 0x07064B50);
        put32(locator, 0);
        put32(locator, static_cast<std::uint32_t>(end));
        put32(locator, 0);
        put32(locator, 1);
        return plain.substr(0, end) + zip64 + locator + plain.substr(end);
    };
    {
        auto stream = memoryStream(withZip64(3));
        CentralZipDir directory;
        directory.open(stream.get(), false);
        EXPECT_EQ(pathsOf(directory), (std::vector<std::u16string>{u"A.txt", u"b.txt", u"dir\\c.txt"}));
    }
    // 65537 is 0x10001, so cut to 16 bits it would read as 1. open refuses this count, while the
    // ZIP64 count of 3, which agrees with the classic record, is accepted.
    auto stream = memoryStream(withZip64(65537));
    CentralZipDir directory;
    EXPECT_RAISES(directory.open(stream.get(), false), cat::MSG_ArchiveTooLarge);
}

// Info-ZIP keeps the UTF-8 form of a name it stored otherwise in an extra field,
// valid only for the stored name whose CRC-32 it carries.
TEST(CentralZipDirTest, UnicodePathFieldNamesTheEntryWhenItMatches)
{
    // The literals are split because the e of e.txt is a hexadecimal digit and would be drawn into
    // the escape before it.
    const std::string latin = "Gr\xFC\xDF" "e.txt";
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e.txt";
    const std::uint32_t crc = crcOf(latin);
    struct Case {
        const char* name;
        std::string stored;
        std::string extra;
        std::uint16_t flags;
        std::u16string path;
    };
    // Info-ZIP on Linux stores the UTF-8 bytes without the flag; read as the
    // single-byte code page they would be another name.
    const std::string other("UT\5\0\1abcd", 9);
    const std::u16string gruesse = u"Gr\u00FC\u00DFe.txt";
    std::string badLength = unicodePathField("Fremd.txt", crc);
    // Bytes 2 and 3 hold the length of the field. 0x7F makes it at least 127, more than the extra
    // data has, so the field must be passed over and the stored name used.
    badLength[2] = '\x7F';
    // A field replaces the stored name only if its CRC matches, even when that name is plain
    // ASCII. With crc + 1 it does not match and the single-byte stored name counts. In the last
    // case the CRC matches, but flag 0x0800 already marks the stored name as UTF-8, so Fremd.txt
    // is ignored.
    const Case cases[] = {
        {"matching field", utf8, unicodePathField(utf8, crcOf(utf8)), 0, gruesse},
        {"after another field", utf8, other + unicodePathField(utf8, crcOf(utf8)), 0, gruesse},
        {"ASCII name, field for it", "plain.txt", unicodePathField(utf8, crcOf("plain.txt")), 0, gruesse},
        {"field of another stored name", latin, unicodePathField("Fremd.txt", crc + 1), 0, gruesse},
        {"field longer than the extra", latin, badLength, 0, gruesse},
        {"UTF-8 flag wins", utf8, unicodePathField("Fremd.txt", crcOf(utf8)), 0x0800, gruesse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawZip zip;
        zip.entries = {{c.stored, "x", false, c.extra, "", c.flags}};
        auto stream = memoryStream(zip.build());
        {
            CentralZipDir directory;
            directory.open(stream.get(), false);
            ASSERT_NE(directory.find(WindowsPath(c.path)), nullptr);
            // A rewritten directory names the entry the same way.
            directory.markChanged();
            directory.write();
        }
        CentralZipDir reread;
        reread.open(stream.get(), false);
        EXPECT_NE(reread.find(WindowsPath(c.path)), nullptr);
    }
}

TEST(CentralZipDirTest, HeadersWithExtraFieldsAndCommentsAreWalkedAndLookedUpLazily)
{
    RawZip zip;
    // The two conditions mix headers with and without extra data and a comment: entry 0 has both,
    // entry 1 neither. One length wrongly skipped would lose the place of all later headers.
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
    // The numbers stop at 999, so this name is missing. With a sound directory a miss gives a null
    // pointer, not the exception a damaged one raises.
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
    zip.entries = {{"m.txt", "m", false, std::string("UT\5\0\1abcd", 9), "entry comment"}, {"dir/", "", false, "", ""}};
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
    EXPECT_TRUE(endsWithEndRecord(rewritten));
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

    // Rewritten shorter, the directory leaves nothing of the old one behind it.
    stream = memoryStream(original);
    CentralZipDir shorter;
    shorter.open(stream.get(), false);
    shorter.markChanged();
    shorter.write();
    // The extra field took 9 bytes and "entry comment" 13, so the stream must shrink by 22. If it
    // were not cut, old bytes would stay behind the new end record.
    EXPECT_EQ(contentOf(*stream).size(), original.size() - 9 - 13);
    EXPECT_TRUE(endsWithEndRecord(contentOf(*stream)));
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
    // Without entries the directory is empty and its offset is the place of the end record itself.
    // Opening it again must accept that, although no central header stands there.
    EXPECT_EQ(get32(bytes, 777 + 16), 777u);

    CentralZipDir reread;
    reread.open(stream.get(), false);
    EXPECT_EQ(reread.getCount(), 0u);
    EXPECT_EQ(reread.getDirectoryStart(), 777u);
}

} // namespace
