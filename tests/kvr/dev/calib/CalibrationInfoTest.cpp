// The calibration info: its getters, the parameter groups with their units, precisions and
// ranges, the nested sets, and the summary, also for data shaped as older files convert.

#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/custom/PSetParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/Unit.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/CalibrationInfo.h"
#include "kvr/dev/calib/stepgauge/StepGauge.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace kvr::dev::calib {
namespace {

using base::Array;
using base::SmartPointer;
using testsupport::raises;

using Info = CalibrationInfo;

// Stores each number with the default unit of its quantity, so velocity has its own unit and the
// two accelerations share one. The getter test expects 35, 100, 100 back for the back-off record,
// so the numbers given here have to come through getMovementParameters unchanged.
SmartPointer<MovementParametersCtm> movement(double velocity, double acceleration, double deceleration)
{
    auto record = base::makeSmartPointer<MovementParametersCtm>();
    const SmartPointer<base::Unit> v = base::UnitManager::getDefaultUnit(base::QuantityVelocity);
    const SmartPointer<base::Unit> a = base::UnitManager::getDefaultUnit(base::QuantityAcceleration);
    record->addDouble(MovementParametersCtm::velocityKey, velocity, *v, Iid::silent());
    record->addDouble(MovementParametersCtm::accelerationKey, acceleration, *a, Iid::silent());
    record->addDouble(MovementParametersCtm::decelerationKey, deceleration, *a, Iid::silent());
    record->markChanged();
    return record;
}

// The elements that the conversions give an older file, with their first values
// (millimetres): no "Step Gauge Measuring Type", no "Back Light Intensity" and no
// top-level "Temperature".
SmartPointer<CalibrationInfo> convertedInfo()
{
    auto info = base::makeSmartPointer<CalibrationInfo>();
    const Iid silent = Iid::silent();
    // Shorthand for the elements stored as a positive length. Values that may be negative must not
    // go through it, because the group test also compares the quantity of each parameter's unit.
    const auto positive = [&](const char16_t* key, double mm) {
        info->setQuantityValue(key, base::QuantityPositiveLength, mm, silent);
    };
    // All lengths are stored in millimetres, also those whose parameters use micrometres: 0.001
    // here is one micrometre. The table in the group test repeats these numbers in its default
    // column, and the getter test repeats some of them.
    positive(Info::lockedAxisLimitKey, 0.001);
    positive(Info::additionalDeviationAxialKey, 0.00025);
    positive(Info::additionalDeviationPerpendicularKey, 0.0001);
    positive(Info::maximalDistanceAxialKey, 0.05);
    positive(Info::maximalDeviationAxialOneMmKey, 0.05);
    positive(Info::maximalDeviationAxialTenthMmKey, 0.05);
    positive(Info::maximalDistancePerpendicularKey, 0.5);
    positive(Info::probeValueToleranceKey, 0.005);
    // The probe values lie below zero (-0.4 and -0.1), so they are stored as plain lengths. The Z
    // offset further down is a plain length too, since its range reaches down to -1000.
    info->setQuantityValue(Info::minimumProbeValueKey, base::QuantityLength, -0.4, silent);
    info->setQuantityValue(Info::maximumProbeValueKey, base::QuantityLength, -0.1, silent);
    positive(Info::softwareLimitMarginKey, 0.0);
    positive(Info::videoTableLimitMarginKey, 1.0);
    info->addUInt(Info::verificationZzOffsetStepsKey, 3, silent);
    info->addBool(Info::useMachineDefaultZOffsetKey, true, silent);
    info->setQuantityValue(Info::zOffsetKey, base::QuantityLength, 0.0, silent);
    // The temperature is in kelvin. The summary test depends on this number: 295.65 K is 22.5
    // degrees Celsius.
    CalibratingEnvironmentInfo environment(AnsiTime(1700000000), 295.65, u"Ann", u"Hall 3");
    info->addArray(Info::environmentKey, CalibratingEnvironmentInfoCtm::create(environment), silent);
    // The four records differ in velocity (5, 35, 200 and 20), so a getter or a nested set that
    // reads the wrong movement key is noticed even where the accelerations agree, as they do for
    // touch and back-off.
    info->addArray(Info::touchMovementKey, movement(5, 100, 100), silent);
    info->addArray(Info::backoffMovementKey, movement(35, 100, 100), silent);
    info->addArray(Info::linkMovementKey, movement(200, 150, 150), silent);
    info->addArray(Info::videoMovementKey, movement(20, 50, 50), silent);
    info->markChanged();
    return info;
}

// Lets the info fill a new, empty set, so the result holds only what createParameterSet added. The
// flags go in the order editable, visible. Nothing is caught here: the test with nested objects of
// another class relies on the exception reaching the caller.
SmartPointer<base::ParameterSet> parametersOf(CalibrationInfo& info, bool editable, bool visible)
{
    auto set = base::makeSmartPointer<base::ParameterSet>();
    info.createParameterSet(base::ParameterCreationOptions(editable, visible), *set, Iid::null());
    return set;
}

// Walks the set by position, so the result keeps its order and any repeated identifier. The order
// test can therefore compare whole lists with one equality.
std::vector<std::u16string> identifiersOf(const base::ParameterSet& set)
{
    std::vector<std::u16string> ids;
    for (std::uint32_t i = 0; i < set.getParameterCount(); ++i)
        ids.push_back(set.getParameter(i)->getIdentifier());
    return ids;
}

TEST(CalibrationInfo, GettersReadTheStoredValues)
{
    const auto info = convertedInfo();
    // The doubles are compared exactly: a getter has to hand back the stored number itself,
    // without rounding or a change of unit.
    EXPECT_EQ(info->getLockedAxisLimit(), 0.001);
    EXPECT_EQ(info->getMaximalDistancePerpendicular(), 0.5);
    EXPECT_EQ(info->getMinimumProbeValue(), -0.4);
    EXPECT_EQ(info->getVideoTableLimitMargin(), 1.0);
    EXPECT_EQ(info->getZOffset(), 0.0);
    EXPECT_EQ(info->getVerificationZzOffsetSteps(), 3u);
    // The environment getter fills an object that the caller supplies. It starts out as a default
    // one, so the temperature and the operator checked below must have come from the stored array.
    CalibratingEnvironmentInfo environment;
    info->getCalibratingEnvironmentInfo(environment);
    EXPECT_EQ(environment.getTemperature(), 295.65);
    EXPECT_EQ(environment.getOperator(), u"Ann");
    EXPECT_EQ(info->getMovementParameters(Info::backoffMovementKey), MovementParameters(35, 100, 100));
    EXPECT_EQ(info->getMovementParameters(Info::linkMovementKey), MovementParameters(200, 150, 150));

    // A nil element is not the same as a missing one. Here the key exists but holds no object, and
    // the getter returns a null pointer; on the empty object at the end of this test the same
    // getter raises MSG_ItemNotFound.
    info->addNil(Info::stepGaugeMeasuringTypeKey, Iid::silent());
    EXPECT_FALSE(info->getStepGaugeMeasuringType());

    // The clone is taken after the nil element was added, so the comparison covers that element as
    // well. A result of 0 means that the arrays are equal.
    const SmartPointer<Array> copy = info->cloneWithReferences(false, true);
    EXPECT_EQ(copy->getUid(), Info::uid);
    EXPECT_EQ(copy->compare(*info, false, true, base::ArrayCompareMode::ByPositionAndIdentifier), 0);
    // The factory has to map the class id to this very class. The null check is an ASSERT because
    // the next line dereferences the pointer.
    const auto made = createObject(Info::uid);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getTypeName(), u"CalibrationInfo");

