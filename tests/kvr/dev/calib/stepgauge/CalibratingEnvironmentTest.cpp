// The conditions of a calibration as a record and as its stored settings form with its
// parameters; the bar line's text dump; bar configurations and their collection.

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/data/Nil.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"

#include "support/Raises.h"
#include "support/ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvr::dev::calib {
namespace {

using base::Array;
using base::SmartPointer;
using testsupport::raises;

// A default AnsiTime stands for the current time, and getTime counts in seconds. Five seconds of
// slack either way let a record made a little before the check pass, even when the clock ticks
// over between the two.
bool isAboutNow(const AnsiTime& time) { return std::llabs(AnsiTime().getTime() - time.getTime()) <= 5; }

using kvr::test::idsOf;

TEST(CalibratingEnvironmentInfo, ANewRecordIsNowAtZeroDegreesCelsius)
{
    CalibratingEnvironmentInfo info;
    EXPECT_DOUBLE_EQ(info.getTemperature(), 273.15);
    EXPECT_TRUE(isAboutNow(info.getTime()));
    EXPECT_TRUE(info.getOperator().empty());
    EXPECT_TRUE(info.getLocation().empty());
    // The second argument is the unit id of the first, the same 21 that the temperature parameter
    // reports further down. 20 degrees become 20 + 273.15 = 293.15, because getTemperature returns
    // kelvin.
    info.setTemperature(20.0, 21);
    EXPECT_DOUBLE_EQ(info.getTemperature(), 293.15);
}

TEST(CalibratingEnvironmentInfoCtm, StoresTheFourMembersAndReadsThemBack)
{
    const CalibratingEnvironmentInfo info(AnsiTime(1700000000), 294.65, u"Ann", u"Hall 3");
    const auto record = CalibratingEnvironmentInfoCtm::create(info);
    // The order of the elements matters as well as their names: the next check and the parameter
    // test reach the temperature by its index 1.
    EXPECT_EQ(idsOf(*record), (std::vector<std::u16string>{u"MeasurementTime", u"Temperature", u"Operator", u"Location"}));
    EXPECT_EQ(record->getQuantityId(1), base::QuantityThermodynamicTemperature);
    EXPECT_TRUE(record->isModified());

    const CalibratingEnvironmentInfo back = record->toCalibratingEnvironmentInfo();
    EXPECT_EQ(back.getTime().getTime(), 1700000000);
    // Compared with EXPECT_EQ and not within a tolerance, since the kelvin value has to go through
    // the record without any conversion or rounding.
    EXPECT_EQ(back.getTemperature(), 294.65);
    EXPECT_EQ(back.getOperator(), u"Ann");
    EXPECT_EQ(back.getLocation(), u"Hall 3");

    // Filling adds elements and does not overwrite them, so a record that already holds the four
    // members refuses a second fill. Fill a new record instead.
    EXPECT_TRUE(raises([&] { record->fromCalibratingEnvironmentInfo(info); }, base::cat::MSG_UnableToAdd));
}

TEST(CalibratingEnvironmentInfoCtm, MembersAfterAMissingOneKeepANewRecordsValues)
{
    SmartPointer<CalibratingEnvironmentInfoCtm> record(new CalibratingEnvironmentInfoCtm);
    record->addWString(u"Operator", u"Bo", Iid::silent());
    // Text under Temperature could not be read as a number. That no error comes shows that reading
    // goes from Operator to Location and ends at the first missing member, before it gets to the
    // temperature.
    record->addWString(u"Temperature", u"Location comes first and is missing", Iid::silent());
    const CalibratingEnvironmentInfo info = record->toCalibratingEnvironmentInfo();
    EXPECT_EQ(info.getOperator(), u"Bo");
    EXPECT_TRUE(info.getLocation().empty());
    // The record's default, 0 degrees Celsius, not 0 kelvin.
    EXPECT_DOUBLE_EQ(info.getTemperature(), 273.15);
    EXPECT_TRUE(isAboutNow(info.getTime()));

    // A time record without its time element reads as now.
    SmartPointer<CalibratingEnvironmentInfoCtm> untimed(new CalibratingEnvironmentInfoCtm);
    // The stored time of 5 seconds is far from the present, so the check below can only pass when
    // the emptied time element gives the current time and nothing of the old value is left.
    untimed->fromCalibratingEnvironmentInfo(CalibratingEnvironmentInfo(AnsiTime(5), 300.0, u"", u""));
    untimed->setArray(u"MeasurementTime", base::makeSmartPointer<base::AnsiTimeCustomizable>(), Iid::silent());
    EXPECT_TRUE(isAboutNow(untimed->toCalibratingEnvironmentInfo().getTime()));
}

TEST(CalibratingEnvironmentInfoCtm, ATimeOfAnotherClassIsAnError)
{
    SmartPointer<CalibratingEnvironmentInfoCtm> record(new CalibratingEnvironmentInfoCtm);
    record->fromCalibratingEnvironmentInfo(CalibratingEnvironmentInfo());
    // A missing time is tolerated, but an element that is present with the wrong class is not: a
    // plain Array here raises the error instead of falling back to the current time.
    record->setArray(u"MeasurementTime", base::makeSmartPointer<Array>(), Iid::silent());
    EXPECT_TRUE(raises([&] { record->toCalibratingEnvironmentInfo(); }, base::cat::MSG_IncompatibleTypes));
}

TEST(CalibratingEnvironmentInfoCtm, ParametersShowTheTemperatureInCelsiusFrom17To35)
{
    const auto record = CalibratingEnvironmentInfoCtm::create(CalibratingEnvironmentInfo());
    base::ParameterSet parameters;
    record->createParameterSet(base::ParameterCreationOptions(true, true), parameters, Iid::null());
    ASSERT_EQ(parameters.getParameterCount(), 4u);
    std::vector<std::u16string> ids;
    for (std::uint32_t i = 0; i < 4; ++i)
        ids.push_back(parameters.getParameter(i)->getIdentifier());
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"MeasurementTime", u"Temperature", u"Operator", u"Location"}));
    const auto temperature = base::smartPointerDowncast<base::DoubleParameter>(parameters.getParameter(1));
    // The limits are held in kelvin although the unit shown is Celsius: 17 + 273.15 = 290.15 and
    // 35 + 273.15 = 308.15.
    EXPECT_DOUBLE_EQ(temperature->getMinimum(), 290.15);
    EXPECT_DOUBLE_EQ(temperature->getMaximum(), 308.15);
    EXPECT_EQ(temperature->getUnit()->getUnitId(), 21);

    // Operator and location only where the record has them; the time is required.
    SmartPointer<CalibratingEnvironmentInfoCtm> partial(new CalibratingEnvironmentInfoCtm);
    // With only the time stored, two parameters still result. The second is the temperature, which
    // is offered even though this record has no element for it.
    partial->addArray(u"MeasurementTime", base::AnsiTimeCustomizable::create(AnsiTime(7)), Iid::silent());
    base::ParameterSet fewer;
    partial->createParameterSet(base::ParameterCreationOptions(true, true), fewer, Iid::null());
    EXPECT_EQ(fewer.getParameterCount(), 2u);
    SmartPointer<CalibratingEnvironmentInfoCtm> empty(new CalibratingEnvironmentInfoCtm);
    base::ParameterSet none;
    EXPECT_TRUE(raises([&] { empty->createParameterSet(base::ParameterCreationOptions(true, true), none, Iid::null()); },
                       base::cat::MSG_ItemNotFound));
}

