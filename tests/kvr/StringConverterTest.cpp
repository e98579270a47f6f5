/*
 * Checks StringConverter's readers and writers of numbers, bools, characters, index texts and
 * hexadecimal texts, for narrow and wide strings. Expected failures go through raisedMessage,
 * which turns a raised exception into its message id, so success and failure compare in one
 * expectation. Readers are strict unless a second argument of true asks for the tolerant reading,
 * which returns a value in the cases below where the strict one raises. The tests share no data of
 * their own, but the locale test changes process-wide state and has to put it back.
 */
#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

using kvr::StringConverter;

// Runs `conversion` and returns the id of the core message it raised, or nullopt.
std::optional<int> raisedMessage(const std::function<void()>& conversion)
{
    // The conversion's own result is lost here, so a test that also wants the value calls the
    // converter a second time.
    const auto raised = testsupport::raisedBy(conversion);
    if (!raised)
        return std::nullopt;
    // Ids are compared as bare numbers, so this check keeps an exception of another class with the
    // same id from passing as a converter message. It is not fatal: the id is still returned and
    // compared.
    EXPECT_EQ(raised->getClassEntry(), &kvr::cat::CLS_StringConverter);
    return raised->getMessageEntry()->id;
}

// Ids that raisedMessage is compared with. The ids 9, 22, 23, 24 and 36 are used once each and
// stand as literals in their tests.
constexpr int nullPointer = 4, decimals = 5, tooBig = 6, tooSmall = 7, notBool = 10, empty = 11, tooLong = 12,
              wrongFormat = 15, canNotConvert = 1;

struct IntCase {
    const char* text;
    std::optional<int> strictError; // message id, or none for success
    // Read only when strictError is empty, so the 0 in failing rows is a filler. A double holds
    // every 32-bit integer exactly, which keeps the comparison with an int exact.
    double strictValue;
    // Checked for every row, including those where the strict reading succeeds and both values
    // must agree.
    double tolerantValue;
};

TEST(StringToNumber, IntegerTable)
{
    // A leading blank is accepted, a trailing one is not. The tolerant reading cuts decimals
    // towards zero (-2.5 gives -2), keeps a readable start ("1e" gives 1) and stops at the nearest
    // limit (2147483648 gives 2147483647). A number beyond the range of double is different:
    // "1e999" gives 0, while the token "1.#INF" gives the upper limit.
    const IntCase cases[] = {
        {"12", {}, 12, 12},
        {" 12", {}, 12, 12},
        {"12 ", wrongFormat, 0, 12},
        {"abc", wrongFormat, 0, 0},
        {"", empty, 0, 0},
        {"1e3", {}, 1000, 1000},
        {"1.0", {}, 1, 1},
        {"+7", {}, 7, 7},
        {"2.5", decimals, 0, 2},
        {"-2.5", decimals, 0, -2},
        {"1e999", tooBig, 0, 0},
        {"-1e999", tooSmall, 0, 0},
        {"2147483647", {}, 2147483647, 2147483647},
        {"2147483648", tooBig, 0, 2147483647},
        {"-2147483648", {}, -2147483648.0, -2147483648.0},
        {"-2147483649", tooSmall, 0, -2147483648.0},
        {"0x10", wrongFormat, 0, 0},
        {"inf", wrongFormat, 0, 0},
        {"1.#INF", tooBig, 0, 2147483647},
        {"#NaN#", decimals, 0, 0},
        {"1e", wrongFormat, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(raisedMessage([&] { StringConverter::stringToInt(c.text); }), c.strictError);
        if (!c.strictError) {
            EXPECT_EQ(StringConverter::stringToInt(c.text), c.strictValue);
            // The wide reader gets the same characters, so the two readers cannot drift apart on
            // the accepted rows.
            EXPECT_EQ(StringConverter::wstringToInt(StringConverter::toWString(c.text)), c.strictValue);
        }
        EXPECT_EQ(StringConverter::stringToInt(c.text, true), c.tolerantValue);
    }
    // The cast gives the null pointer a type for overload resolution. Null and empty text are told
    // apart in the strict reading (4 against 11), while both give 0 in the tolerant one.
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToInt(static_cast<const char*>(nullptr)); }), nullPointer);
    EXPECT_EQ(StringConverter::stringToInt(static_cast<const char*>(nullptr), true), 0);
}

