/*
 * Checks the text that a summary format makes from the parameters of a set. A format has a pattern
 * with numbered placeholders and a list of arguments, which are parameters, list separators and
 * units, numbered in the order they are added. Groups decide through their mode whether each
 * number carries its unit or a common one is shown separately. The tests vary the mode, the units
 * and the pattern over the same three lengths.
 */
#include "kvr/base/custom/SummaryFormat.h"

#include "kvr/Translation.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Unit.h"

#include "support/ParameterTestSupport.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using testsupport::raises;

using kvr::test::silent;

// The length unit shown as `symbol`, with one decimal.
SmartPointer<Unit> lengthUnit(const std::u16string& symbol)
{
    // Searches by the translated symbol, so the tests need not know the unit's id. The first match
    // is taken.
    for (std::int16_t id = 0; id < 40; ++id) {
        SmartPointer<Unit> unit = UnitDefinition::get(id, 1, 1, 1);
        if (kvr::tr(unit->getSymbol(false)) == symbol)
            return unit;
    }
    // The test is marked as failed but goes on, and the caller gets an empty pointer.
    ADD_FAILURE() << "no such unit";
    return {};
}

// Double parameters "x", "y", "z" in the given units and the values 1, 2, 3 (in the
// default unit, mm).
struct Point {
    explicit Point(const std::u16string& xUnit = u"mm", const std::u16string& otherUnit = u"mm")
    {
        // The first unit is for x alone; y and z share the second, so one argument is enough to
        // make the units disagree.
        const std::u16string units[] = {xUnit, otherUnit, otherUnit};
        const char16_t* keys[] = {u"x", u"y", u"z"};
        for (int i = 0; i < 3; ++i) {
            set->addParameter(makeSmartPointer<DoubleParameter>(keys[i], keys[i], true, true, u"", u"", u"",
                                                                 lengthUnit(units[i]), 0.0, DoubleParameter::lowest,
                                                                 DoubleParameter::highest, SmartPointer<Array>()),
                              silent);
            // Gives 1.0, 2.0 and 3.0, stored under the same keys as the parameters so that the set
            // can match them.
            values->addElement(std::make_unique<Double>(i + 1.0, 1), keys[i], silent);
        }
        set->setValues(values, false, silent);
    }

    SmartPointer<ParameterSet> set = makeSmartPointer<ParameterSet>();
    SmartPointer<Array> values = makeSmartPointer<Array>();
};

SmartPointer<SummaryFormat> positionFormat(std::int32_t unitMode, std::uint32_t registeredGroup = 1)
{
    // The arguments added below fill the pattern in turn: %1 to %3 are x, y and z, %4 is the
    // separator, used twice, and %5 is the unit.
    auto format = makeSmartPointer<SummaryFormat>(kvr::markDeveloperText(u"(%1%4%2%4%3)%5"));
    format->addParameter(u"x", 1).addParameter(u"y", 1).addParameter(u"z", 1);
    // An empty separator text stands for the default, which comes out as a comma. The parameters
    // are in group 1, so registering group 2 instead leaves them without a mode.
    format->addListSeparator(u"").addUnit(1, 0).addGroup(registeredGroup, unitMode);
    return format;
}

TEST(SummaryFormat, ShowsTheCommonUnitOnceWhileTheUnitsAgree)
{
    const Point point;
    EXPECT_EQ(positionFormat(1)->format(*point.set, nullptr), u"(1.0,2.0,3.0) mm");
    EXPECT_EQ(positionFormat(2)->format(*point.set, point.values.get()), u"(1.0,2.0,3.0) mm");
    EXPECT_EQ(positionFormat(0)->format(*point.set, nullptr), u"(1.0 mm,2.0 mm,3.0 mm)")
        << "mode 0: every number with its unit, the unit argument empty";
    EXPECT_EQ(positionFormat(1, 2)->format(*point.set, nullptr), u"(1.0 mm,2.0 mm,3.0 mm)")
        << "a group without registration";

    // Values given explicitly take the place of the set's own.
    Array other;
    // The set still holds 1, 2 and 3, so 4, 5 and 6 in the result can only come from this array.
    other.addElement(std::make_unique<Double>(4.0, 1), u"x", silent);
    other.addElement(std::make_unique<Double>(5.0, 1), u"y", silent);
    other.addElement(std::make_unique<Double>(6.0, 1), u"z", silent);
    EXPECT_EQ(positionFormat(1)->format(*point.set, &other), u"(4.0,5.0,6.0) mm");
}

