// Narrow and wide text values: Latin-1 between the two widths, numbers read from and
// written to text.

#include "support/ValueTestSupport.h"

#include "kvr/Messages.h"
#include "kvr/base/data/String.h"
#include "kvr/base/data/WString.h"

#include <memory>

namespace {

using namespace kvr::base;
using namespace valuetest;

TEST(TextValues, Latin1BetweenNarrowAndWide)
{
    // Every byte widens to the character of the same code, and back.
    std::string allBytes;
    std::u16string allLatin1;
    // Where char is signed, codes from 128 up are negative in the narrow text. Widening must not
    // extend the sign: byte 0xE9 has to become 0x00E9, not 0xFFE9.
    for (int code = 1; code < 256; ++code) {
        allBytes.push_back(static_cast<char>(code));
        allLatin1.push_back(static_cast<char16_t>(code));
    }
    EXPECT_EQ(String(allBytes).toWString(), allLatin1);
    EXPECT_EQ(WString(allLatin1).toString(), allBytes);

    WString wide;
    // The byte 0x80 tells Latin-1 from similar code pages, since it must become the control
    // character U+0080 and not a printable one.
    wide.fromString("\xE9\x80\xFF", false);
    EXPECT_EQ(wide.getText(), u"\u00E9\u0080\u00FF");
    String narrow;
    narrow.fromWString(u"\u00E9\u00FF", false);
    EXPECT_EQ(narrow.getText(), "\xE9\xFF");

    // A character of 256 or more has no byte.
    const auto unwrapped = raisedBy([] { WString(u"a\u0100").toString(); });
    ASSERT_TRUE(unwrapped);
    EXPECT_EQ(unwrapped->getMessageEntry(), &kvr::cat::MSG_InvalidSingleByteCharacters);
    // Force changes nothing for text: there is no substitute character, and the target keeps its
    // old content in both cases.
    for (bool force : {false, true}) {
        SCOPED_TRACE(std::string("force ") + (force ? "true" : "false"));
        String target("kept");
        const auto e = raisedBy([&] { target.fromWString(u"\u20AC", force); });
        expectRaised(e, cat::MSG_CanNotConvert, "FNC_fromWString", "CLS_String");
        // The cause is dereferenced next, so the test has to stop here if either the error or its
        // cause is absent.
        ASSERT_TRUE(e && e->getCause());
        EXPECT_EQ(e->getCause()->getMessageEntry(), &kvr::cat::MSG_InvalidSingleByteCharacters);
        EXPECT_EQ(target.getText(), "kept");
    }

    // Null texts are empty texts.
    narrow.fromString(nullptr, false);
    wide.fromWString(nullptr, false);
    EXPECT_EQ(narrow.getText(), "");
    EXPECT_EQ(wide.getText(), u"");
}

// Every expected result is a double, which holds all 32-bit integers and character codes exactly,
// so one table can serve all targets.
struct ParseCase {
    const char* text;
    ValueTypeId target;
    std::optional<double> checked; // none: refused
    int converterMessage;          // the cause's id in the core catalogue when refused
    std::optional<double> forced;  // none: whatever the converter's tolerant reading gives
};

TEST(TextValues, NumbersReadFromTheTextOfBothWidths)
{
    // Forced reading takes the part of the text that makes sense: "4x" gives 4, "3,5" stops at the
    // comma and gives 3, and "xy" gives its first character. A number out of range goes to the
    // nearest bound, so "-32769" as Short gives -32768 and does not wrap round to 32767.
    const ParseCase cases[] = {
        {"42", ValueTypeIds::Int, 42, 0, 42},
        {"4x", ValueTypeIds::Int, {}, 15, 4},
        {"", ValueTypeIds::Long, {}, 11, 0},
        {"4000000000", ValueTypeIds::UInt, 4000000000.0, 0, 4000000000.0},
        {"4000000000", ValueTypeIds::ULong, 4000000000.0, 0, 4000000000.0},
        {"-1", ValueTypeIds::UInt, {}, 7, {}},
        {"-32769", ValueTypeIds::Short, {}, 7, -32768},
        {"255", ValueTypeIds::UChar, 255, 0, 255},
        {"3.5", ValueTypeIds::Double, 3.5, 0, 3.5},
        {"3,5", ValueTypeIds::Double, {}, 15, 3},
        {"0.25", ValueTypeIds::Float, 0.25, 0, 0.25},
        {"Yes", ValueTypeIds::Bool, 1, 0, 1},
        {"maybe", ValueTypeIds::Bool, {}, 10, 0},
        {"x", ValueTypeIds::Char, 'x', 0, 'x'},
        {"xy", ValueTypeIds::WChar, {}, 12, 'x'},
    };
    for (const ParseCase& c : cases) {
        // The same text is read once from a narrow and once from a wide value, and both must give
        // the same number or the same refusal.
        const std::unique_ptr<ValueType> values[] = {std::make_unique<String>(c.text),
                                                     std::make_unique<WString>(kvr::StringConverter::toWString(c.text))};
        for (const auto& value : values) {
            SCOPED_TRACE(typeName(value->getType()) + " '" + c.text + "' to " + typeName(c.target));
            if (c.checked) {
                EXPECT_EQ(readAs(*value, c.target, false), *c.checked);
            } else {
                const auto e = raisedBy([&] { readAs(*value, c.target, false); });
                // The names follow from the pair. "4x" read as Int from a String must report
                // FNC_toInt and CLS_String.
                expectRaised(e, cat::MSG_CanNotConvert, "FNC_to" + typeName(c.target),
                             "CLS_" + typeName(value->getType()));
                ASSERT_TRUE(e && e->getCause());
                EXPECT_EQ(e->getCause()->getMessageEntry()->id, c.converterMessage);
            }
            // The "-1" to UInt case has no forced number. It only has to get through without an
            // error.
            if (c.forced)
                EXPECT_EQ(readAs(*value, c.target, true), *c.forced);
            else
                EXPECT_NO_THROW(readAs(*value, c.target, true));
        }
    }
}

TEST(TextValues, NumbersWrittenAsTheirTextForms)
{
    String narrow;
    WString wide;
    // Compares both values with one expected text. The wide side is widened byte by byte, so
    // "\xE9" also stands for U+00E9.
    auto expectBoth = [&](const std::string& text) {
        EXPECT_EQ(narrow.getText(), text);
        EXPECT_EQ(wide.getText(), kvr::StringConverter::toWString(text));
    };
    // The comma operator runs both writes before the comparison, so each line checks one type in
    // both widths.
    narrow.fromBool(true, false), wide.fromBool(true, false), expectBoth("true");
    // A double is written with up to 40 decimals, which shows the exact binary value near 0.1 and
    // not the shortest form. Trailing zeros are dropped, as -2.5 on the next line shows.
    narrow.fromDouble(0.1, false), wide.fromDouble(0.1, false), expectBoth("0.1000000000000000055511151231257827021182");
    narrow.fromFloat(-2.5f, false), wide.fromFloat(-2.5f, false), expectBoth("-2.5");
    narrow.fromChar('\xE9', false), wide.fromChar('\xE9', false), expectBoth("\xE9");
    narrow.fromShort(-7, false), wide.fromShort(-7, false), expectBoth("-7");
    narrow.fromUInt(4294967295u, false), wide.fromUInt(4294967295u, false), expectBoth("4294967295");
    narrow.fromULong(1, false), wide.fromULong(1, false), expectBoth("1");
    // The lowest value is written as a subtraction because 2147483648 alone does not fit an int
    // and the minus sign is applied only afterwards.
    narrow.fromLong(-2147483647 - 1, false), wide.fromLong(-2147483647 - 1, false), expectBoth("-2147483648");
    // A UChar is written as a number, giving "200", while a Char is written as the character
    // itself.
    narrow.fromUChar(200, false), wide.fromUChar(200, false), expectBoth("200");
    narrow.fromWChar(u'\u00FC', false), wide.fromWChar(u'\u00FC', false), expectBoth("\xFC");

    // A wide character without a byte: the narrow value passes the converter's error on.
    wide.fromWChar(u'\u0100', false);
    EXPECT_EQ(wide.getText(), u"\u0100");
    const auto e = raisedBy([&] { narrow.fromWChar(u'\u0100', false); });
    ASSERT_TRUE(e);
    // The namespace of the message is enough to tell the two cases apart: the core converter's
    // error belongs to kvr, while the values' own refusals come from the catalogue of kvr::base.
    EXPECT_EQ(e->getMessageEntry()->ns, &kvr::ns::NS_kvr);
}

} // namespace