TEST(StringToNumber, RangesOfTheOtherTypes)
{
    // 32768 is one past the largest 16-bit signed value, and -32768 in the next check is the
    // smallest one that still fits.
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToShort("32768"); }), tooBig);
    EXPECT_EQ(StringConverter::stringToShort("-32768"), -32768);
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToUChar("-1"); }), tooSmall);
    EXPECT_EQ(StringConverter::stringToUChar("255"), 255);
    EXPECT_EQ(raisedMessage([] { StringConverter::wstringToUChar(u"256"); }), tooBig);
    EXPECT_EQ(StringConverter::stringToUInt("4294967295"), 4294967295u);
    EXPECT_EQ(StringConverter::wstringToULong(u"4294967295"), 4294967295u);
    // 4294967296 is 2 to the power of 32, the first value that no longer fits, next to the
    // accepted 4294967295 above.
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToUInt("4294967296"); }), tooBig);
    // Tolerant unsigned conversions keep the low 32 bits of the signed 64-bit value.
    EXPECT_EQ(StringConverter::stringToUInt("-1", true), 0xFFFFFFFFu);
    EXPECT_EQ(StringConverter::stringToLong("-5"), -5);
}

TEST(StringToNumber, FloatingPointAndSpecialTokens)
{
    EXPECT_EQ(StringConverter::stringToFloat("0"), 0.0f);
    EXPECT_EQ(StringConverter::stringToFloat("-1.5"), -1.5f);
    // 1e39 is an ordinary double but lies above the largest float, about 3.4e38, so the float
    // range has to be checked separately.
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToFloat("1e39"); }), tooBig);
    // The float reader refuses the infinity token as too big, whereas the double reader below
    // returns infinity for it. The NaN token is accepted by both.
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToFloat("1.#INF"); }), tooBig);
    EXPECT_TRUE(std::isnan(StringConverter::stringToFloat("#NaN#")));

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(StringConverter::stringToDouble("1.#INF"), inf);
    EXPECT_EQ(StringConverter::stringToDouble("-1.#inf"), -inf);
    // NaN never compares equal, hence isnan. The sign is checked too: "-1.#IND" must give a NaN
    // without the sign bit, and "5#NaN#" shows that digits may stand before the token.
    for (const char* nan : {"#NaN#", "1.#IND", "-1.#IND", "1.#QNAN", "5#NaN#"}) {
        const double v = StringConverter::stringToDouble(nan);
        EXPECT_TRUE(std::isnan(v)) << nan;
        EXPECT_FALSE(std::signbit(v)) << nan;
    }
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToDouble("2.#INF"); }), wrongFormat);
    // Underflow is no error: 1e-400 is below the smallest double above zero and becomes 0, while a
    // number that is too big raises.
    EXPECT_EQ(StringConverter::stringToDouble("1e-400"), 0.0);
    // The third argument is an additional decimal separator: with ',' both "1,5" and "1.5" read as
    // 1.5.
    EXPECT_EQ(StringConverter::stringToDouble("1,5", false, ','), 1.5);
    EXPECT_EQ(StringConverter::stringToDouble("1.5", false, ','), 1.5);
    EXPECT_EQ(StringConverter::wstringToDouble(u"1,5", false, u','), 1.5);
    // There is no digit grouping, so the comma counts as the decimal separator and the later point
    // makes the format wrong.
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToDouble("1,234.5", false, ','); }), wrongFormat);
}

