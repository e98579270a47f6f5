/*
 * Checks what number parameters do regardless of their number type, with IntParameter as the
 * concrete class: storing and restoring the unit, keeping the default value's quantity in line
 * with it, and building the two-line range message. The tests of ParameterCreationOptions then
 * show where a new parameter's unit comes from: a provider is asked first, and the display units
 * step in when there is none or it returns nothing. The options also share ownership of a provider
 * that is reference counted, so the order in which holders let go decides when it is destroyed.
 */
#include "kvr/base/numberparam/NumberParameter.h"

#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/numberparam/IntParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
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

// The limits are the full range of Int, so no value used in these tests can fail for its size.
IntParameter intParameter(const SmartPointer<Unit>& unit, std::int32_t defaultValue = 0)
{
    return IntParameter(u"n", u"N", true, true, u"", u"", u"", unit, IntParameter::Decimal, defaultValue,
                        IntParameter::lowest, IntParameter::highest, {});
}

TEST(NumberParameter, TheUnitTravelsInTheStoredFormAsItsFourNumbers)
{
    IntParameter withUnit = intParameter(UnitDefinition::get(13, 1, 4, 255));
    Array form;
    withUnit.addToArray(form);
    ASSERT_TRUE(form.contains(u"unit"));
    // The unit follows the default directly, and the integer class's own entries begin right after
    // it. The absence of a unit therefore moves the later entries up by one.
    EXPECT_EQ(form.getIndex(u"unit"), form.getIndex(u"default") + 1);
    EXPECT_EQ(form.getId(form.getIndex(u"unit") + 1), u"format");
    // This is the array inside the form and not a copy: removing an entry from it at the end of
    // the test changes what the form holds.
    const SmartPointer<Array> unit = form.getArray(u"unit");
    ASSERT_EQ(unit->getSize(), 4u);
    const std::pair<const char16_t*, std::int32_t> expected[] = {{u"unitId", ValueTypeIds::Short},
                                                                 {u"quantityId", ValueTypeIds::Short},
                                                                 {u"precision", ValueTypeIds::UChar},
                                                                 {u"rounding", ValueTypeIds::UChar}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(unit->getId(i), expected[i].first);
        EXPECT_EQ(unit->getType(i), expected[i].second);
    }

    IntParameter read = intParameter({});
    read.fromArray(form, false);
    ASSERT_TRUE(read.hasUnit());
    // A unit restored from its four numbers compares equal to one requested again with the same
    // numbers.
    EXPECT_EQ(read.getUnit(), UnitDefinition::get(13, 1, 4, 255));
    EXPECT_EQ(read.getQuantityId(), 1);

    // Without "unit" the parameter loses the one it had; without the parameter's own
    // unit nothing is written.
    IntParameter bare = intParameter({});
    Array bareForm;
    bare.addToArray(bareForm);
    EXPECT_FALSE(bareForm.contains(u"unit"));
    read.fromArray(bareForm, false);
    EXPECT_FALSE(read.hasUnit());
    EXPECT_EQ(read.getQuantityId(), 0);

    // All four numbers are required.
    unit->remove(u"rounding", silent);
    EXPECT_TRUE(raises([&] { read.fromArray(form, false); }, kvr::base::cat::MSG_ItemNotFound));
}