TEST(SummaryFormat, UnitsThatDifferMakeEveryNumberCarryItsOwn)
{
    const Point point(u"mm", u"\"");
    // Formats the expected texts for y and z, which spares the test from spelling out the
    // conversion from mm to inches and its rounding.
    const DoubleParameter inch(u"i", u"", true, true, u"", u"", u"", lengthUnit(u"\""), 0.0, DoubleParameter::lowest,
                               DoubleParameter::highest, {});
    const std::u16string x = u"1.0 mm";
    const std::u16string y = inch.formatEditValue(Double(2.0, 1), true);
    const std::u16string z = inch.formatEditValue(Double(3.0, 1), true);
    EXPECT_EQ(positionFormat(1)->format(*point.set, nullptr), u"(" + x + u"," + y + u"," + z + u") mm")
        << "mode 1 still shows the first unit";
    // Mode 2 leaves the unit argument empty when the units differ; that is where it departs from
    // mode 1.
    EXPECT_EQ(positionFormat(2)->format(*point.set, nullptr), u"(" + x + u"," + y + u"," + z + u")");
}

TEST(SummaryFormat, PlaceholdersSeparatorsAndGroups)
{
    const Point point;
    SummaryFormat together(u"");
    // No unit argument is added, so in mode 1 the common unit does not appear anywhere.
    together.addParameter(u"x", 1).addParameter(u"y", 1).addParameter(u"z", 1).addGroup(1, 1);
    EXPECT_EQ(together.format(*point.set, nullptr), u"1.02.03.0") << "no pattern: the texts follow each other";

    // There are two arguments, so %5 and %9 become empty, while %x% is no placeholder and stays as
    // written. Had the second mode 0 taken effect, the number would read "1.0 mm".
    SummaryFormat beyond(kvr::markDeveloperText(u"%1<%5>%9%x%"));
    beyond.addParameter(u"x", 1).addListSeparator(u"; ").addGroup(1, 1).addGroup(1, 0);
    EXPECT_EQ(beyond.format(*point.set, nullptr), u"1.0<>%x%") << "the first registration of a group holds";

    SummaryFormat separators(kvr::markDeveloperText(u"%1|%2"));
    separators.addListSeparator(u"").addListSeparator(u" / ");
    EXPECT_EQ(separators.format(*point.set, nullptr), u",| / ");

    SummaryFormat missing(u"%1");
    // An unknown key is accepted while the format is put together and raises when it is used on a
    // set that lacks it.
    missing.addParameter(u"w", 1);
    EXPECT_TRUE(raises([&] { missing.format(*point.set, nullptr); }, cat::MSG_ItemNotFound));

    // Kind 1 shows the unit the survey found; other kinds show nothing. Mode 0 surveys
    // nothing.
    for (const auto& [mode, expected] : {std::pair{1, u"1.0| mm|"}, std::pair{0, u"1.0 mm||"}}) {
        SummaryFormat unitKinds(kvr::markDeveloperText(u"%1|%2|%3"));
        // The two unit arguments differ only in their last number, and the one with 7 stays empty
        // in both modes. The blank before "mm" belongs to the argument, not to the pattern.
        unitKinds.addParameter(u"x", 1).addUnit(1, 1).addUnit(1, 7).addGroup(1, mode);
        EXPECT_EQ(unitKinds.format(*point.set, nullptr), expected) << mode;
    }
}

} // namespace