TEST(StringToValue, BoolsAndCharacters)
{
    EXPECT_TRUE(StringConverter::stringToBool("YES"));
    EXPECT_TRUE(StringConverter::wstringToBool(u"On"));
    EXPECT_FALSE(StringConverter::stringToBool("off"));
    // Blanks are not skipped here, unlike in " 12" for the integer reader. Letter case does not
    // matter, as the words above show.
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToBool(" true"); }), notBool);
    EXPECT_FALSE(StringConverter::stringToBool("maybe", true));
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToBool(""); }), empty);

    EXPECT_EQ(StringConverter::stringToChar("a"), 'a');
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToChar("ab"); }), tooLong);
    EXPECT_EQ(StringConverter::stringToChar("ab", true), 'a');
    // U+00E9 has no strict narrow form here, and the byte E9 below has no strict wide one. Only
    // the tolerant reading takes the byte as the Latin-1 character; wide to wide has no such
    // limit.
    EXPECT_EQ(raisedMessage([] { StringConverter::wstringToChar(u"\u00E9"); }), canNotConvert);
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToWChar("\xE9"); }), canNotConvert);
    EXPECT_EQ(StringConverter::stringToWChar("\xE9", true), u'\u00E9');
    EXPECT_EQ(StringConverter::wstringToWChar(u"\u4E2D"), u'\u4E2D');
}

TEST(StringToValue, IndexTexts)
{
    EXPECT_EQ(StringConverter::wstringToIndex(u"[12]"), 12u);
    // Decimals are cut off (1.9 gives 1) although this is not the tolerant reading; stringToInt
    // raises for "2.5". A wrong format or a negative number still raises.
    EXPECT_EQ(StringConverter::wstringToIndex(u"[1.9]"), 1u);
    EXPECT_EQ(StringConverter::wstringToIndex(u"[ 3]"), 3u);
    EXPECT_EQ(raisedMessage([] { StringConverter::wstringToIndex(u"[3 ]"); }), wrongFormat);
    EXPECT_EQ(raisedMessage([] { StringConverter::wstringToIndex(u"[-1]"); }), tooSmall);
    // Three different ids: nothing between the brackets, no opening bracket, no closing bracket.
    EXPECT_EQ(raisedMessage([] { StringConverter::wstringToIndex(u"[]"); }), 22);
    EXPECT_EQ(raisedMessage([] { StringConverter::wstringToIndex(u"12]"); }), 23);
    EXPECT_EQ(raisedMessage([] { StringConverter::wstringToIndex(u"[12"); }), 24);
    EXPECT_EQ(StringConverter::indexToWString(12), u"[12]");
}

TEST(StringToValue, HexadecimalReadingNeverFails)
{
    EXPECT_EQ(StringConverter::hexWStringToInt(u"ff"), 255u);
    EXPECT_EQ(StringConverter::hexWStringToInt(u" 0XfF"), 255u);
    EXPECT_EQ(StringConverter::hexWStringToInt(u"zz"), 0u);
    // Reading stops at the first character that is no hexadecimal digit, so "12g4" gives 0x12 and
    // "zz", with no digit at all, gives 0.
    EXPECT_EQ(StringConverter::hexWStringToInt(u"12g4"), 0x12u);
    EXPECT_EQ(StringConverter::hexWStringToInt(u"-1"), 0xFFFFFFFFu);
    // Values too wide for the result keep their low bits: 0x12345 becomes 0x2345 in 16 bits, and
    // 0x1FF becomes 0xFF in 8.
    EXPECT_EQ(StringConverter::hexStringToUShort(u"12345"), 0x2345u);
    EXPECT_EQ(StringConverter::hexStringToUChar(u"1ff"), 0xFFu);
}

