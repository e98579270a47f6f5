/*
 * Checks StringConverter's text helpers: filling placeholders, splitting and joining, trimming and
 * replacing, XML escaping, and laying digits out by a numeric pattern. The tests are independent
 * of each other and keep no shared state. Tables hold the cases where several rules meet, and a
 * refused pattern is recognised by the reason text of the exception.
 */
#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using kvr::StringConverter;

TEST(FormatString, PositionalArguments)
{
    EXPECT_EQ(StringConverter::formatString(u"%1 of %2", u"3", u"7"), u"3 of 7");
    // A placeholder has a single digit, so "%10" is argument 1 followed by a 0.
    EXPECT_EQ(StringConverter::formatString(u"%10", u"x"), u"x0");
    EXPECT_EQ(StringConverter::formatString(u"100%"), u"100%");
    EXPECT_EQ(StringConverter::formatString(u"%0 %%1", u"a"), u"%0 %a");
    // Inserted text is not searched again: the "%2" that comes from argument 1 stays as it is.
    EXPECT_EQ(StringConverter::formatString(u"%2%1", u"%2", u"b"), u"b%2");
    EXPECT_EQ(StringConverter::formatString(u"%9", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"nine"), u"nine");
}

TEST(SplitAndJoin, Pieces)
{
    struct Case {
        const char16_t* text;
        const char16_t* separator;
        std::vector<std::u16string> pieces;
    };
    // There is at least one piece, even for empty text, and an empty separator leaves the text
    // whole. In "aaab" the separator "aab" matches from the second character, after a partial
    // match at the first has failed.
    const Case cases[] = {
        {u"", u",", {u""}},
        {u"a,b,", u",", {u"a", u"b", u""}},
        {u"a,,b", u",", {u"a", u"", u"b"}},
        {u"a,b", u"", {u"a,b"}},
        {u"aaab", u"aab", {u"a", u""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        std::vector<std::u16string> pieces;
        StringConverter::split(c.text, c.separator, pieces);
        EXPECT_EQ(pieces, c.pieces);
        // A second container type, as split is not tied to vector. The four-iterator std::equal
        // also compares the lengths.
        std::deque<std::u16string> queue;
        StringConverter::split(c.text, c.separator, queue);
        EXPECT_TRUE(std::equal(queue.begin(), queue.end(), c.pieces.begin(), c.pieces.end()));
    }
    // An empty list drops the prefix and suffix too, so no "()" appears.
    EXPECT_EQ(StringConverter::join({}, u", ", u"(", u")"), u"");
    EXPECT_EQ(StringConverter::join({u"a", u"b"}, u", ", u"(", u")"), u"(a, b)");
}

TEST(TrimAndReplace, EdgeCases)
{
    EXPECT_EQ(StringConverter::trim(u"   "), u"");
    EXPECT_EQ(StringConverter::trim(u"  a b  "), u"a b");
    // The first flag trims the end, the second the start.
    EXPECT_EQ(StringConverter::trim(u"  a  ", true, false), u"  a");
    EXPECT_EQ(StringConverter::trim(u"xxaxx", false, true, u'x'), u"axx");

    std::u16string text = u"aaa";
    // The replacement contains the searched text, so inserted text must not be searched again or
    // this would not end: three letters become six.
    StringConverter::replaceAll(text, u"a", u"aa");
    EXPECT_EQ(text, u"aaaaaa");
    // An empty search text changes nothing.
    StringConverter::replaceAll(text, u"", u"b");
    StringConverter::replaceAll(text, u"a", u"a");
    EXPECT_EQ(text, u"aaaaaa");

    EXPECT_EQ(StringConverter::replace(u"Hello hello", u"HELLO", u"x", false), u"x x");
    EXPECT_EQ(StringConverter::replace(u"Hello hello", u"hello", u"bye", true), u"Hello bye");
    EXPECT_EQ(StringConverter::replace(u"aXbxc", u"x", u"--", false), u"a--b--c");

    EXPECT_EQ(StringConverter::replaceControlCharacters(u"a\tb\nc\u007F", u'_'), u"a_b_c_");
    // A replacement of 0 removes the control characters instead.
    EXPECT_EQ(StringConverter::replaceControlCharacters(u"a\tb", 0), u"ab");
    // The ß stays, so the result has as many characters as the input.
    EXPECT_EQ(StringConverter::toUpper(std::u16string(u"straße é")), u"STRAßE É");
    EXPECT_EQ(StringConverter::toLower(std::string("ABC")), "abc");
}

TEST(XmlEntities, EscapesEverythingOutsidePlainAscii)
{
    EXPECT_EQ(StringConverter::encodeXmlEntities(u"a<b & 'c'"), u"a&lt;b &amp; &apos;c&apos;");
    EXPECT_EQ(StringConverter::encodeXmlEntities(u"\t\"~>"), u"&#9;&quot;&#126;&gt;");
    EXPECT_EQ(StringConverter::encodeXmlEntities(u"\u00E9z{"), u"&#233;z&#123;");
    // The scan ends at the NUL even though the given length of 3 reaches beyond it.
    const char16_t withNul[] = {u'a', 0, u'b'};
    EXPECT_EQ(StringConverter::encodeXmlEntities(withNul, 3), u"a");
}

TEST(NumericFormat, PatternTable)
{
    struct Case {
        const char16_t* digits;
        const char16_t* pattern;
        const char16_t* result;
    };
    // A 0 pads with zeros, ? with blanks and # not at all; digits beyond the pattern are kept. A
    // minus sign takes up a place like a digit, so "-5" in "000" gives "0-5". Quoted parts are
    // copied, and a doubled quote inside them gives one quote.
    const Case cases[] = {
        {u"42", u"0000", u"0042"},      {u"1234", u"##", u"1234"},        {u"5", u"???", u"  5"},
        {u"7", u"\"Nr \"00", u"Nr 07"}, {u"123", u"\"Nr \"0", u"Nr 123"}, {u"123", u"", u"123"},
        {u"-5", u"000", u"0-5"},        {u"5", u"0\"a\"\"b\"", u"5a\"b"},  {u"12", u"#\" kg\"", u"12 kg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringConverter::integerNumberToNumericFormattedWString(c.digits, c.pattern), c.result)
            << std::u16string(c.pattern).size();
    // A decimal point, a quote left open and a letter outside quotes.
    for (const char16_t* bad : {u"0.0", u"\"open", u"x0"}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(bad));
        const auto e =
            testsupport::raisedBy([&] { StringConverter::integerNumberToNumericFormattedWString(u"5", bad); });
        EXPECT_TRUE(e) << "accepted an unsupported pattern";
        // Guarded instead of asserted, so that the remaining patterns are still tried.
        if (e) {
            EXPECT_EQ(e->getReason(), u"Unsupported numeric format.");
        }
    }
}

} // namespace
