// The mounting positions and products of a position-offset qualifier: every value to
// its texts and back, and the texts that are no internal texts.

#include "kvr/mch/cmm/PoqEnumerations.h"

#include "kvr/Messages.h"
#include "kvr/StringConverter.h"

#include "support/Raises.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace kvr::mch::cmm;
using testsupport::raises;

using kvr::test::utf8;

// One expected value with its two texts. The parameter is the class that wraps the enumeration,
// not the enumeration itself, because the conversions are static functions of that class.
template <class Enumeration>
struct Row {
    typename Enumeration::Enum value;
    const char16_t* internal;
    const char16_t* display;
};

// Callers have to name the enumeration explicitly, since it cannot be deduced from a braced list
// of rows.
template <class Enumeration>
void expectBothWays(const std::vector<Row<Enumeration>>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(utf8(row.internal));
        EXPECT_EQ(Enumeration::toInternalWString(row.value), row.internal);
        EXPECT_EQ(Enumeration::toDisplayWString(row.value), row.display);
        EXPECT_EQ(Enumeration::fromInternalWString(row.internal), row.value);
    }
    // The rows must name exactly the registered values. A value registered without a row here
    // fails, and so does a row whose value is not registered, so a new product needs a new row.
    std::set<std::int32_t> values;
    for (const auto& row : rows)
        values.insert(row.value);
    EXPECT_EQ(kvr::EnumTypeInfo<typename Enumeration::Enum>::getValues(), values);
}

TEST(PoqEnumerations, MountingPositions)
{
    expectBothWays<PoqMountingPosition>({
        {PoqMountingPosition::LeftFront, u"LeftFront", u"Left, Front"},
        {PoqMountingPosition::RightFront, u"RightFront", u"Right, Front"},
        {PoqMountingPosition::RightBack, u"RightBack", u"Right, Back"},
        {PoqMountingPosition::LeftBack, u"LeftBack", u"Left, Back"},
    });
}

TEST(PoqEnumerations, Products)
{
    // The internal text of a product is its plain digits, and the display text puts a point after
    // the third digit and U+E000 in front. A pair is joined by a bare plus internally and by a
    // plus with spaces for display: 400008+400001 becomes 400.008 + 400.001.
    expectBothWays<PoqProduct>({
        {PoqProduct::Custom, u"Custom", u"Custom"},
        {PoqProduct::NotUsed, u"NotUsed", u"Not Used"},
        {PoqProduct::MachineDefault, u"MachineDefault", u"Machine Default"},
        {PoqProduct::Product1, u"400001", u"\uE000400.001"},
        {PoqProduct::Product2, u"400002", u"\uE000400.002"},
        {PoqProduct::Product3, u"400003", u"\uE000400.003"},
        {PoqProduct::Product4, u"400004", u"\uE000400.004"},
        {PoqProduct::Product5, u"400005", u"\uE000400.005"},
        {PoqProduct::Product6, u"400006", u"\uE000400.006"},
        {PoqProduct::Product7, u"400007", u"\uE000400.007"},
        {PoqProduct::Product8, u"400008", u"\uE000400.008"},
        {PoqProduct::Product9, u"400009", u"\uE000400.009"},
        {PoqProduct::Pair10, u"400008+400001", u"\uE000400.008 + 400.001"},
        {PoqProduct::Pair11, u"400009+400001", u"\uE000400.009 + 400.001"},
        {PoqProduct::Pair12, u"400002+400003", u"\uE000400.002 + 400.003"},
        {PoqProduct::Pair13, u"400004+400005", u"\uE000400.004 + 400.005"},
    });

    // The registered values come from a sorted set, so the collected list is ascending. Writing
    // plain numbers in the expectation also fixes the numeric values of the four products
    // concerned.
    std::vector<int> tall;
    for (const std::int32_t value : kvr::EnumTypeInfo<PoqProduct::Enum>::getValues())
        if (PoqProduct::needsExtraClearance(PoqProduct::Enum(value)))
            tall.push_back(value);
    EXPECT_EQ(tall, (std::vector<int>{8, 9, 10, 11}));
}

TEST(PoqEnumerations, OnlyRegisteredValuesAndExactInternalTexts)
{
    using kvr::cat::MSG_NoEnumForInternalString;
    using kvr::cat::MSG_NoInternalStringForEnum;
    // The cast makes a value that has no registered text. The conversion must raise for it and not
    // return an empty text.
    EXPECT_TRUE(raises([] { PoqMountingPosition::toInternalWString(PoqMountingPosition::Enum(4)); },
                       MSG_NoInternalStringForEnum));
    EXPECT_TRUE(raises([] { PoqProduct::toInternalWString(PoqProduct::Enum(14)); }, MSG_NoInternalStringForEnum));
    // Near misses of real internal texts: display texts, wrong case, added spaces, a product
    // number with its point, and no text at all. Each is tried on both enumerations, so matching
    // has to be exact in both.
    for (const char16_t* text : {u"Machine Default", u"machinedefault", u"notused", u"Right, Back", u"rightback",
                                 u"400.001", u"400008 + 400001", u""}) {
        SCOPED_TRACE(utf8(text));
        EXPECT_TRUE(raises([&] { PoqProduct::fromInternalWString(text); }, MSG_NoEnumForInternalString));
        EXPECT_TRUE(raises([&] { PoqMountingPosition::fromInternalWString(text); }, MSG_NoEnumForInternalString));
    }
}

} // namespace
