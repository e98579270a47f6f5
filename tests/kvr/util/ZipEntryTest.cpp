/*
 * Tests the two conversions a zip entry needs: local time to and from the packed DOS date and
 * time, and Windows paths to and from stored names. The time tests go through AnsiTime in both
 * directions and look at the ends of the year range. The name tests cover the stored form, the
 * choice of character set when reading a name back, and the refusal of paths that lead out of the
 * target folder. Each test walks a table of cases and traces the index of the one that fails.
 */
#include "support/ZipTestSupport.h"

#include "kvr/util/Messages.h"
#include "kvr/util/ZipEntry.h"

#include <clocale>

namespace {

using kvr::AnsiTime;
using kvr::os::WindowsPath;
using kvr::util::DosDateTime;
using kvr::util::ZipEntry;

TEST(DosDateTimeTest, PacksLocalTimeAndReadsItBack)
{
    struct Case {
        int year, month, day, hour, minute, second;
        std::uint16_t time, date;
        int backSecond;
    };
    // The time is hour * 2048 + minute * 32 + second / 2, the date (year - 1980) << 9 | month << 5
    // | day. So 2023 is stored as 43, and 59 seconds as 29, which reads back as 58. The years 1980
    // and 2107 are the ends of the seven-bit field, 0 and 127.
    const Case cases[] = {
        {2023, 6, 15, 13, 45, 30, 13 * 2048 + 45 * 32 + 15, (43 << 9) | (6 << 5) | 15, 30},
        // Odd seconds are halved down.
        {1999, 12, 31, 23, 59, 59, 23 * 2048 + 59 * 32 + 29, (19 << 9) | (12 << 5) | 31, 58},
        {1980, 1, 1, 0, 0, 0, 0, (1 << 5) | 1, 0},
        {2107, 12, 31, 12, 0, 0, 12 * 2048, (127 << 9) | (12 << 5) | 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        AnsiTime time;
        time.set(c.hour, c.minute, c.second, c.year, c.month, c.day);
        const DosDateTime dos = DosDateTime::fromAnsiTime(time);
        EXPECT_EQ(dos.time, c.time) << c.year;
        EXPECT_EQ(dos.date, c.date) << c.year;
        const AnsiTime back = dos.toAnsiTime();
        EXPECT_EQ(back.getYear(), c.year);
        EXPECT_EQ(back.getMonth(), c.month);
        EXPECT_EQ(back.getDay(), c.day);
        EXPECT_EQ(back.getHour(), c.hour);
        EXPECT_EQ(back.getMinute(), c.minute);
        EXPECT_EQ(back.getSecond(), c.backSecond);
    }
}

TEST(DosDateTimeTest, YearsOutsideTheFormAreClampedNotWrapped)
{
    // The whole time stamp moves to the earliest one, midnight on 1 January 1980, so the hour of
    // 10 is lost as well.
    AnsiTime early;
    early.set(10, 0, 0, 1975, 5, 5);
    const DosDateTime first = DosDateTime::fromAnsiTime(early);
    EXPECT_EQ(first.date, (1 << 5) | 1);
    EXPECT_EQ(first.time, 0);

    const DosDateTime invalid = DosDateTime::fromAnsiTime(AnsiTime(-1));
    EXPECT_EQ(invalid.date, (1 << 5) | 1);

    AnsiTime late;
    late.set(10, 0, 0, 2150, 5, 5);
    // Past the upper end the result is the last moment the form can hold, 31 December 2107 at
    // 23:59:58.
    const DosDateTime last = DosDateTime::fromAnsiTime(late);
    EXPECT_EQ(last.date, (127 << 9) | (12 << 5) | 31);
    EXPECT_EQ(last.time, 23 * 2048 + 59 * 32 + 29);
}

TEST(ZipEntryNames, StoredNameDropsDriveRootAndDotAndUsesSlashes)
{
    struct Case {
        std::u16string path;
        std::string stored;
        bool utf8;
    };
    const Case cases[] = {
        {u"dir\\sub\\file.txt", "dir/sub/file.txt", false},
        {u"C:\\dir\\file.txt", "dir/file.txt", false},
        {u".\\file.txt", "file.txt", false},
        {u"\\root\\file", "root/file", false},
        {u"noext", "noext", false},
        {u"Gr\u00F6\u00DFe\\\u00E4.txt", "Gr\xC3\xB6\xC3\x9F" "e/\xC3\xA4.txt", true},
        {u"\u65E5\u672C.xml", "\xE6\x97\xA5\xE6\x9C\xAC.xml", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // Starting from the opposite value makes a call that leaves the flag untouched fail.
        bool utf8 = !c.utf8;
        EXPECT_EQ(ZipEntry::toStoredName(WindowsPath(c.path), utf8), c.stored);
        EXPECT_EQ(utf8, c.utf8);
    }
}

TEST(ZipEntryNames, PathFromStoredNameFollowsTheUtf8FlagWhateverTheLocale)
{
    struct Case {
        std::string stored;
        std::uint16_t flags;
        std::u16string path;
        bool directory;
    };
    // The last cases look like UTF-8 but are not well formed: a lead byte without its
    // continuation, overlong forms (C0 A4, E0 9F BF), a surrogate (ED A0 80) and a value above
    // U+10FFFF (F4 90 80 80). One bad byte turns the whole name to the single-byte reading, so C3
    // A4 E4 gives three characters, not two.
    const Case cases[] = {
        {"a/b/c.txt", 0, u"a\\b\\c.txt", false},
        {"a/b/", 0, u"a\\b", true},
        {"", 0, u"", false},
        {"\xE4.txt", 0, u"\u00E4.txt", false},
        {"\xC3\xA4.txt", 0x0800, u"\u00E4.txt", false},
        {"\xE6\x97\xA5/", 0x0800, u"\u65E5", true},
        // A broken UTF-8 name still gives a path instead of failing.
        {"\xFF\xFE.txt", 0x0800, u"\uFFFD\uFFFD.txt", false},
        // Without the flag, well-formed UTF-8 beyond ASCII is UTF-8 (Info-ZIP's zip in
        // a UTF-8 locale); anything else keeps the single-byte code page.
        {"Gr\xC3\xBC\xC3\x9F"
         "e/\xC3\xA4nderung.txt",
         0, u"Gr\u00FC\u00DFe\\\u00E4nderung.txt", false},
        {"\xE6\x97\xA5/", 0, u"\u65E5", true},
        {"\xF0\x9F\x98\x80.txt", 0, u"\U0001F600.txt", false},
        {"Gr\xFC\xDF"
         "e.txt",
         0,
         u"Gr\u00FC\u00DF"
         "e.txt",
         false},
        {"\xC3", 0, u"\u00C3", false},
        {"\xC3\xA4\xE4", 0, u"\u00C3\u00A4\u00E4", false},
        {"\xC0\xA4", 0, u"\u00C0\u00A4", false},
        {"\xED\xA0\x80", 0, u"\u00ED\u00A0\u0080", false},
        {"\xF4\x90\x80\x80", 0, u"\u00F4\u0090\u0080\u0080", false},
        {"\xE0\x9F\xBF", 0, u"\u00E0\u009F\u00BF", false},
    };
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        for (const Case& c : cases) {
            SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
            ZipEntry entry;
            // The flags have to be set first, because setPathFromStoredName chooses the character
            // set by them.
            entry.header.flags = c.flags;
            entry.setPathFromStoredName(c.stored);
            EXPECT_EQ(entry.path.getText(), c.path) << c.stored << " in " << locale;
            EXPECT_EQ(entry.directory, c.directory) << c.stored;
            // The raw bytes stay as they were, even where the path loses its trailing slash or
            // gets replacement characters.
            EXPECT_EQ(entry.storedName, c.stored);
        }
    }
    // The locale belongs to the whole process, so later tests would otherwise run under the last
    // one set here.
    std::setlocale(LC_ALL, "C");
}

TEST(ZipEntryNames, EntryPathsThatLeaveTheTargetFolderAreRefused)
{
    // Dots matter only when ".." is a whole component; "..foo", "x.." and "..." are ordinary
    // names. Even a ".." that stays inside the folder, as in "a\\..", is refused. A colon is
    // refused anywhere, which covers drives and named streams alike.
    const std::pair<std::u16string, bool> cases[] = {
        {u"a\\b.txt", true},
        {u"..foo\\x..", true},
        {u"a\\...\\b", true},
        {u"..\\x", false},
        {u"a\\..\\..\\x", false},
        {u"a/../x", false},
        {u"a\\..", false},
        {u"..", false},
        {u"C:\\x", false},
        {u"C:x", false},
        {u"a\\b:stream", false},
        {u"\\x", false},
        {u"/x", false},
        {u"\\\\server\\share\\x", false},
        {u"", false},
    };
    for (const auto& [path, safe] : cases) {
        EXPECT_EQ(kvr::util::isSafeEntryPath(WindowsPath(path)), safe) << kvr::StringConverter::toUtf8(path);
        if (safe)
            EXPECT_NO_THROW(kvr::util::checkEntryPath(WindowsPath(path)));
        else
            EXPECT_RAISES(kvr::util::checkEntryPath(WindowsPath(path)), kvr::util::cat::MSG_UnsafeEntryPath);
    }
}

} // namespace