TEST(ValueToText, DecimalAndHexadecimal)
{
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(StringConverter::intToWString(-2147483647 - 1), u"-2147483648");
    EXPECT_EQ(StringConverter::uintToString(4294967295u), "4294967295");
    EXPECT_EQ(StringConverter::ucharToWString(255), u"255");
    EXPECT_EQ(StringConverter::int64ToWString(-9000000000LL), u"-9000000000");
    EXPECT_EQ(StringConverter::boolToWString(false), u"false");

    // The second argument selects capital letters, the third the number of digits, where 0 means
    // as many as the value needs.
    EXPECT_EQ(StringConverter::uintToHexWString(255u, false, 0), u"ff");
    EXPECT_EQ(StringConverter::uintToHexWString(255u, true, 4), u"00FF");
    // The digit count is exact, not a minimum: the leading 1 of 12345 is cut off.
    EXPECT_EQ(StringConverter::uintToHexWString(0x12345u, true, 4), u"2345");
    EXPECT_EQ(StringConverter::uintToHexWString(0u, true, 0), u"0");
    // Without a digit count the width follows the argument's type, 8 digits for 32 bits and 4 for
    // 16, so the braced types matter here.
    EXPECT_EQ(StringConverter::uintToHexWString(std::int32_t{-1}), u"FFFFFFFF");
    EXPECT_EQ(StringConverter::uintToHexWString(std::int16_t{-1}), u"FFFF");
    EXPECT_EQ(StringConverter::uintToHexWString(std::uint8_t{255}, false, 4), u"00ff");
    EXPECT_EQ(StringConverter::uintToHexString(0xABCu, true, 0), "ABC");
    // Two digits per byte with leading zeros, so the expected length follows the platform's
    // pointer size.
    EXPECT_EQ(StringConverter::pointerToWString(nullptr), std::u16string(2 * sizeof(void*), u'0'));
}

