// Step gauges: their identity record, defaults, resizing, setters and change events, the
// built-in gauges of the collection; the measurement type with its parameters.

#include "kvr/Messages.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/textparam/WStringParameter.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/stepgauge/StepGauge.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementType.h"

#include "support/CustomizableChangeLog.h"
#include "support/Raises.h"
#include "support/ArrayTestSupport.h"

#include <gtest/gtest.h>

namespace kvr::dev::calib {
namespace {

using base::Array;
using base::SmartPointer;
using testsupport::raises;

// The gauge is held by a smart pointer before initializeDefaults runs, so it is released even if
// filling the members raises. Each test gets a gauge of its own and can change it freely.
SmartPointer<StepGauge> newGauge()
{
    SmartPointer<StepGauge> gauge(new StepGauge);
    gauge->initializeDefaults();
    return gauge;
}

using kvr::test::idsOf;

TEST(StepGaugeInfoCtm, StoresTheBrandByItsInternalText)
{
    // The brand goes in as an enum value but is kept as text, while the two numbers are plain
    // strings. toStepGaugeInfo must turn the text back into the same enum value, so the internal
    // text is part of the stored format.
    const auto record = StepGaugeInfoCtm::create(StepGaugeInfo(StepGaugeBrand::Select, u"230-0001", u"C 1"));
    EXPECT_EQ(idsOf(*record), (std::vector<std::u16string>{u"Brand", u"Serial Number", u"Certificate Number"}));
    EXPECT_EQ(record->getWString(u"Brand"), u"Select");
    EXPECT_EQ(record->toStepGaugeInfo(), StepGaugeInfo(StepGaugeBrand::Select, u"230-0001", u"C 1"));

    // setWString accepts any text for the brand. The check comes only when toStepGaugeInfo looks
    // for the matching enum value, so a bad text shows up on reading and not on storing.
    record->setWString(u"Brand", u"Custom gauge", Iid::silent());
    EXPECT_TRUE(raises([&] { record->toStepGaugeInfo(); }, kvr::cat::MSG_NoEnumForInternalString));
    // The value 3 has no internal text. The record must still have size 0 afterwards, which means
    // the brand is converted before any member is added and a failure leaves no half-filled
    // record.
    SmartPointer<StepGaugeInfoCtm> invalid(new StepGaugeInfoCtm);
    EXPECT_TRUE(raises([&] { invalid->fromStepGaugeInfo(StepGaugeInfo(static_cast<StepGaugeBrand::Enum>(3), u"", u"")); },
                       kvr::cat::MSG_NoInternalStringForEnum));
    EXPECT_EQ(invalid->getSize(), 0u);
}

TEST(StepGauge, ANewGaugeHasItsMembersInOrderWithTheirDefaults)
{
    const auto gauge = newGauge();
    // The order is checked as well as the names. The 17 members listed here are also the size that
    // each built-in gauge must have further down.
    EXPECT_EQ(idsOf(*gauge),
              (std::vector<std::u16string>{
                  u"StepGauge Info", u"Number of Distances", u"Linear Thermal Expansion Coefficient", u"X Offset",
                  u"Y Offset", u"Z Offset", u"Gauge Incremental Distance", u"Minimum Radius", u"Maximum Radius",
                  u"Gauge Radius", u"Casing Bevel Offset", u"Casing Offset Number Side", u"Casing Offset Bessel Side",
                  u"Casing Text Label Begin", u"Casing Text Label End", u"Base temperature", u"Calibrated Values"}));
    EXPECT_EQ(gauge->getStepGaugeInfo(), StepGaugeInfo(StepGaugeBrand::Custom, u"", u""));
    EXPECT_EQ(gauge->getNumberOfDistances(), 1u);
    EXPECT_EQ(gauge->getCalibratedValues(), std::vector<double>{0.0});
    EXPECT_DOUBLE_EQ(gauge->getDouble(u"Base temperature"), 273.15);
    EXPECT_EQ(gauge->getQuantityId(gauge->getIndex(u"X Offset")), base::QuantityLength);
    EXPECT_EQ(gauge->getDisplayTypeText(), u"Step Gauge");
    // Filling in the defaults already counts as a change, so a gauge that nobody has edited yet
    // still reports itself as modified.
    EXPECT_TRUE(gauge->isModified());
}

TEST(StepGauge, ResizingKeepsValuesAndGivesNewFacesTheirNominalPositions)
{
    const auto gauge = newGauge();
    // The spacing must be set before the resizing, because a new face gets its index times the
    // spacing: with 20.0, face 2 is put at 40.0.
    gauge->setGaugeIncrementalDistance(20.0, Iid::null());
    struct Step {
        std::uint32_t count;
        std::vector<double> values;
    };
    // The steps run one after another on the same gauge, so each starts from the list the previous
    // one left. They cover emptying it, growing from nothing, repeating the same count, growing by
    // two faces (60.0 and 80.0) and cutting the tail.
    const Step steps[] = {
        {0, {}},
        {3, {0.0, 20.0, 40.0}},
        {3, {0.0, 20.0, 40.0}},
        {5, {0.0, 20.0, 40.0, 60.0, 80.0}},
        {2, {0.0, 20.0}},
    };
    for (const Step& step : steps) {
        gauge->setNumberOfDistances(step.count, Iid::null());
        EXPECT_EQ(gauge->getNumberOfDistances(), step.count);
        EXPECT_EQ(gauge->getCalibratedValues(), step.values) << step.count;
    }
    // A measured value must survive the growth from 2 to 4 faces. Face 2 then gets 40.0 and not
    // 40.00123, which shows that new positions are counted from the nominal grid and not from the
    // last calibrated face.
    gauge->setCalibratedValue(1, 20.00123, Iid::null());
    gauge->setNumberOfDistances(4, Iid::null());
    EXPECT_EQ(gauge->getCalibratedValues(), (std::vector<double>{0.0, 20.00123, 40.0, 60.0}));
}

TEST(StepGauge, ACalibratedValueOutOfRangeLeavesTheListAsItWas)
{
    const auto gauge = newGauge();
    // No spacing was set here, and the new second face lands on 0.0, the same position as the
    // first.
    gauge->setNumberOfDistances(2, Iid::null());
    // With two faces the valid indexes are 0 and 1, so 2 is the first one that must be refused.
    // The list is compared afterwards to show that the failed call neither grew nor altered it.
    EXPECT_TRUE(raises([&] { gauge->setCalibratedValue(2, 5.0, Iid::null()); }, base::cat::MSG_IndexOutOfRange));
    EXPECT_EQ(gauge->getCalibratedValues(), (std::vector<double>{0.0, 0.0}));
    // The lock was given back: the gauge can still be changed.
    gauge->setCalibratedValue(1, 5.0, Iid::null());
    EXPECT_EQ(gauge->getCalibratedValues()[1], 5.0);
}

TEST(StepGauge, SettersReportChangesUnlessSilentAndReplaceTheIdentityRecord)
{
    const auto gauge = newGauge();
    test::CustomizableChangeLog log;
    // The log must listen before the first setter runs, otherwise the change it is meant to record
    // would be missed.
    log.listen(*gauge, "gauge");

    gauge->setXOffset(12.5, Iid::null());
    EXPECT_EQ(gauge->getDouble(u"X Offset"), 12.5);
    EXPECT_FALSE(log.lines().empty());
    log.clear();
    // Iid::silent() suppresses the report, whereas Iid::null() in the call above lets it through.
    // The log is cleared in between, so any line found now could come only from this setter.
    gauge->setMaximumRadius(3.0, Iid::silent());
    EXPECT_TRUE(log.lines().empty());

    gauge->setCertificateNumber(u"C-7", Iid::silent());
    // This pointer keeps the old record alive during the next setter. Without it the old memory
    // could be reused for the new record, and comparing the two addresses would prove nothing.
    const SmartPointer<Array> before = gauge->getArray(u"StepGauge Info");
    gauge->setSerialNumber(u"S-1", Iid::silent());
    EXPECT_NE(gauge->getArray(u"StepGauge Info").get(), before.get());
    // The serial number setter puts a new record in place but carries the other fields over: the
    // certificate number C-7 set before it is still there. Code that holds the old record does not
    // see the new serial number.
    EXPECT_EQ(gauge->getStepGaugeInfo(), StepGaugeInfo(StepGaugeBrand::Custom, u"S-1", u"C-7"));

    // A plain array under the right name is accepted by setArray. It is getStepGaugeInfo that
    // insists on the record's own class and raises, even though the member exists.
    gauge->setArray(u"StepGauge Info", base::makeSmartPointer<Array>(), Iid::silent());
    EXPECT_TRUE(raises([&] { gauge->getStepGaugeInfo(); }, base::cat::MSG_IncompatibleTypes));
}

TEST(StepGaugeCollection, MakesTheTwelveBuiltInGauges)
{
    // A translation is installed so that translated and untranslated brand names can be told
    // apart. It is not tied to the collection object, which is why it is reset once the names have
    // been checked.
    setTranslation(u"Deutsch", u"de");
    addTranslation(u"Custom", u"Eigene");
    StepGaugeCollection collection;
    struct Expected {
        std::int32_t type;
        StepGaugeBrand::Enum brand;
        std::uint32_t distances;
        double increment;
        std::u16string serialNumber; // empty: any
    };
    // Types 0 to 6 share one brand and a spacing of 20.0, types 7 to 11 another brand and 10.0.
    // Only the second group has serial numbers that are compared literally.
    const Expected expected[] = {
        {0, StepGaugeBrand::Koba, 22, 20.0, u""},        {1, StepGaugeBrand::Koba, 22, 20.0, u""},
        {2, StepGaugeBrand::Koba, 22, 20.0, u""},        {3, StepGaugeBrand::Koba, 52, 20.0, u""},
        {4, StepGaugeBrand::Koba, 22, 20.0, u""},        {5, StepGaugeBrand::Koba, 22, 20.0, u""},
        {6, StepGaugeBrand::Koba, 22, 20.0, u""},        {7, StepGaugeBrand::Select, 24, 10.0, u"230-0001"},
        {8, StepGaugeBrand::Select, 32, 10.0, u"310-0001"}, {9, StepGaugeBrand::Select, 42, 10.0, u"410-0001"},
        {10, StepGaugeBrand::Select, 60, 10.0, u"590-0001"}, {11, StepGaugeBrand::Select, 76, 10.0, u"750-0001"},
    };
    std::vector<std::u16string> names;
    for (const Expected& e : expected) {
        std::u16string name;
        const SmartPointer<StepGauge> gauge = collection.createBuiltInStepGauge(e.type, name);
        const StepGaugeInfo info = gauge->getStepGaugeInfo();
        EXPECT_EQ(info.getBrand(), e.brand) << e.type;
        EXPECT_FALSE(info.getCertificateNumber().empty()) << e.type;
        if (!e.serialNumber.empty()) {
            EXPECT_EQ(info.getSerialNumber(), e.serialNumber) << e.type;
        }
        // The name joins the translated brand, "-(", the serial number and ")", so type 7 ends in
        // "-(230-0001)". It is stored as developer text, so it has to pass through tr before it
        // can be compared with the visible form.
        EXPECT_EQ(tr(name), tr(StepGaugeBrand::toDisplayWString(e.brand)) + u"-(" + info.getSerialNumber() + u")");
        EXPECT_TRUE(isDeveloperText(name));
        names.push_back(name);
        EXPECT_EQ(gauge->getGaugeIncrementalDistance(), e.increment) << e.type;
        const std::vector<double> values = gauge->getCalibratedValues();
        // This has to be an ASSERT, because the lines below index the list and a wrong size could
        // make them read past its end.
        ASSERT_EQ(values.size(), e.distances) << e.type;
        EXPECT_EQ(values[0], 0.0);
        // Certified faces lie within -0.11 and +0.35 mm of nominal; simulated steps are
        // within 0.01 mm of the spacing.
        for (std::uint32_t j = 1; j < values.size(); ++j) {
            // Certified faces are compared with their absolute position, 20.0 times the index.
            // Simulated ones are compared only with the face before, because their deviations add
            // up: over the 75 steps of type 11, 0.01 mm each may reach 0.75 mm. The extra 1e-9
            // absorbs rounding in the subtraction.
            if (e.brand == StepGaugeBrand::Koba) {
                EXPECT_GE(values[j] - 20.0 * j, -0.11) << e.type << " " << j;
                EXPECT_LE(values[j] - 20.0 * j, 0.35) << e.type << " " << j;
            } else {
                EXPECT_NEAR(values[j] - values[j - 1], 10.0, 0.01 + 1e-9) << e.type << " " << j;
            }
        }
        EXPECT_DOUBLE_EQ(gauge->getDouble(u"Base temperature"), 293.15);
        EXPECT_EQ(gauge->getSize(), 17u);
    }
    // The set drops duplicates, so equal sizes mean that no two names are the same. As gauges of
    // one brand differ only in the serial number part of the name, their serial numbers must
    // differ too.
    EXPECT_EQ(std::set<std::u16string>(names.begin(), names.end()).size(), names.size());

    std::u16string name;
    const auto first = collection.createBuiltInStepGauge(0, name);
    const std::vector<double> certificate = first->getCalibratedValues();
    EXPECT_EQ(std::vector<double>(certificate.begin(), certificate.begin() + 3),
              (std::vector<double>{0.0, 20.01374, 39.99252}));
    // The last of 22 faces has index 21, nominally 420.0, so this certified value is 0.0413 above
    // nominal.
    EXPECT_EQ(certificate.back(), 420.0413);
    const auto longest = collection.createBuiltInStepGauge(3, name);
    EXPECT_EQ(longest->getDouble(u"Casing Text Label Begin"), 500.0);
    EXPECT_EQ(longest->getDouble(u"Casing Text Label End"), 590.0);
    // With 52 faces the last index is 51, and 51 times 20.0 gives the nominal 1020.0.
    EXPECT_NEAR(longest->getCalibratedValues().back(), 1020.0, 0.35);

    // Two calls for the same simulated type must give different lists, so the values are made anew
    // on each call. Code that needs the same gauge again has to keep the object instead of
    // creating it a second time.
    EXPECT_NE(collection.createBuiltInStepGauge(7, name)->getCalibratedValues(),
              collection.createBuiltInStepGauge(7, name)->getCalibratedValues());

    // A type beyond the table: a default gauge named by the translated brand and a blank.
    const auto plain = collection.createBuiltInStepGauge(12, name);
    // The type 12 is the first one past the table, and it does not raise. There is no serial
    // number to add, so the name ends after the blank.
    EXPECT_EQ(name, markDeveloperText(u"Eigene "));
    EXPECT_EQ(plain->getStepGaugeInfo(), StepGaugeInfo(StepGaugeBrand::Custom, u"", u""));
    EXPECT_EQ(plain->getCalibratedValues(), std::vector<double>{0.0});
    resetTranslation();

    EXPECT_EQ(collection.getElementUid(), StepGauge::uid);
    EXPECT_FALSE(collection.createElement()->isHeldByElement());
}

// --- measurement types ---------------------------------------------------------------------

TEST(StepGaugeMeasurementType, InitializeStoresTheInternalTextsInMemberOrder)
{
    SmartPointer<StepGaugeMeasurementType> type(new StepGaugeMeasurementType);
    type->initialize(MeasurementDeviceType::Touch, StepGaugeMeasurementCategory::Verification,
                     StepGaugeMeasurementDirection::XX, 2);
    // This is the storage order. The parameters made from the same members come in another order,
    // with the category last, so neither list can be derived from the other.
    EXPECT_EQ(idsOf(*type), (std::vector<std::u16string>{u"Device", u"Category", u"Direction", u"Offset steps"}));
    EXPECT_EQ(type->getWString(u"Device"), u"Touch");
    EXPECT_EQ(type->getWString(u"Category"), u"Verification");
    EXPECT_EQ(type->getWString(u"Direction"), u"XX");
    EXPECT_EQ(type->getDevice(), MeasurementDeviceType::Touch);
    EXPECT_EQ(type->getCategory(), StepGaugeMeasurementCategory::Verification);
    EXPECT_EQ(type->getDirection(), StepGaugeMeasurementDirection::XX);
    EXPECT_EQ(type->getOffsetSteps(), 2u);

    // The clone must keep the concrete class, seen by its uid, and not fall back to a general
    // array. The comparison by identifier then gives 0 for equal contents.
    const SmartPointer<Array> copy = type->cloneWithReferences(false, true);
    EXPECT_EQ(copy->getUid(), StepGaugeMeasurementType::uid);
    EXPECT_EQ(copy->compare(*type, false, true, base::ArrayCompareMode::ByIdentifier), 0);

    // The constructor adds no members, so a getter called before initialize raises for the missing
    // item instead of returning a default.
    SmartPointer<StepGaugeMeasurementType> empty(new StepGaugeMeasurementType);
    EXPECT_TRUE(raises([&] { empty->getDirection(); }, base::cat::MSG_ItemNotFound));
    // The text has to match an internal text exactly. "XY 1" matches none, so the getter fails
    // although the member is present.
    type->setWString(u"Direction", u"XY 1", Iid::silent());
    EXPECT_TRUE(raises([&] { type->getDirection(); }, kvr::cat::MSG_NoEnumForInternalString));
}

TEST(StepGaugeMeasurementType, ParametersAreDeveloperParametersWithChoicesOfTheirOwn)
{
    SmartPointer<StepGaugeMeasurementType> type(new StepGaugeMeasurementType);
    type->initialize(MeasurementDeviceType::Video, StepGaugeMeasurementCategory::BaseLine,
                     StepGaugeMeasurementDirection::XYZ3, 7);
    base::ParameterSet parameters;
    type->createParameterSet(base::ParameterCreationOptions(true, true), parameters, Iid::null());
    ASSERT_EQ(parameters.getParameterCount(), 4u);
    std::vector<std::u16string> ids;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const SmartPointer<base::Parameter> parameter = parameters.getParameter(i);
        ids.push_back(parameter->getIdentifier());
        EXPECT_EQ(parameter->getName(), devText(parameter->getIdentifier()));
    }
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"Device", u"Direction", u"Offset steps", u"Category"}));

    // The downcasts below rely on the order checked just above: index 0 is the device, 1 the
    // direction and 2 the offset steps.
    const auto device = base::smartPointerDowncast<base::WStringParameter>(parameters.getParameter(0));
    // Each parameter holds a list of its own, equal to the library's.
    EXPECT_NE(device->getValueList().get(), deviceValueList().get());
    EXPECT_EQ(device->getValueList()->getSize(), deviceValueList()->getSize());
    EXPECT_EQ(device->getValueList()->getWString(1u), u"Touch");
    // The default comes from the member's current value, here Video, and not from the first entry
    // of the choice list.
    EXPECT_EQ(device->getDefaultWString(), u"Video");
    const auto direction = base::smartPointerDowncast<base::WStringParameter>(parameters.getParameter(1));
    EXPECT_EQ(direction->getDefaultWString(), u"XYZ3");
    const auto steps = base::smartPointerDowncast<base::UIntParameter>(parameters.getParameter(2));
    EXPECT_NE(steps->getValueList().get(), verificationStepsValueList().get());
    EXPECT_EQ(steps->getValueList()->getSize(), 5u);
    // The five listed values are suggestions and not the limit: the maximum is the largest 32-bit
    // unsigned number.
    EXPECT_EQ(steps->getMaximum(), 4294967295u);
    EXPECT_EQ(steps->getDescription(), devText(u"The offset of step gauge."));

    // A missing member stops the set at that parameter.
    SmartPointer<StepGaugeMeasurementType> partial(new StepGaugeMeasurementType);
    // Only the device is present, so the first parameter is made and the direction, second in
    // order, raises. The parameter already added is not taken back, so a caller that catches the
    // error is left with a partly filled set.
    partial->addWString(u"Device", u"Touch", Iid::silent());
    base::ParameterSet fewer;
    EXPECT_TRUE(raises([&] { partial->createParameterSet(base::ParameterCreationOptions(true, true), fewer, Iid::null()); },
                       base::cat::MSG_ItemNotFound));
    EXPECT_EQ(fewer.getParameterCount(), 1u);
}

TEST(CalibrationFactory, MakesTheStepGaugeClasses)
{
    for (const Uid uid : {StepGauge::uid, StepGaugeCollection::uid, StepGaugeInfoCtm::uid, StepGaugeData::uid,
                          StepGaugeAlignment::uid, StepGaugeAlignmentCtm::uid, StepGaugeMeasurementType::uid,
                          StepGaugeMeasurementDirectionCtm::uid}) {
        // The object is made from the uid alone. The null check has to stop the test before made
        // is used, and comparing uids shows that the factory did not return an object of another
        // class.
        const auto made = createObject(uid);
        ASSERT_NE(made, nullptr) << uid;
        EXPECT_EQ(made->getUid(), uid);
    }
}

} // namespace
} // namespace kvr::dev::calib