    // A default-constructed object holds no elements. Its getters report that by raising and do
    // not fall back to a default value, so callers must expect the exception for data that lacks a
    // key.
    CalibrationInfo empty;
    EXPECT_TRUE(raises([&] { empty.getProbeValueTolerance(); }, base::cat::MSG_ItemNotFound));
    EXPECT_TRUE(raises([&] { empty.getStepGaugeMeasuringType(); }, base::cat::MSG_ItemNotFound));
}

// Puts a StepGaugeInfoCtm under a key that calls for another class, then reads it in two ways:
// through the getter and by building the parameter set. Both must raise MSG_IncompatibleTypes, so
// the wrong object is neither returned nor silently left out of the set.
TEST(CalibrationInfo, NestedObjectsOfAnotherClassAreUnreadableData)
{
    struct Case {
        const char16_t* key;
        std::function<void(const CalibrationInfo&)> read;
    };
    const Case cases[] = {
        {Info::environmentKey,
         [](const CalibrationInfo& i) {
             CalibratingEnvironmentInfo environment;
             i.getCalibratingEnvironmentInfo(environment);
         }},
        {Info::videoMovementKey, [](const CalibrationInfo& i) { i.getMovementParameters(Info::videoMovementKey); }},
        {Info::stepGaugeMeasuringTypeKey, [](const CalibrationInfo& i) { i.getStepGaugeMeasuringType(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringConverter::toUtf8(c.key));
        // A new object for each case keeps the damage to a single key. Otherwise the set could
        // fail on an element that an earlier case had replaced.
        const auto info = convertedInfo();
        // Stored data may hold anything under the key.
        if (info->contains(c.key))
            info->remove(std::u16string_view(c.key), Iid::silent());
        // The key is free at this point: the environment and the video movement were removed just
        // above, while convertedInfo never stores a measuring type, which is why the removal is
        // conditional.
        info->addArray(c.key, base::makeSmartPointer<StepGaugeInfoCtm>(), Iid::silent());
        EXPECT_TRUE(raises([&] { c.read(*info); }, base::cat::MSG_IncompatibleTypes));
        EXPECT_TRUE(raises([&] { parametersOf(*info, true, true); }, base::cat::MSG_IncompatibleTypes));
    }
}

// Finds each parameter by its identifier, not by position, so this test does not depend on the
// order of the set; the order has a test of its own.
TEST(CalibrationInfo, EveryGroupParameterHasItsUnitPrecisionAndRange)
{
    const auto info = convertedInfo();
    // Both flags cleared: the groups are editable and visible all the same.
    const SmartPointer<base::ParameterSet> set = parametersOf(*info, false, false);
    // These are unit ids, compared with getUnitId. The unit does not change the scale of the
    // numeric columns: the row for the locked axis limit has micrometres as its unit, yet its 25.0
    // and 0.001 are millimetres.
    constexpr std::int16_t um = 14;
    constexpr std::int16_t mm = 13;
    constexpr std::uint16_t positive = base::QuantityPositiveLength;
    constexpr std::uint16_t length = base::QuantityLength;
    struct Row {
        // Serves both as the identifier in the set and as the key in the info, since getIndex is
        // called with it too.
        const char16_t* id;
        // The name can differ from the identifier: "Maximal Distance Axial" is named "Maximum
        // Distance Axial". Changing a name must leave the identifier alone, because the stored
        // element is found by it.
        const char16_t* name;
        std::int16_t unit;
        std::uint16_t quantity;
        // Decimals in the parameter's unit. The axial additional deviation of 0.00025 mm is 0.25
        // micrometres and needs two of them; one decimal could not show it exactly.
        std::uint8_t precision;
        // The limits are inclusive: the software limit margin starts at 0.0, which is also its
        // minimum, and still has to validate. The three axial maxima begin at 0.001 and so exclude
        // zero.
        double minimum;
        double maximum;
        double defaultValue;
    };
    const Row rows[] = {
        {u"Locked Axis Limit", u"Locked Axis Limit", um, positive, 1, 0.0, 25.0, 0.001},
        {u"Additional Deviation Axial", u"Additional Deviation Axial", um, positive, 2, 0.0, 1.0, 0.00025},
        {u"Additional Deviation Perpendicular", u"Additional Deviation Perpendicular", um, positive, 2, 0.0, 1.0,
         0.0001},
        {u"Maximal Distance Axial", u"Maximum Distance Axial", um, positive, 1, 0.001, 10.0, 0.05},
        {u"Maximal Deviation Axial (1mm)", u"Maximum Deviation Axial (1mm)", um, positive, 1, 0.001, 10.0, 0.05},
        {u"Maximal Deviation Axial (0.1mm)", u"Maximum Deviation Axial (0.1mm)", um, positive, 1, 0.001, 10.0, 0.05},
        {u"Maximal Distance Perpendicular", u"Maximum Distance Perpendicular", um, positive, 1, 0.0, 100.0, 0.5},
        {u"Probe Value Tolerance", u"Probe Value Tolerance", um, positive, 1, 0.0, 10.0, 0.005},
        {u"Minimum Probe Value", u"Minimum Probe Value", mm, length, 2, -5.0, 5.0, -0.4},
        {u"Maximum Probe Value", u"Maximum Probe Value", mm, length, 2, -5.0, 5.0, -0.1},
        {u"Software Limit Margin", u"Software Limit Margin", mm, positive, 1, 0.0, 30.0, 0.0},
        {u"Video Table Limit Margin", u"Video Table Limit Margin", mm, positive, 1, 0.0, 30.0, 1.0},
        {u"Z Offset", u"Z Offset", mm, length, 1, -1000.0, 1000.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(StringConverter::toUtf8(row.id));
        const SmartPointer<base::Parameter> parameter = set->getParameter(std::u16string_view(row.id));
        auto* number = dynamic_cast<base::DoubleParameter*>(parameter.get());
        // Stops the test when the parameter has another class, because the checks that follow use
        // the pointer.
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getName(), markDeveloperText(row.name));
        EXPECT_TRUE(isDeveloperText(number->getDescription()));
        EXPECT_TRUE(number->isEditable());
        EXPECT_TRUE(number->isVisible());
        EXPECT_EQ(number->getUnit()->getUnitId(), row.unit);
        EXPECT_EQ(number->getUnit()->getQuantityId(), row.quantity);
        EXPECT_EQ(number->getPrecision(), row.precision);
        EXPECT_EQ(number->getMinimum(), row.minimum);
        EXPECT_EQ(number->getMaximum(), row.maximum);
        EXPECT_EQ(number->getDefaultValue().toDouble(false), row.defaultValue);
        // The first value lies inside the range, which is in millimetres.
        EXPECT_EQ(number->validateEditValue(number->editValueToWString(*info, info->getIndex(row.id))), 0);
    }

    // The step count is a whole number without a unit, so it has a parameter class of its own and
    // is checked apart from the table.
    const SmartPointer<base::Parameter> steps = set->getParameter(std::u16string_view(u"Verification ZZ Offset Steps"));
    auto* stepsParameter = dynamic_cast<base::UIntParameter*>(steps.get());
    ASSERT_NE(stepsParameter, nullptr);
    EXPECT_TRUE(stepsParameter->isEditable());
    EXPECT_EQ(stepsParameter->getDefaultValue().toDouble(false), 3.0);
    EXPECT_EQ(stepsParameter->getMinimum(), 0u);
    // The range is that of the whole 32-bit type. The small choice comes from the value list
    // below, not from the limits.
    EXPECT_EQ(stepsParameter->getMaximum(), std::numeric_limits<std::uint32_t>::max());
    const SmartPointer<Array> choices = stepsParameter->getValueList();
    ASSERT_EQ(choices->getSize(), 5u);
    // Each entry's value equals its position, and its id translates to the same number as text:
    // the third entry holds 2 and reads "2".
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(choices->getUInt(i), i);
        EXPECT_EQ(tr(choices->getId(i)), StringConverter::uintToWString(i));
    }

    // The movements: nested sets over copies in the order link, touch, back-off, video.
    struct Movement {
        const char16_t* id;
        const char16_t* name;
        MovementParameters values;
    };
    // Here too name and identifier differ: "Link Movement" is the key of the stored record, "Link
    // Move Parameters" the name of the nested set.
    const Movement movements[] = {
        {u"Link Movement", u"Link Move Parameters", {200, 150, 150}},
        {u"Touch Movement", u"Touch Move Parameters", {5, 100, 100}},
        {u"Backoff Movement", u"Backoff Move Parameters", {35, 100, 100}},
        {u"Video Movement", u"Video Move Parameters", {20, 50, 50}},
    };
    for (const Movement& m : movements) {
        SCOPED_TRACE(StringConverter::toUtf8(m.id));
        const SmartPointer<base::Parameter> parameter = set->getParameter(std::u16string_view(m.id));
        auto* nested = dynamic_cast<base::PSetParameter*>(parameter.get());
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->getName(), markDeveloperText(m.name));
        EXPECT_TRUE(nested->isEditable());
        const SmartPointer<Array> values = nested->getParameterSet()->getValues();
        auto* copy = dynamic_cast<MovementParametersCtm*>(values.get());
        ASSERT_NE(copy, nullptr);
        // The pointers must differ: an edit in the nested set changes the copy and leaves the
        // stored record as it was. The measuring type is handled the other way round, as the order
        // test shows.
        EXPECT_NE(values.get(), info->getArray(std::u16string_view(m.id)).get());
        EXPECT_EQ(copy->getMovementParameters(), m.values);
        EXPECT_EQ(nested->getParameterSet()->getParameterCount(), 3u);
    }
}

