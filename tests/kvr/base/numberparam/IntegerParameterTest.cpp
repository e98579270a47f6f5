/*
 * Exercises the integer parameter classes, mostly through the helper make, which builds a
 * parameter of a chosen class with a unit, a format and limits. Numbers are followed both ways: a
 * text is validated into a code (0 accepted, 1 too small, 2 too big, 3 unreadable) and a value,
 * and a value held in an Array is written back as text in the parameter's format and unit. The
 * same codes then select the validation messages. The remaining tests cover the stored array form,
 * the identity and type limits of the classes, and the events their setters send, where a change
 * made with silent stays unreported.
 */
#include "kvr/base/numberparam/IntParameter.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/numberparam/LongParameter.h"
#include "kvr/base/numberparam/ShortParameter.h"
#include "kvr/base/numberparam/UCharParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/numberparam/ULongParameter.h"
#include "kvr/base/unit/UnitManager.h"

#include "support/ArrayTestSupport.h"
#include "support/ParameterTestSupport.h"
#include "support/Raises.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::Iid;
using kvr::test::caller;
using kvr::test::ChangeEventRecorder;
using kvr::test::silent;
using testsupport::raises;

using kvr::test::marker;

// P has to be named at every call because no argument reveals it. An empty unit pointer gives a
// parameter without a unit, and the default limits are those of the type itself. The default value
// passed is 0 even when the limits exclude it, as with 10 to 20 further down, so the constructor
// must accept a default outside its range.
template <class P>
P make(const SmartPointer<Unit>& unit = {}, std::int32_t format = IntegerNumberParameter::Decimal,
       typename P::Scalar minimum = P::lowest, typename P::Scalar maximum = P::highest)
{
    return P(u"n", u"N", true, true, u"", u"", u"", unit, format, 0, minimum, maximum, {});
}

// Millimetres are the default unit of lengths; centimetres are shown.
using kvr::test::centimetre;

TEST(IntegerParameter, DecimalTextsAreReadIntoCodes)
{
    // value is compared just for code 0; the zeros in the refused cases are fillers.
    struct Case {
        const char16_t* text;
        std::int32_t code;
        std::int32_t value;
    };
    // Blanks around a number are ignored, but an empty text is a format error and does not count
    // as 0. The two overflowing texts lie one step outside the signed 32-bit range: 2147483648
    // gives 2 and -2147483649 gives 1, while 2147483647 is still read.
    const Case cases[] = {
        {u" 12 ", 0, 12},         {u"-7", 0, -7},          {u"", 3, 0},          {u"1.5", 3, 0},
        {u"12a", 3, 0},           {u"2147483648", 2, 0},   {u"-2147483649", 1, 0}, {u"2147483647", 0, 2147483647},
    };
    const IntParameter parameter = make<IntParameter>();
    for (const Case& c : cases) {
        // The case number comes from the distance of c to the first element, which works because c
        // is a reference into the array; a copy of the element would have an unrelated address.
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // No accepted case expects -99, so a reader that returned 0 without writing its output
        // would be noticed.
        std::int32_t value = -99;
        // The char16_t text is narrowed character by character for the failure output, which loses
        // nothing as the texts here are plain ASCII.
        EXPECT_EQ(parameter.validateEditValue(c.text, value, IntParameter::Decimal, true), c.code)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (c.code == 0) {
            EXPECT_EQ(value, c.value);
        }
        // The short form must give the same code as the long one for a parameter in decimal
        // format.
        EXPECT_EQ(parameter.validateEditValue(c.text), c.code);
    }

    // The reader's own range comes before the parameter's.
    const UCharParameter byte = make<UCharParameter>({}, 0, 10, 20);
    EXPECT_EQ(byte.validateEditValue(u"256"), 2);
    // A reader that wrapped -1 to 255 would report it as too big for the limit of 20; code 1 shows
    // that the sign is seen before the text becomes a UChar.
    EXPECT_EQ(byte.validateEditValue(u"-1"), 1);
    EXPECT_EQ(byte.validateEditValue(u"5"), 1);
    EXPECT_EQ(byte.validateEditValue(u"21"), 2);
    EXPECT_EQ(byte.validateEditValue(u"20"), 0);
    // Limits compare unsigned for unsigned types, signed for signed ones.
    const UIntParameter big = make<UIntParameter>({}, 0, 0, 4000000000u);
    // Taken as a signed 32-bit number, 3000000000 would be -1294967296 and fall below the minimum
    // of 0.
    EXPECT_EQ(big.validateEditValue(u"3000000000"), 0);
    const ShortParameter small = make<ShortParameter>({}, 0, -10, 10);
    // Taken as an unsigned 16-bit number, -5 would be 65531 and exceed the maximum of 10.
    EXPECT_EQ(small.validateEditValue(u"-5"), 0);
    EXPECT_EQ(small.validateEditValue(u"-11"), 1);
}