// Collects the dump in memory. An error raised by dump passes through to the caller, which the
// check of the bare line relies on.
std::u16string dumpOf(const BarLine& line)
{
    base::WStringWriter writer;
    line.dump(writer);
    return writer.getWString();
}

TEST(BarLine, DumpsAPositionAndDeviationLinePerDeviation)
{
    SmartPointer<BarLine> line(new BarLine);
    line->initializeDefaults();
    EXPECT_EQ(idsOf(*line), (std::vector<std::u16string>{u"StartPosition", u"PositionIncrement", u"Deviations"}));
    EXPECT_EQ(dumpOf(*line),
              u"StartPosition\t0.\r\nPositionIncrement\t1.\r\nNrOfPositions\t0\r\nPositions\tDeviations\r\n");

    line->setDouble(u"StartPosition", 100.0, Iid::silent());
    line->setDouble(u"PositionIncrement", 25.0, Iid::silent());
    line->getArray(u"Deviations")->addDouble(0.001, Iid::silent());
    line->getArray(u"Deviations")->addDouble(-0.002, Iid::silent());
    // Doubles in the writer's form of up to 40 significant digits.
    const auto number = [](double value) { return StringConverter::doubleToWString(value); };
    // Each position is the start plus its index times the increment: 100 + 0 * 25 = 100 and 100 +
    // 1 * 25 = 125. NrOfPositions follows the number of deviations and is not stored on its own.
    EXPECT_EQ(dumpOf(*line), u"StartPosition\t100.\r\nPositionIncrement\t25.\r\nNrOfPositions\t2\r\n"
                             u"Positions\tDeviations\r\n100.\t" + number(0.001) + u"\r\n125.\t" + number(-0.002) +
                                 u"\r\n");

    // Without initializeDefaults a new line has no elements at all, and the dump raises an error
    // instead of assuming default values.
    SmartPointer<BarLine> bare(new BarLine);
    EXPECT_TRUE(raises([&] { dumpOf(*bare); }, base::cat::MSG_ItemNotFound));
}

TEST(BarConfiguration, ANewConfigurationHasThreeEmptyBarsAndIsNotYetInTheCollection)
{
    BarConfigurationCollection collection;
    EXPECT_EQ(collection.getElementUid(), BarConfiguration::uid);
    const SmartPointer<base::Element> element = collection.createElement();
    // The cast pointer does not own the object; element keeps it alive until the end of the test.
    auto* configuration = dynamic_cast<BarConfiguration*>(element.get());
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(idsOf(*configuration), (std::vector<std::u16string>{u"barX", u"barY", u"barZ"}));
    // The three bars exist by name but hold Nil as a placeholder, so code that reads a bar must
    // expect it to be unset.
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(configuration->getType(i), base::Nil::typeId) << i;
    EXPECT_EQ(configuration->getDisplayTypeText(), u"Bar Configuration");
    EXPECT_FALSE(configuration->isHeldByElement());
}

TEST(CalibrationFactory, MakesTheEnvironmentAndBarClasses)
{
    for (const Uid uid : {CalibratingEnvironmentInfoCtm::uid, BarLine::uid, BarConfiguration::uid,
                          BarConfigurationCollection::uid}) {
        const auto made = createObject(uid);
        ASSERT_NE(made, nullptr) << uid;
        // Comparing the uid as well catches a class that is registered under the uid of another.
        EXPECT_EQ(made->getUid(), uid);
    }
}

} // namespace
} // namespace kvr::dev::calib
