/*
 * Checks colours as settings: their hex text, their packing into one 24-bit number, and the
 * parameter that edits that number. Red is the highest byte and blue the lowest, which fixes both
 * the default value and the limits. The list of named colours must be built anew for each
 * parameter, and a duplicate must keep its class and limits.
 */
#include "kvr/base/settings/ColorParameter.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ValueType.h"

#include <gtest/gtest.h>

namespace {

using kvr::base::Color;
using kvr::base::ColorParameter;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;

TEST(Color, HexTextHasSixUpperCaseDigits)
{
    struct Case {
        Color color;
        const char16_t* text;
    };
    // 127 is 7F and 63 is 3F; black shows that leading zeros are kept.
    const Case cases[] = {{{0, 0, 0}, u"#000000"},
                          {{255, 127, 63}, u"#FF7F3F"},
                          {{18, 52, 86}, u"#123456"},
                          {{191, 191, 191}, u"#BFBFBF"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.color.toHexText(), c.text);
}

TEST(ColorParameter, DefaultIsTheColourAndTheRangeIsTwentyFourBits)
{
    const ColorParameter parameter(Color{0, 0, 255}, u"colour", u"Colour", true, true, u"", u"", u"");
    // Blue alone fills the lowest byte, giving 255. The largest value is 255 * 65536 + 255 * 256 +
    // 255 = 16777215, so one more is too big.
    EXPECT_EQ(parameter.getDefaultValue().toLong(false), 255);
    EXPECT_EQ(parameter.validateEditValue(u"0"), kvr::base::EditAccepted);
    EXPECT_EQ(parameter.validateEditValue(u"16777215"), kvr::base::EditAccepted);
    EXPECT_EQ(parameter.validateEditValue(u"16777216"), kvr::base::EditTooBig);
    EXPECT_EQ(parameter.validateEditValue(u"-1"), kvr::base::EditTooSmall);
}

// Every parameter has a list of its own: a change to one reaches no other.
TEST(ColorParameter, EveryParameterOffersTheNamedColoursInAListOfItsOwn)
{
    const ColorParameter first(Color{}, u"a", u"A", true, true, u"", u"", u"");
    // Runs between the two constructions: if the list were shared, one of the parameters would
    // show 17 entries instead of 16.
    ColorParameter::getNamedColors()->addLong(u"Extra", 1, kvr::Iid::null());
    const ColorParameter second(u"b", u"B", true, true, u"", u"", u"", Color{255, 255, 255});
    const SmartPointer<kvr::base::Array> list = first.getValueList();
    ASSERT_TRUE(list.isValid());
    EXPECT_NE(list.get(), second.getValueList().get());
    EXPECT_EQ(second.getValueList()->getSize(), 16u);
    ASSERT_EQ(list->getSize(), 16u);
    EXPECT_EQ(list->getId(0), u"Black");
    EXPECT_EQ(list->getLong(0), 0);
    EXPECT_EQ(list->getId(6), u"Brown");
    EXPECT_EQ(list->getLong(6), 127 * 65536 + 127 * 256 + 63);
    EXPECT_EQ(list->getId(15), u"White");
    EXPECT_EQ(list->getLong(15), 0xFFFFFF);
}

TEST(ColorParameter, DuplicateKeepsClassAndLimits)
{
    const ColorParameter parameter(Color{1, 2, 3}, u"colour", u"Colour", true, true, u"", u"", u"");
    const SmartPointer<kvr::base::Storable> copy = parameter.duplicate();
    EXPECT_EQ(copy->getUid(), ColorParameter::uid);
    EXPECT_TRUE(copy->isOfType(kvr::base::LongParameter::uid));
    // A cast to a reference throws on the wrong class, so a duplicate that lost its type fails
    // here.
    const auto& colour = dynamic_cast<const ColorParameter&>(*copy);
    EXPECT_EQ(colour.getMaximum(), 0xFFFFFF);
    EXPECT_EQ(colour.getMinimum(), 0);
    // 1 * 65536 + 2 * 256 + 3 = 66051.
    EXPECT_EQ(colour.getDefaultValue().toLong(false), 0x010203);
}

} // namespace