TEST(IntegerParameter, HexadecimalFormsAreReadAlike)
{
    const IntParameter parameter = make<IntParameter>({}, IntParameter::Hexadecimal);
    // Prefix, suffix, bare digits and lower-case digits between blanks all mean 1 * 16 + 15 = 31,
    // whichever of the notations the format argument names.
    for (const char16_t* text : {u"0x1F", u"1FH", u"1F", u" 1f "}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(text));
        std::int32_t value = 0;
        EXPECT_EQ(parameter.validateEditValue(text, value, IntParameter::Hexadecimal, true), 0);
        EXPECT_EQ(value, 31);
    }
    std::int32_t value = -1;
    // A capital X is no prefix of the parameter's own: the text goes whole to the reader.
    EXPECT_EQ(parameter.validateEditValue(u"0X1F", value, IntParameter::HexadecimalWithPrefix, true), 0);
    EXPECT_EQ(value, 31);
    EXPECT_EQ(parameter.validateEditValue(u"0X1FH", value, IntParameter::HexadecimalWithPrefix, true), 0);
    EXPECT_EQ(value, 31);
    // Hexadecimal reading accepts a text without a single hexadecimal digit and yields 0, where
    // decimal reading answers letters with code 3. The variable still holds 31 from the step
    // before, so the 0 proves that it was written.
    EXPECT_EQ(parameter.validateEditValue(u"zz", value, IntParameter::HexadecimalWithSuffix, true), 0);
    EXPECT_EQ(value, 0);

    // Only the low bits of the type are kept, and then the range applies.
    const UCharParameter byte = make<UCharParameter>({}, UCharParameter::Hexadecimal, 0, 200);
    std::uint8_t byteValue = 0;
    EXPECT_EQ(byte.validateEditValue(u"1FF", byteValue, UCharParameter::Hexadecimal, true), 2);
    EXPECT_EQ(byteValue, 255);
}

