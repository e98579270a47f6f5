/*
 * Checks how a floating-point parameter turns typed text into a stored double and back. Text is
 * parsed, converted from the parameter's unit to the default unit and, if asked, checked against
 * the limits before it is written to an Array entry; showing a value runs the other way. The
 * limits are held in the default unit too, so they have to be converted whenever a message names
 * them. Code 0 means accepted, 1 too small and 2 too big, and the message method takes the two
 * failing codes.
 */
#include "kvr/base/numberparam/DoubleParameter.h"

#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/base/Messages.h"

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

// Without limits the range is open on both sides, and the default value is 0.0. An empty unit
// leaves the number unconverted and shows it with two decimals.
DoubleParameter make(const SmartPointer<Unit>& unit, double minimum = DoubleParameter::lowest,
                     double maximum = DoubleParameter::highest, char16_t separator = u'.')
{
    return DoubleParameter(u"d", u"D", true, true, u"", u"", u"", unit, 0.0, minimum, maximum, {}, separator);
}

using kvr::test::centimetre;

TEST(DoubleParameter, TextsAreReadLenientlyAndCheckedWithATolerance)
{
    struct Case {
        const char16_t* text;
        std::int32_t code;
    };
    const DoubleParameter unitRange = make({}, -1.0, 1.0);
    // The first text is the next double above 1.0 and passes within the tolerance, while 1.000001
    // is too far out. Text that is no number reads as 0, and "0.5xyz" reads as 0.5; both lie
    // inside the range.
    const Case cases[] = {
        {u"1.0000000000000002", 0}, {u"1.000001", 2}, {u"-1.000001", 1}, {u"-1", 0}, {u"abc", 0}, {u"", 0},
        {u"0.5xyz", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitRange.validateEditValue(c.text), c.code);
    // The same "abc" fails here, not because it is no number but because 0 lies below the minimum
    // of 1.
    EXPECT_EQ(make({}, 1.0, 2.0).validateEditValue(u"abc"), 1);

    DoubleParameter comma = make({}, DoubleParameter::lowest, DoubleParameter::highest, u',');
    Array data;
    // Starts at a value that none of the texts produce, so a write that did not happen would show.
    data.addDouble(u"d", 9.0, silent);
    // Both the comma and the point are read as separators, and parsing stops at a second one, so
    // "1,5,6" gives 1.5. "abc" comes last and leaves the 0.0 that is formatted below.
    for (const auto& [text, expected] : {std::pair{u"1,5", 1.5}, {u"1.5", 1.5}, {u"1,5,6", 1.5}, {u"abc", 0.0}}) {
        EXPECT_EQ(comma.wstringToEditValue(text, data, 0, true, caller), 0);
        EXPECT_EQ(data.getDouble(0u), expected);
    }
    // Output uses the parameter's own separator, even though input accepts either.
    EXPECT_EQ(comma.editValueToWString(data, 0), u"0,00");
}

TEST(DoubleParameter, StoringChecksTheRangeOnlyWhenValidated)
{
    DoubleParameter parameter = make({}, 0.0, 10.0);
    Array data;
    data.addDouble(u"d", 5.0, silent);
    EXPECT_EQ(parameter.wstringToEditValue(u"11", data, 0, true, caller), 2);
    EXPECT_EQ(parameter.wstringToEditValue(u"-1", data, 0, true, caller), 1);
    // Both refused texts left the old value in place.
    EXPECT_EQ(data.getDouble(0u), 5.0);
    // With validation off, 11 is stored although the maximum is 10, and the code is still 0.
    // Callers that skip validation have to check the range themselves.
    EXPECT_EQ(parameter.wstringToEditValue(u"11", data, 0, false, caller), 0);
    EXPECT_EQ(data.getDouble(0u), 11.0);
    EXPECT_EQ(data.getId(0), u"d");
}

TEST(DoubleParameter, ValuesLiveInTheDefaultUnitAndAreShownInTheParametersUnit)
{
    const std::u16string symbol = kvr::tr(centimetre()->getSymbol(true));
    // The limits are millimetres, so 0 to 100 here allows 0 to 10 centimetres.
    DoubleParameter parameter = make(centimetre(), 0.0, 100.0);
    EXPECT_EQ(parameter.getDefaultValue().getQuantityId(), 1);
    Array data;
    data.addDouble(u"d", 0.0, silent);
    EXPECT_EQ(parameter.wstringToEditValue(u"2.5", data, 0, true, caller), 0);
    // 2.5 cm is stored as 25 mm. The comparison leaves room for rounding in the conversion.
    EXPECT_DOUBLE_EQ(data.getDouble(0u), 25.0);
    EXPECT_EQ(data.getQuantityId(0), 1);
    EXPECT_EQ(parameter.editValueToWString(data, 0), u"2.5000" + symbol);
    // The range is in millimetres: 10.001 cm is 100.01 mm.
    EXPECT_EQ(parameter.validateEditValue(u"10.001"), 2);
    // 9.99 cm is 99.9 mm, just under the maximum of 100.
    EXPECT_EQ(parameter.validateEditValue(u"9.99"), 0);
    // 12.345 mm is 1.2345 cm; passing false leaves the unit symbol out.
    EXPECT_EQ(parameter.formatEditValue(Double(12.345), false), u"1.2345");
    EXPECT_TRUE(raises([&] { parameter.formatEditValue(WString(u"x"), false); }, kvr::base::cat::MSG_CanNotConvert));
}

TEST(DoubleParameter, WithoutAUnitItHasANeutralOneOfTwoDecimals)
{
    DoubleParameter parameter;
    // Asking for the same definition twice yields the same object, so units can be compared by
    // pointer here and in the tests below.
    EXPECT_EQ(parameter.getUnit(), UnitDefinition::get(0, 0, 2, 255));
    EXPECT_EQ(parameter.getPrecision(), 2);
    EXPECT_EQ(parameter.getMinimum(), DoubleParameter::lowest);
    EXPECT_EQ(parameter.getMaximum(), DoubleParameter::highest);
    EXPECT_EQ(parameter.getDecimalSeparator(), u'.');
    Array data;
    data.addDouble(u"d", 1.0 / 3.0, silent);
    EXPECT_EQ(parameter.editValueToWString(data, 0), u"0.33");

    const SmartPointer<Array> form = parameter.toArray();
    const SmartPointer<Array> unit = form->getArray(u"unit");
    EXPECT_EQ(unit->getShort(u"unitId"), 0);
    EXPECT_EQ(unit->getShort(u"quantityId"), 0);
    EXPECT_EQ(unit->getUChar(u"precision"), 2);
    EXPECT_EQ(unit->getUChar(u"rounding"), 255);
    // The limits and the separator follow the unit directly in the stored form, in this order.
    const std::uint32_t after = form->getIndex(u"unit");
    EXPECT_EQ(form->getId(after + 1), u"minimum");
    EXPECT_EQ(form->getId(after + 2), u"maximum");
    EXPECT_EQ(form->getId(after + 3), u"decimalSeparator");
    EXPECT_EQ(form->getType(u"decimalSeparator"), ValueTypeIds::WChar);

    // A parameter that lost its unit still writes and reads its numbers.
    Array noUnit;
    noUnit.addWString(u"identifier", u"d", silent);
    // A form without a unit entry clears the unit and does not bring the neutral one back.
    parameter.fromArray(noUnit, false);
    EXPECT_FALSE(parameter.hasUnit());
    EXPECT_EQ(parameter.editValueToWString(data, 0), u"0.33");
    EXPECT_EQ(parameter.wstringToEditValue(u"4", data, 0, true, caller), 0);
    // With no unit there is no conversion: the 4 that was typed is the 4 that is stored.
    EXPECT_EQ(data.getDouble(0u), 4.0);
}

TEST(DoubleParameter, StoredFormRoundTripsLimitsAndSeparator)
{
    DoubleParameter parameter = make(centimetre(), -2.0, 3.5, u',');
    const SmartPointer<Array> form = parameter.toArray();
    EXPECT_EQ(form->getTypeUid(), DoubleParameter::uid);
    DoubleParameter read;
    ChangeEventRecorder events;
    events.listen(read);
    read.fromArray(*form, true);
    EXPECT_EQ(read.getMinimum(), -2.0);
    EXPECT_EQ(read.getMaximum(), 3.5);
    EXPECT_EQ(read.getDecimalSeparator(), u',');
    // The unit is stored as its numbers, yet reading them leads back to the same shared unit
    // object.
    EXPECT_EQ(read.getUnit(), parameter.getUnit());
    ASSERT_EQ(events.records.size(), 1u);
    EXPECT_EQ(events.records[0].originator, Iid::null());

    Array minimal;
    minimal.addWString(u"identifier", u"m", silent);
    // Reads into the parameter that still holds -2, 3.5 and a comma. Entries missing from the form
    // go back to their defaults and do not keep the earlier values.
    read.fromArray(minimal, false);
    EXPECT_EQ(read.getMinimum(), DoubleParameter::lowest);
    EXPECT_EQ(read.getMaximum(), DoubleParameter::highest);
    EXPECT_EQ(read.getDecimalSeparator(), u'.');
}

TEST(DoubleParameter, MessagesNameTheGivenLimitsInTheUnit)
{
    const std::u16string symbol = kvr::tr(centimetre()->getSymbol(true));
    struct Case {
        double minimum, maximum;
        std::int32_t code;
        std::u16string expected;
    };
    // An open limit is left out of the message, and two closed ones give a range. Limits are
    // converted for display: 15 mm reads as 1.5000 and -10 mm as -1.0000. With both sides open,
    // code 2 has no limit to name and the sentence ends without a number.
    const Case cases[] = {
        {0.0, DoubleParameter::highest, 1,
         u"The specified value is too small.\nThe value must be greater than or equal to 0.0000" + symbol},
        {DoubleParameter::lowest, 15.0, 2,
         u"The specified value is too big.\nThe value must be less than or equal to 1.5000" + symbol},
        {-10.0, 10.0, 2, u"The specified value is too big.\nThe valid range is: -1.0000" + symbol + u" to 1.0000" + symbol},
        {DoubleParameter::lowest, DoubleParameter::highest, 2,
         u"The specified value is too big.\nThe value must be less than or equal to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const DoubleParameter parameter = make(centimetre(), c.minimum, c.maximum);
        std::u16string message;
        ValidationMessageRecord record{};
        parameter.getEditValueValidationMessage(c.code, message, record);
        EXPECT_EQ(message, marker + c.expected);
    }
    std::u16string message;
    ValidationMessageRecord record{};
    // Code 0 is no failure and 3 is unknown; neither has a message, so both are refused as
    // arguments.
    for (std::int32_t code : {0, 3})
        EXPECT_TRUE(raises([&] { make({}).getEditValueValidationMessage(code, message, record); },
                           kvr::base::cat::MSG_InvalidArgument))
            << "code " << code;
}

TEST(DoubleParameter, SetPrecisionReplacesTheUnitOnlyWhenItDiffers)
{
    DoubleParameter parameter = make(centimetre());
    ChangeEventRecorder events;
    events.listen(parameter);
    const SmartPointer<Unit> before = parameter.getUnit();
    // The precision is already the current one, so the unit object stays and no event is sent.
    parameter.setPrecision(before->getPrecision(), caller);
    EXPECT_EQ(parameter.getUnit(), before);
    EXPECT_TRUE(events.records.empty());

    parameter.setPrecision(1, caller);
    EXPECT_EQ(parameter.getPrecision(), 1);
    // Only the precision changes; the unit id and the rounding are carried over from the old unit.
    EXPECT_EQ(parameter.getUnit(), UnitDefinition::get(before->getUnitId(), 1, 1, before->getRounding()));
    EXPECT_EQ(events.keys(), std::vector<std::u16string>{u"unit"});
    Array data;
    data.addDouble(u"d", 25.0, silent);
    // 25 mm is 2.5 cm, now shown with one decimal instead of four.
    EXPECT_EQ(parameter.editValueToWString(data, 0), u"2.5" + kvr::tr(before->getSymbol(true)));

    const SmartPointer<Storable> copy = parameter.duplicate();
    auto& duplicate = dynamic_cast<DoubleParameter&>(*copy);
    // A duplicate shares the unit object but gets an id of its own.
    EXPECT_EQ(duplicate.getUnit(), parameter.getUnit());
    EXPECT_EQ(duplicate.getPrecision(), 1);
    EXPECT_NE(duplicate.getIid(), parameter.getIid());
}

} // namespace