TEST(ValueToText, GeneralFloatingPointForm)
{
    // Whole numbers keep a trailing point, as in "100.". Small values change to an exponent of at
    // least three digits (0.0625 gives 6.25e-002), while 0.5 stays plain and 1e22 is written out
    // in full.
    const std::pair<double, const char16_t*> cases[] = {
        {1.5, u"1.5"},          {100.0, u"100."},      {0.5, u"0.5"},
        {0.0625, u"6.25e-002"}, {-2.0, u"-2."},        {1e22, u"10000000000000000000000."}, {0.0078125, u"7.8125e-003"},
        {0.0, u"0."},           {std::numeric_limits<double>::infinity(), u"1.#INF"},
        {-std::numeric_limits<double>::infinity(), u"-1.#INF"}, {std::nan(""), u"1.#QNAN"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(StringConverter::doubleToWString(value), text) << value;
    EXPECT_EQ(StringConverter::floatToString(0.25f), "0.25");
    // The second argument counts significant digits, not decimals: six of them turn 1234.5678 into
    // 1234.57.
    EXPECT_EQ(StringConverter::doubleToString(1234.5678, 6), "1234.57");
}

TEST(ValueToText, GeneralFormReadsBackExactly)
{
    // Exact equality is intended, so the text must carry enough digits to identify the double. The
    // list includes the smallest normal magnitude and the largest finite double.
    for (double v : {0.1, 1.0 / 3.0, 123456.789e-200, -2.2250738585072014e-308, 1.7976931348623157e308, 6.02e23})
        EXPECT_EQ(StringConverter::wstringToDouble(StringConverter::doubleToWString(v)), v) << v;
}

TEST(ValueToText, FixedPointForm)
{
    struct Case {
        double value;
        int decimals;
        char16_t separator;
        const char16_t* text;
    };
    // Halves round away from zero: -1.25 gives -1.3 and 0.5 gives 1. The carry may add a digit
    // (99.96 gives 100.0), and a result of zero loses its minus sign. Negative decimals round to a
    // power of ten and write it as an exponent, so 12345 with -2 gives 123E+2. Infinity ignores
    // the decimals.
    const Case cases[] = {
        {123.456, 2, u',', u"123,46"}, {0.05, 2, u'.', u"0.05"},  {0.001, 2, u'.', u"0.00"},
        {123.0, 0, u'.', u"123"},      {-0.3, 0, u'.', u"0"},     {-0.0001, 2, u'.', u"0.00"},
        {-1.25, 1, u'.', u"-1.3"},     {12345.0, -2, u'.', u"123E+2"}, {0.5, 0, u'.', u"1"}, {99.96, 1, u'.', u"100.0"},
        {9.5, 0, u'.', u"10"}, {40.0, -2, u'.', u"0E+2"}, {1e-300, 3, u'.', u"0.000"},
        {std::numeric_limits<double>::infinity(), 2, u'.', u"1.#INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringConverter::doubleToWString(c.value, c.decimals, c.separator), c.text) << c.value;
}

TEST(NarrowAndWide, Latin1IsTheNarrowForm)
{
    EXPECT_EQ(StringConverter::toWString("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(StringConverter::toString(u"caf\u00E9"), "caf\xE9");
    // A null pointer becomes the text "NULL" instead of raising, unlike in the strict number
    // readers.
    EXPECT_EQ(StringConverter::toString(static_cast<const char16_t*>(nullptr)), "NULL");
    EXPECT_EQ(StringConverter::toWString(static_cast<const char*>(nullptr)), u"NULL");
    // U+0100 is the first character beyond Latin-1. The two narrowing functions both refuse it,
    // but with different ids.
    EXPECT_EQ(raisedMessage([] { StringConverter::wcsToMbs(u"\u0100"); }), 9);
    EXPECT_EQ(raisedMessage([] { StringConverter::wstringToSingleByteString(u"\u0100"); }), 36);
    EXPECT_EQ(StringConverter::wstringToSingleByteString(u"\u00FF"), "\xFF");
    EXPECT_EQ(StringConverter::fromUtf8(StringConverter::toUtf8(u"Größe \u4E2D")), u"Größe \u4E2D");
}

TEST(Comparison, CaseFoldingIsLocaleFree)
{
    EXPECT_EQ(StringConverter::compareWStrings(u"ABC", u"abc", false), 0);
    EXPECT_EQ(StringConverter::compareWStrings(u"ÄRGER", u"ärger", false), 0);
    // Results are exactly -1, 0 or 1. With case respected, 'A' (65) comes before 'a' (97).
    EXPECT_EQ(StringConverter::compareWStrings(u"ABC", u"abc", true), -1);
    EXPECT_EQ(StringConverter::compareWStrings(std::u16string(u"b"), std::u16string(u"a"), true), 1);
    EXPECT_EQ(StringConverter::compareWStrings(std::u16string(u"ab"), std::u16string(u"AB"), false), 0);
    EXPECT_EQ(StringConverter::compareWStrings(std::u16string(u"a"), std::u16string(u"ab"), false), -1);
    // The difference lies in the last letter, c before d. Without folding, 'a' against 'A' would
    // already decide the other way.
    EXPECT_EQ(StringConverter::compareStrings("abc", "ABD", false), -1);
    EXPECT_TRUE(StringConverter::equalsIgnoreCase(u"Program Files", u"PROGRAM FILES"));
}

// Number texts must not follow the process locale, which a GUI application sets
// from the environment (a German locale writes and reads "1,5").
TEST(LocaleIndependence, GermanLocaleChangesNothing)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the text behind the returned pointer.
    const std::string saved = previous ? previous : "C";
    // A refused setlocale leaves the locale unchanged, so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
    EXPECT_EQ(StringConverter::stringToDouble("1.5"), 1.5);
    EXPECT_EQ(raisedMessage([] { StringConverter::stringToDouble("1,5"); }), wrongFormat);
    EXPECT_EQ(StringConverter::doubleToWString(1.5), u"1.5");
    EXPECT_EQ(StringConverter::doubleToWString(1234.5, 1, u'.'), u"1234.5");
    EXPECT_EQ(StringConverter::intToWString(1234567), u"1234567");
    // The locale belongs to the whole process, and later tests would otherwise run under the
    // German one.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
