/*
 * Checks UTF-8 decoding and encoding at three levels: fromUtf8 replaces invalid parts by U+FFFD,
 * utf8::decodeStrict returns nothing if a part is invalid, and utf8::decodeSequence judges the one
 * sequence at the start of the bytes. Tables go through the borders of the encoding, and the last
 * test sends code points through toUtf8 and back.
 */
#include "kvr/StringConverter.h"
#include "kvr/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kvr {
namespace {

// What each rule makes of a byte string: the text shown (invalid parts replaced), and
// the strict reading of names and arguments (nothing when a byte is invalid).
TEST(Utf8, ShownTextReplacesEachInvalidPartAndNamesRefuseIt)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string shown;
        bool strictValid;
    };
    // The number of U+FFFD matters. A sequence that was valid so far and then breaks off counts as
    // one part, so E2 82 gives one. Where the second byte can never follow the first, each byte
    // counts alone: after ED only 80 to 9F may come, so ED A0 80 gives three.
    const Case cases[] = {
        {"empty", "", u"", true},
        {"ascii", "Vantrel 1.6", u"Vantrel 1.6", true},
        {"two-byte sequence", "Caf\xC3\xA9", u"Caf\u00E9", true},
        {"three-byte sequence", "\xE2\x82\xAC 5", u"\u20AC 5", true},
        {"four-byte sequence", "\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        {"a Latin-1 byte alone", "Caf\xE9", u"Caf\uFFFD", false},
        {"a sequence cut short at the end", "a\xE2\x82", u"a\uFFFD", false},
        {"a lead byte before ascii", "\xC3(", u"\uFFFD(", false},
        {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"an overlong three-byte form", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD", false},
        {"a surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"a continuation byte alone", "\x80x", u"\uFFFDx", false},
        {"bytes never in UTF-8", "\xFE\xFF", u"\uFFFD\uFFFD", false},
        {"a four-byte form cut short before a valid one", "\xF0\x9F\x98\xC3\xA9", u"\uFFFD\u00E9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringConverter::fromUtf8(c.bytes), c.shown);
        const std::optional<std::u16string> strict = utf8::decodeStrict(c.bytes);
        EXPECT_EQ(strict.has_value(), c.strictValid);
        // For valid bytes both readings must give the same text; an empty optional must not be
        // dereferenced.
        if (strict) {
            EXPECT_EQ(*strict, c.shown);
        }
    }
}

// A reader of blocks waits for the rest of a sequence that is valid so far, and refuses
// at once one that cannot become valid.
TEST(Utf8, SequencesCutShortAreToldFromInvalidOnes)
{
    struct Case {
        std::string bytes;
        utf8::Status status;
        // Bytes the status covers: the whole sequence when valid, the bytes present when
        // truncated, and 1 when invalid, so that a caller can go on at the next byte.
        std::size_t length;
    };
    // E0 80 is invalid rather than truncated, because E0 needs a second byte from A0 upwards and
    // no further byte could repair it. In C3 A9 80 only the first two bytes are judged.
    const Case cases[] = {
        {"\xE2\x82", utf8::Status::Truncated, 2}, {"\xF0\x9F\x98", utf8::Status::Truncated, 3},
        {"\xF0", utf8::Status::Truncated, 1},     {"\xE0\x80", utf8::Status::Invalid, 1},
        {"\xED\xBF", utf8::Status::Invalid, 1},   {"\xF4\x90", utf8::Status::Invalid, 1},
        {"\xE2\x82\xAC", utf8::Status::Valid, 3}, {"\xC3\xA9\x80", utf8::Status::Valid, 2},
        {"\xC1\xBF", utf8::Status::Invalid, 1},   {"\xF5\x80\x80\x80", utf8::Status::Invalid, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const utf8::Sequence sequence = utf8::decodeSequence(c.bytes);
        EXPECT_EQ(sequence.status, c.status);
        EXPECT_EQ(sequence.length, c.length);
    }
}

// Qt took a leading U+FEFF for a byte-order mark and dropped it.
TEST(Utf8, EncodingKeepsEveryCharacterAndReplacesLoneSurrogates)
{
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows, and the a would become part of it. The b below is split off for the same reason.
    EXPECT_EQ(StringConverter::toUtf8(u"\uFEFFa"), std::string("\xEF\xBB\xBF") + "a");
    EXPECT_EQ(StringConverter::toUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}),
              std::string("a\xEF\xBF\xBD") + "b");
    EXPECT_EQ(StringConverter::toUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(StringConverter::toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf8, EveryCodePointSurvivesTheRoundTrip)
{
    // Every code point up to U+FFFF is tried, then every 97th to keep the test short.
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 97)) {
        // Surrogates are no characters of their own and come back as U+FFFD, so they cannot
        // survive the trip.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::u16string wide;
        utf8::appendUtf16(wide, c);
        const std::optional<std::u16string> back = utf8::decodeStrict(StringConverter::toUtf8(wide));
        // Fatal, because the next line dereferences the result and a general fault would otherwise
        // report thousands of times.
        ASSERT_TRUE(back.has_value()) << std::hex << unsigned(c);
        ASSERT_EQ(*back, wide) << std::hex << unsigned(c);
    }
}

} // namespace
} // namespace kvr