TEST(NumberParameter, SetUnitKeepsTheDefaultsQuantityInStep)
{
    // The two units have different quantities, 1 and 9, while the parameter starts without a unit
    // and thus with a default of quantity 0.
    const SmartPointer<Unit> mm = UnitManager::getDefaultUnit(1);
    const SmartPointer<Unit> degree = UnitManager::getDefaultUnit(9);
    IntParameter parameter = intParameter({}, 5);
    ChangeEventRecorder events;
    events.listen(parameter);

    // Silently: no "unit" event, but the replaced default is announced by the null originator.
    parameter.setUnit(mm, silent);
    ASSERT_EQ(events.keys(), std::vector<std::u16string>{u"default"});
    EXPECT_EQ(events.records[0].originator, Iid::null());
    EXPECT_EQ(parameter.getDefaultValue().getQuantityId(), 1);
    // The number itself stays 5: attaching a unit relabels the default and does not convert it.
    EXPECT_EQ(parameter.getDefaultValue().toInt(false), 5);

    // A unit of the default's own quantity leaves the default object alone.
    events.records.clear();
    // Comparing addresses shows whether the default was replaced by a new object. The unit set
    // next has quantity 1 like the one before, so there is nothing to replace.
    const ValueType* before = &parameter.getDefaultValue();
    parameter.setUnit(UnitDefinition::get(21, 1, 2, 255), caller);
    EXPECT_EQ(events.keys(), std::vector<std::u16string>{u"unit"});
    EXPECT_EQ(&parameter.getDefaultValue(), before);

    events.records.clear();
    parameter.setUnit(degree, caller);
    // The unit is reported before the default that follows from it. A listener reacting to the
    // first event should not rely on having been told of the new default yet.
    EXPECT_EQ(events.keys(), (std::vector<std::u16string>{u"unit", u"default"}));
    EXPECT_EQ(parameter.getDefaultValue().getQuantityId(), 9);
    // Without a unit the default falls back to quantity 0.
    parameter.setUnit({}, caller);
    EXPECT_EQ(parameter.getDefaultValue().getQuantityId(), 0);

    // A new default takes the unit's quantity, but only when there is a unit.
    parameter.setDefaultValue(std::make_unique<Int>(3, 4), caller);
    EXPECT_EQ(parameter.getDefaultValue().getQuantityId(), 4);
    parameter.setUnit(mm, silent);
    parameter.setDefaultValue(std::make_unique<Int>(3, 4), caller);
    EXPECT_EQ(parameter.getDefaultValue().getQuantityId(), 1);
}