TEST(IntegerParameter, ValuesAreWrittenInTheirFormat)
{
    // The elements are addressed by position below, so the order of these calls has to match the
    // indexes 0 to 3.
    Array data;
    data.addUChar(u"byte", 255, silent);
    data.addShort(u"short", -1, silent);
    data.addInt(u"int", 0, silent);
    data.addInt(u"negative", -1, silent);
    struct Case {
        std::int32_t format;
        std::u16string byte, shortText, intText, negative;
    };
    // The all-ones values make the width of each type visible: -1 becomes FFFF as a Short and
    // FFFFFFFF as an Int. Format 7 is none of the notations above it and is written as decimal.
    const Case cases[] = {
        {0, u"255", u"-1", u"0", u"-1"},
        {1, u"FF", u"FFFF", u"0", u"FFFFFFFF"},
        {2, u"FFH", u"FFFFH", u"0H", u"FFFFFFFFH"},
        {3, u"0xFF", u"0xFFFF", u"0x0", u"0xFFFFFFFF"},
        {7, u"255", u"-1", u"0", u"-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(make<UCharParameter>({}, c.format).editValueToWString(data, 0), c.byte);
        EXPECT_EQ(make<ShortParameter>({}, c.format).editValueToWString(data, 1), c.shortText);
        EXPECT_EQ(make<IntParameter>({}, c.format).editValueToWString(data, 2), c.intText);
        // The element was stored as an Int, yet LongParameter writes it, and with eight
        // hexadecimal digits: a Long is 32 bits wide here.
        EXPECT_EQ(make<LongParameter>({}, c.format).editValueToWString(data, 3), c.negative);
    }

    IntParameter grouped = make<IntParameter>();
    // The quoted point in the pattern is literal text placed before the last three digits, so 1234
    // becomes 1.234. The pattern shows in editValueToWString; formatValue with both flags off
    // leaves it out on the same parameter.
    grouped.setNumericFormat(u"#\".\"###", silent);
    Array thousands;
    thousands.addInt(u"n", 1234, silent);
    EXPECT_EQ(grouped.editValueToWString(thousands, 0), u"1.234");
    EXPECT_EQ(grouped.formatValue(Int(1234), 0, false, false), u"1234");
    // The format argument decides, not the parameter's own format, which is decimal here.
    EXPECT_EQ(grouped.formatValue(Int(255), IntParameter::HexadecimalWithSuffix, false, true), u"FFH");
    // A value that the class's type cannot hold raises an exception and is not cut to fit: 1.5 has
    // a fraction, and 256 is one more than a UChar can take.
    EXPECT_TRUE(raises([&] { grouped.formatValue(Double(1.5), 0, false, false); }, kvr::base::cat::MSG_CanNotConvert));
    EXPECT_TRUE(raises([&] { make<UCharParameter>().formatValue(Int(256), 0, false, false); },
                       kvr::base::cat::MSG_CanNotConvert));
}

TEST(IntegerParameter, TheUnitDecidesHowTextsAreWrittenAndRead)
{
    // The expected texts are built from the translated symbol, the same text the parameter puts
    // behind its numbers. With an empty symbol, texts with and without it would be equal and the
    // checks below would prove nothing, hence the assertion.
    const std::u16string symbol = kvr::tr(centimetre()->getSymbol(true));
    ASSERT_FALSE(symbol.empty());
    IntParameter parameter = make<IntParameter>(centimetre());
    Array data;
    data.addInt(u"n", 0, silent);

    // Written into the array in millimetres, with the unit's quantity.
    EXPECT_EQ(parameter.wstringToEditValue(u"12" + symbol, data, 0, true, caller), 0);
    EXPECT_EQ(data.getInt(0u), 120);
    EXPECT_EQ(data.getQuantityId(0), 1);
    EXPECT_EQ(parameter.editValueToWString(data, 0), u"12" + symbol);
    // The symbol may be left out when reading: a bare 13 counts in the parameter's unit and is
    // stored as 130.
    EXPECT_EQ(parameter.wstringToEditValue(u"13", data, 0, true, caller), 0);
    EXPECT_EQ(data.getInt(0u), 130);
    // The symbol must match exactly and at the very end.
    EXPECT_EQ(parameter.validateEditValue(u"12" + symbol + u"x"), 3);
    EXPECT_EQ(parameter.validateEditValue(u"12" + kvr::StringConverter::toUpper(symbol)), 3);
    std::int32_t value = 0;
    // With the last argument false the symbol is not accepted and the text must be a bare number.
    // The conversion to millimetres still takes place, as the metre case below shows.
    EXPECT_EQ(parameter.validateEditValue(u"12" + symbol, value, 0, false), 3);

    // Fractions from the conversion are cut toward zero both ways.
    data.setInt(0u, 29, silent);
    EXPECT_EQ(parameter.editValueToWString(data, 0), u"2" + symbol);
    data.setInt(0u, -29, silent);
    EXPECT_EQ(parameter.editValueToWString(data, 0), u"-2" + symbol);
    // Factor 1.0 makes this unit the metre, so 2 is read as 2 * 1000 millimetres.
    const IntParameter inMetres = make<IntParameter>(kvr::test::unitWithFactor(1, 1.0));
    EXPECT_EQ(inMetres.validateEditValue(u"2", value, 0, false), 0);
    EXPECT_EQ(value, 2000);
}

TEST(IntegerParameter, StoringChecksTheRangeOnlyWhenNotValidated)
{
    IntParameter parameter = make<IntParameter>({}, 0, 0, 100);
    Array data;
    data.addInt(u"n", 5, silent);
    // The fourth argument tells whether the text has already been validated. With false, the
    // limits 0 and 100 are checked before storing; an unreadable text is refused with 3 either
    // way, since there is no number to store.
    EXPECT_EQ(parameter.wstringToEditValue(u"101", data, 0, false, caller), 2);
    EXPECT_EQ(parameter.wstringToEditValue(u"-1", data, 0, false, caller), 1);
    EXPECT_EQ(parameter.wstringToEditValue(u"x", data, 0, false, caller), 3);
    EXPECT_EQ(parameter.wstringToEditValue(u"x", data, 0, true, caller), 3);
    // None of the four refused texts has touched the element.
    EXPECT_EQ(data.getInt(0u), 5);
    // The caller's word is taken for the range: 101 is stored although the maximum is 100. Callers
    // must pass true only after validating the text themselves.
    EXPECT_EQ(parameter.wstringToEditValue(u"101", data, 0, true, caller), 0);
    EXPECT_EQ(data.getInt(0u), 101);
    // Storing replaces the number but keeps the element's type and identifier.
    EXPECT_EQ(data.getType(0), ValueTypeIds::Int);
    EXPECT_EQ(data.getId(0), u"n");
}

TEST(IntegerParameter, MessagesNameOnlyTheLimitsThatAreNotTheTypes)
{
    struct Case {
        std::int32_t minimum, maximum, code;
        std::u16string expected;
    };
    // The code chooses the first line, the limits choose the second. A limit equal to the type's
    // own is left out, so the first two cases name one bound each; in the third both differ from
    // the type's limits and the whole range is given.
    const Case cases[] = {
        {0, IntParameter::highest, 1,
         u"The specified value is too small.\nThe value must be greater than or equal to 0"},
        {IntParameter::lowest, 100, 2, u"The specified value is too big.\nThe value must be less than or equal to 100"},
        {-5, 5, 2, u"The specified value is too big.\nThe valid range is: -5 to 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const IntParameter parameter = make<IntParameter>({}, 0, c.minimum, c.maximum);
        std::u16string message;
        ValidationMessageRecord record{};
        parameter.getEditValueValidationMessage(c.code, message, record);
        // Range messages begin with marker; the fixed text for code 3 further down does not.
        EXPECT_EQ(message, marker + c.expected);
    }

    // Limits are written like values: in the unit, with its symbol, in the format.
    const UCharParameter hex = make<UCharParameter>({}, UCharParameter::HexadecimalWithPrefix, 16, 255);
    std::u16string message;
    ValidationMessageRecord record{};
    hex.getEditValueValidationMessage(1, message, record);
    EXPECT_EQ(message, marker + u"The specified value is too small.\nThe value must be greater than or equal to 0x10");
    // The limits are held in millimetres and converted for display: 1000 / 10 = 100. The 0 is
    // named too, because it is not the lowest Int.
    const IntParameter withUnit = make<IntParameter>(centimetre(), 0, 0, 1000);
    withUnit.getEditValueValidationMessage(2, message, record);
    const std::u16string symbol = kvr::tr(centimetre()->getSymbol(true));
    EXPECT_EQ(message, marker + u"The specified value is too big.\nThe valid range is: 0" + symbol + u" to 100" + symbol);

    hex.getEditValueValidationMessage(3, message, record);
    EXPECT_EQ(message, u"The format of the specified value is invalid.");
    EXPECT_EQ(record, (ValidationMessageRecord{2, 6, 0}));
    // Code 0 means an accepted value and has no message, so asking for one raises an exception.
    const std::optional<kvr::Exception> wrong =
        testsupport::raisedBy([&] { hex.getEditValueValidationMessage(0, message, record); });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->getMessageEntry()->id, 33);
    // The format message is for unreadable texts; the range code 1 is refused as an argument.
    EXPECT_TRUE(
        raises([&] { IntegerNumberParameter::getValidationFormatMessage(1, message, record, cat::CLS_IntParameter); },
               kvr::base::cat::MSG_InvalidArgument));
}

TEST(IntegerParameter, StoredFormAppendsFormatPatternAndLimits)
{
    UCharParameter parameter = make<UCharParameter>(centimetre(), UCharParameter::Hexadecimal, 3, 200);
    parameter.setNumericFormat(u"000", silent);
    const SmartPointer<Array> form = parameter.toArray();
    EXPECT_EQ(form->getTypeUid(), UCharParameter::uid);
    // The integer class appends its four entries directly behind the unit and adds nothing after
    // them, which the size of unit + 5 confirms. The positions are taken relative to the unit, so
    // entries before it do not matter here.
    const std::uint32_t unit = form->getIndex(u"unit");
    EXPECT_EQ(form->getId(unit + 1), u"format");
    EXPECT_EQ(form->getId(unit + 2), u"numericFormat");
    EXPECT_EQ(form->getId(unit + 3), u"minimum");
    EXPECT_EQ(form->getId(unit + 4), u"maximum");
    EXPECT_EQ(form->getSize(), unit + 5);
    // Limits are stored in the class's own type, here UChar, and not widened to Int.
    EXPECT_EQ(form->getType(u"minimum"), ValueTypeIds::UChar);
    EXPECT_EQ(form->getType(u"maximum"), ValueTypeIds::UChar);

    UCharParameter read;
    ChangeEventRecorder events;
    events.listen(read);
    // Every value set above differs from a new UCharParameter's, so the checks below can only pass
    // if it was read. Reading with true reports once for the whole parameter, with an empty key,
    // instead of once per field.
    read.fromArray(*form, true);
    EXPECT_EQ(read.getFormat(), UCharParameter::Hexadecimal);
    EXPECT_EQ(read.getNumericFormat(), u"000");
    EXPECT_EQ(read.getMinimum(), 3);
    EXPECT_EQ(read.getMaximum(), 200);
    EXPECT_EQ(read.getUnit(), parameter.getUnit());
    ASSERT_EQ(events.records.size(), 1u);
    EXPECT_EQ(events.records[0].originator, read.getIid());
    EXPECT_EQ(events.records[0].key, u"");

    // Only the pattern is required.
    Array minimal;
    minimal.addWString(u"identifier", u"m", silent);
    minimal.addWString(u"numericFormat", u"", silent);
    // read still holds the format, limits and unit of the earlier form. Entries missing from the
    // new form are reset and not kept: the format to 0, the limits to the type's 0 and 255, the
    // unit to none.
    read.fromArray(minimal, false);
    EXPECT_EQ(read.getFormat(), 0);
    EXPECT_EQ(read.getMinimum(), 0);
    EXPECT_EQ(read.getMaximum(), 255);
    EXPECT_FALSE(read.hasUnit());
    minimal.remove(u"numericFormat", silent);
    EXPECT_TRUE(raises([&] { read.fromArray(minimal, false); }, kvr::base::cat::MSG_ItemNotFound));
}

TEST(IntegerParameter, EachClassHasItsTypeLimitsAndIdentity)
{
    struct Case {
        SmartPointer<IntegerNumberParameter> parameter;
        kvr::Uid uid;
        std::u16string name;
        std::int32_t type;
        std::u16string lowest, highest;
    };
    // The limits are kept as texts so that one column can hold both -2147483648 and 4294967295.
    // Long and ULong have the same limits as Int and UInt.
    const Case cases[] = {
        {makeSmartPointer<ShortParameter>(), 0x2000a, u"ShortParameter", ValueTypeIds::Short, u"-32768", u"32767"},
        {makeSmartPointer<IntParameter>(), 0x20006, u"IntParameter", ValueTypeIds::Int, u"-2147483648",
         u"2147483647"},
        {makeSmartPointer<LongParameter>(), 0x20007, u"LongParameter", ValueTypeIds::Long, u"-2147483648",
         u"2147483647"},
        {makeSmartPointer<UCharParameter>(), 0x2000c, u"UCharParameter", ValueTypeIds::UChar, u"0", u"255"},
        {makeSmartPointer<UIntParameter>(), 0x2000d, u"UIntParameter", ValueTypeIds::UInt, u"0", u"4294967295"},
        {makeSmartPointer<ULongParameter>(), 0x2000e, u"ULongParameter", ValueTypeIds::ULong, u"0", u"4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        IntegerNumberParameter& parameter = *c.parameter;
        EXPECT_EQ(parameter.getUid(), c.uid);
        EXPECT_EQ(parameter.getTypeName(), c.name);
        EXPECT_TRUE(parameter.isOfType(IntegerNumberParameter::uid));
        EXPECT_TRUE(parameter.isOfType(NumberParameter::uid));
        EXPECT_TRUE(parameter.isOfType(Parameter::uid));
        // Sibling classes must not pass for each other. IntParameter is compared with the identity
        // of LongParameter, since its own would match.
        EXPECT_FALSE(parameter.isOfType(c.uid == 0x20006 ? 0x20007 : 0x20006));
        // A new parameter already has a default value of its class's type; without a unit its
        // quantity is 0.
        EXPECT_EQ(parameter.getDefaultValue().getType(), c.type);
        EXPECT_EQ(parameter.getDefaultValue().getQuantityId(), 0);
        EXPECT_FALSE(parameter.hasUnit());
        EXPECT_EQ(parameter.getFormat(), 0);

        const SmartPointer<Array> form = parameter.toArray();
        EXPECT_EQ(form->getType(u"minimum"), c.type);
        EXPECT_EQ(form->getWString(u"minimum"), c.lowest);
        EXPECT_EQ(form->getWString(u"maximum"), c.highest);

        const SmartPointer<Storable> copy = parameter.duplicate();
        EXPECT_EQ(copy->getUid(), c.uid);
        EXPECT_NE(copy.get(), c.parameter.get());
    }
}

TEST(IntegerParameter, TheSettersOfSomeClassesAnnounceTheirChanges)
{
    UCharParameter byte;
    // The unit is there so that the quantity of the new default can be checked at the end.
    UIntParameter word = make<UIntParameter>(UnitManager::getDefaultUnit(1));
    ChangeEventRecorder events;
    events.listen(byte);
    events.listen(word);
    // 0 and 255 are already the limits of a new UCharParameter, so these two calls change nothing
    // and report nothing. The same holds for 4294967295 below.
    byte.setMinimum(0, caller);
    byte.setMaximum(255, caller);
    byte.setMinimum(10, caller);
    // A maximum below the minimum is taken and announced: the setters do not compare the two
    // limits with each other.
    byte.setMaximum(5, caller);
    word.setMaximum(4294967295u, caller);
    // silent suppresses the report but not the change; the maximum is 7 afterwards.
    word.setMaximum(7, silent);
    // 9 is above the maximum of 7 and is still accepted as the default. It takes the UInt type of
    // the class and quantity 1 from the unit.
    word.setDefaultValue(9u, caller);
    EXPECT_EQ(events.keys(), (std::vector<std::u16string>{u"minimum", u"maximum", u"default"}));
    EXPECT_EQ(byte.getMinimum(), 10);
    EXPECT_EQ(byte.getMaximum(), 5);
    EXPECT_EQ(word.getMaximum(), 7u);
    EXPECT_EQ(word.getDefaultValue().getType(), ValueTypeIds::UInt);
    EXPECT_EQ(word.getDefaultValue().toUInt(false), 9u);
    EXPECT_EQ(word.getDefaultValue().getQuantityId(), 1);
}

} // namespace