// Compares complete identifier lists, so a parameter that is added, lost or moved makes the test
// fail. The same object is changed step by step, and each list depends on the steps before it.
TEST(CalibrationInfo, TheSetOrderFollowsWhatTheObjectHolds)
{
    // The part that follows the head, with H1 to H5 as its headings. The flag stored under
    // useMachineDefaultZOffsetKey has no entry here: it gets no parameter, although convertedInfo
    // holds it.
    const std::vector<std::u16string> groups = {
        u"H1", u"Locked Axis Limit", u"Additional Deviation Axial", u"Additional Deviation Perpendicular",
        u"H2", u"Maximal Distance Axial", u"Maximal Deviation Axial (1mm)", u"Maximal Deviation Axial (0.1mm)",
        u"Maximal Distance Perpendicular", u"Probe Value Tolerance", u"Minimum Probe Value", u"Maximum Probe Value",
        u"H3", u"Software Limit Margin", u"Video Table Limit Margin",
        u"H4", u"Verification ZZ Offset Steps",
        u"H5", u"Link Movement", u"Touch Movement", u"Backoff Movement", u"Video Movement", u"Z Offset"};
    // Takes the head by value and appends the groups to that copy, so the shared list stays
    // unchanged from one comparison to the next.
    const auto withHead = [&](std::vector<std::u16string> head) {
        head.insert(head.end(), groups.begin(), groups.end());
        return head;
    };

    // Converted data: no measuring type, so the set begins with the back light.
    const auto converted = convertedInfo();
    // The two flags have different values, so swapping them would show in the checks of the back
    // light below.
    const SmartPointer<base::ParameterSet> set = parametersOf(*converted, false, true);
    EXPECT_EQ(identifiersOf(*set),
              withHead({u"Back Light Intensity", u"Separator2", u"Calibrating Environment Info"}));
    // The caller's flags apply to these three.
    const SmartPointer<base::Parameter> light = set->getParameter(std::u16string_view(u"Back Light Intensity"));
    EXPECT_FALSE(light->isEditable());
    EXPECT_TRUE(light->isVisible());
    EXPECT_EQ(light->getName(), devText(u"Back Light Intensity"));
    auto* lightNumber = dynamic_cast<base::DoubleParameter*>(light.get());
    ASSERT_NE(lightNumber, nullptr);
    // The range is unlimited. The lower end has to be lowest(), since min() is the smallest
    // positive double and would shut out zero and negative numbers.
    EXPECT_EQ(lightNumber->getMinimum(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(lightNumber->getMaximum(), std::numeric_limits<double>::max());
    const SmartPointer<base::Parameter> environment = set->getParameter(std::u16string_view(u"Calibrating Environment Info"));
    EXPECT_FALSE(environment->isEditable());
    EXPECT_EQ(environment->getName(), u"Calibrating Environment Info");
    // The environment keeps its name as plain text, unlike the group parameters, whose names are
    // marked as developer text.
    EXPECT_FALSE(isDeveloperText(environment->getName()));
    EXPECT_EQ(set->getParameter(std::u16string_view(u"H2"))->getName(), markDeveloperText(u"Basic Calibration: Calculation"));

    // A measuring type that holds nothing gives no parameter; one that holds a type a
    // nested set bound to that very object.
    converted->addNil(Info::stepGaugeMeasuringTypeKey, Iid::silent());
    EXPECT_EQ(identifiersOf(*parametersOf(*converted, true, true)),
              withHead({u"Back Light Intensity", u"Separator2", u"Calibrating Environment Info"}));
    auto type = base::makeSmartPointer<StepGaugeMeasurementType>();
    type->initialize(MeasurementDeviceType::Touch, StepGaugeMeasurementCategory::Verification,
                     StepGaugeMeasurementDirection::XX, 2);
    // The nil element still occupies the key, so it is removed before the real object is added
    // under it.
    converted->remove(std::u16string_view(Info::stepGaugeMeasuringTypeKey), Iid::silent());
    converted->addArray(Info::stepGaugeMeasuringTypeKey, type, Iid::silent());
    // The flags are the reverse of the first call: this time visible is false, and the measuring
    // type has to follow it.
    const SmartPointer<base::ParameterSet> full = parametersOf(*converted, true, false);
    EXPECT_EQ(identifiersOf(*full), withHead({u"Step Gauge Measuring Type", u"Back Light Intensity", u"Separator2",
                                              u"Calibrating Environment Info"}));
    const SmartPointer<base::Parameter> typeParameter = full->getParameter(std::u16string_view(u"Step Gauge Measuring Type"));
    EXPECT_FALSE(typeParameter->isVisible());
    EXPECT_EQ(typeParameter->getName(), devText(u"Step Gauge Measuring Type"));
    EXPECT_EQ(typeParameter->getParameterSet()->getValues().get(), type.get());

    // A member that the object does not hold gets no parameter.
    converted->remove(std::u16string_view(Info::probeValueToleranceKey), Iid::silent());
    converted->remove(std::u16string_view(Info::environmentKey), Iid::silent());
    const std::vector<std::u16string> ids = identifiersOf(*parametersOf(*converted, true, true));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), u"Probe Value Tolerance"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), u"Calibrating Environment Info"), 0);
    // The full set had 23 group entries and 4 in the head. Without the tolerance and the
    // environment 25 remain, which is the 23 of the groups plus 2. The count shows that nothing
    // else went with them.
    EXPECT_EQ(ids.size(), groups.size() + 2);

    // An object made by the factory has none of the members.
    CalibrationInfo empty;
    // What remains does not depend on stored elements: the back light, the separator and the five
    // headings. A heading stays even when its group is empty.
    EXPECT_EQ(identifiersOf(*parametersOf(empty, true, true)),
              (std::vector<std::u16string>{u"Back Light Intensity", u"Separator2", u"H1", u"H2", u"H3", u"H4", u"H5"}));
}

TEST(CalibrationInfo, TheSummaryShowsTheTemperatureOfTheEnvironment)
{
    const auto info = convertedInfo();
    const SmartPointer<base::ParameterSet> set = parametersOf(*info, true, true);
    // Gives the set the info as its values before the summary formats it.
    set->setValues(info, false, Iid::silent());
    const SmartPointer<base::SummaryFormat> summary = info->getSummary();
    ASSERT_TRUE(summary);
    // A second, temporary object returns the same pointer. The format is shared between objects,
    // so it must not keep anything that belongs to one of them; the object to show is passed to
    // format.
    EXPECT_EQ(summary.get(), CalibrationInfo().getSummary().get());
    // 295.65 K shown in degrees Celsius with one decimal.
    const std::u16string text = summary->format(*set, info.get());
    // convertedInfo stores no temperature of its own, so the text can only come from the nested
    // environment: 295.65 - 273.15 = 22.5. On failure the whole summary is printed as UTF-8.
    EXPECT_NE(text.find(u"Temperature "), std::u16string::npos) << StringConverter::toUtf8(text);
    EXPECT_NE(text.find(u"22.5"), std::u16string::npos) << StringConverter::toUtf8(text);
}

} // namespace
} // namespace kvr::dev::calib