TEST(NumberParameter, RangeMessageNamesTheLimitsThatAreGiven)
{
    struct Case {
        std::int32_t code;
        std::u16string minimum, maximum;
        std::u16string expected;
    };
    // The code picks the first line and has no influence on the second. The second line goes by
    // which limit texts are empty: no minimum gives the upper bound, no maximum the lower one, and
    // two texts give the range. With both empty the missing minimum decides, so the sentence ends
    // in an empty bound.
    const Case cases[] = {
        {1, u"", u"10 mm", u"The specified value is too small.\nThe value must be less than or equal to 10 mm"},
        {2, u"", u"", u"The specified value is too big.\nThe value must be less than or equal to "},
        {2, u"0", u"", u"The specified value is too big.\nThe value must be greater than or equal to 0"},
        {1, u"-1", u"1", u"The specified value is too small.\nThe valid range is: -1 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        std::u16string message;
        ValidationMessageRecord record{};
        NumberParameter::getValidationRangeMessage(c.code, message, record, c.minimum, c.maximum,
                                                   kvr::base::cat::CLS_IntParameter);
        EXPECT_EQ(message, marker + c.expected);
        EXPECT_EQ(record, (ValidationMessageRecord{2, 6, 0}));
    }
    // Just the range codes 1 and 2 have such a message; accepted, unreadable and unknown codes
    // raise an exception.
    for (std::int32_t code : {0, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        std::u16string message = u"kept";
        ValidationMessageRecord record{};
        EXPECT_TRUE(raises(
            [&] {
                NumberParameter::getValidationRangeMessage(code, message, record, u"", u"",
                                                           kvr::base::cat::CLS_IntParameter);
            },
            kvr::base::cat::MSG_InvalidArgument));
    }

    // Both lines are translated before the limits are put in.
    kvr::setTranslation(u"Test", u"ts");
    kvr::addTranslation(u"The specified value is too big.", u"Zu gross.");
    kvr::addTranslation(u"The valid range is: %1 to %2", u"Von %1 bis %2");
    std::u16string message;
    ValidationMessageRecord record{};
    // The minimum is itself the text %2. If the limits were inserted one after the other, that %2
    // would be replaced by the maximum and the line would read "Von 9 bis 9".
    NumberParameter::getValidationRangeMessage(2, message, record, u"%2", u"9", kvr::base::cat::CLS_IntParameter);
    // The translation is reset before the check so that the tests that follow see the untranslated
    // texts.
    kvr::resetTranslation();
    EXPECT_EQ(message, marker + u"Zu gross.\nVon %2 bis 9");
}

TEST(ParameterCreationOptions, UnitsComeFromTheProviderElseFromTheDisplayUnits)
{
    // The units are public so that the test can change what the provider returns after the options
    // have been built. The provider is declared before the options that point to it and so
    // outlives them.
    struct Provider : UnitProvider {
        SmartPointer<Unit> nominal, deviation;
        SmartPointer<Unit> getNominalUnit(std::uint16_t) const override { return nominal; }
        SmartPointer<Unit> getDeviationUnit(std::uint16_t) const override { return deviation; }
    } provider;
    const SmartPointer<Unit> inch = UnitDefinition::get(21, 1, 3, 255);
    const SmartPointer<Unit> degree = UnitManager::getDisplayUnit(9);

    const ParameterCreationOptions none(true, false);
    EXPECT_EQ(none.getUnit(1, true), UnitManager::getDisplayUnit(1));
    // A provider that returns no unit counts like no provider at all: the display unit is used.
    const ParameterCreationOptions empty(true, true, {}, &provider);
    EXPECT_EQ(empty.getUnit(1, true), UnitManager::getDisplayUnit(1));
    provider.nominal = inch;
    provider.deviation = degree;
    // The options ask the provider at each call, so the units assigned after construction are
    // seen. The second argument selects the nominal unit with true and the deviation unit with
    // false.
    EXPECT_EQ(empty.getUnit(1, true), inch);
    EXPECT_EQ(empty.getUnit(1, false), degree);

    // withEditable returns a changed copy that keeps the provider and the visibility; the options
    // it is called on stay editable.
    const ParameterCreationOptions readOnly = empty.withEditable(false);
    EXPECT_FALSE(readOnly.isEditable());
    EXPECT_TRUE(readOnly.isVisible());
    EXPECT_EQ(readOnly.getUnitProvider(), &provider);
    EXPECT_TRUE(empty.isEditable());
    EXPECT_TRUE(ParameterCreationOptions::defaults().isEditable());
    EXPECT_TRUE(ParameterCreationOptions::defaults().isVisible());
    EXPECT_EQ(ParameterCreationOptions::defaults().getUnitProvider(), nullptr);
}

TEST(ParameterCreationOptions, KeepACountedProviderAliveAndLeaveOthersAlone)
{
    // SmartBody makes the object countable. The destructor reports through the flag, which is
    // declared outside the object and must outlive it.
    struct CountedProvider : SmartBody, UnitProvider {
        bool* destroyed;
        explicit CountedProvider(bool* flag) : destroyed(flag) {}
        ~CountedProvider() override { *destroyed = true; }
        SmartPointer<Unit> getNominalUnit(std::uint16_t) const override { return {}; }
        SmartPointer<Unit> getDeviationUnit(std::uint16_t) const override { return {}; }
    };
    bool destroyed = false;
    SmartPointer<CountedProvider> provider(new CountedProvider(&destroyed));
    // An optional lets the test end the life of the first options at a chosen point.
    std::optional<ParameterCreationOptions> options;
    options.emplace(true, true, SmartPointer<DisplayDataConverter>(), provider.get());
    ParameterCreationOptions copy = *options;
    // Provider pointer, options and copy have all held the object so far. After these two lines
    // the copy is the last holder, and it must keep the object alive on its own.
    provider.release();
    options.reset();
    EXPECT_FALSE(destroyed);
    // Assigning other options drops the last reference, which deletes the provider.
    copy = ParameterCreationOptions(true, true);
    EXPECT_TRUE(destroyed);

    // A provider that nobody counts (a member, a local object) is not deleted by the options.
    bool localDestroyed = false;
    {
        // The object can be counted, but no SmartPointer holds it. The inner braces end the
        // options first: if they took ownership, they would delete an object on the stack and the
        // flag would already be set there.
        CountedProvider local(&localDestroyed);
        { ParameterCreationOptions onLocal(true, true, {}, &local); }
        EXPECT_FALSE(localDestroyed);
    }
    EXPECT_TRUE(localDestroyed);
}

} // namespace
