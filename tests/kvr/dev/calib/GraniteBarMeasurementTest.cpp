// Mounting-position and granite-bar measurements: their array form written into an XML
// document and read back, a plan whose counts multiply past 32 bits, copies, and stored
// objects of another class.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/GraniteBarMeasurement.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/Messages.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/Raises.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvr::dev::calib {
namespace {

using base::Array;
using base::SmartPointer;
using testsupport::raisedBy;
using testsupport::raises;

using Kind = base::VersionTransitionKind;

// The births of the stored classes of these documents.
const base::VersionTransition calibrationBirths[] = {
    {Kind::Birth, static_cast<std::int32_t>(ProbeSet::uid), {1, 3, 0, 17}, 4},
    {Kind::Birth, static_cast<std::int32_t>(GraniteBarMeasurement::uid), {1, 3, 0, 59}, 1},
    {Kind::Birth, static_cast<std::int32_t>(GraniteBarMeasurementData::uid), {1, 3, 0, 59}, 2},
    {Kind::Birth, static_cast<std::int32_t>(MountingPositionMeasurement::uid), {1, 3, 0, 75}, 1},
    {Kind::Birth, static_cast<std::int32_t>(CalibratingEnvironmentInfoCtm::uid), {1, 6, 1, 7}, 1},
};

// Builds the registry on the first call and returns the same one afterwards. It is never deleted,
// so its address stays valid for any later write or read in the process.
const base::VersionTransitionRegistry& documentRegistry()
{
    static const base::VersionTransitionRegistry* registry = [] {
        auto* made = new base::VersionTransitionRegistry;
        for (const std::span<const base::VersionTransition> table :
             {base::getBaseTransitions(), math::getMathTransitions(),
              std::span<const base::VersionTransition>(calibrationBirths)})
            made->registerTransitions(table.data(), static_cast<std::uint32_t>(table.size()));
        // Comes after the last table: the base, math and calibration transitions all have to be in
        // the registry before it is closed.
        made->closeRegistration(true);
        return made;
    }();
    return *registry;
}

// The array written into an XML document and read back, as a settings file keeps it.
SmartPointer<Array> throughXml(const SmartPointer<Array>& array)
{
    // The reader has to create objects from the class ids it finds in the document, so the modules
    // and the calibration factory are set up before any reading. These three calls run each time
    // the helper is used and therefore have to tolerate being repeated.
    base::initializeModule();
    math::initializeModule();
    GlobalObjectFactory::registerPredefinedFactory(createObject, calibModuleNumber);
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    // The writer and the reader get the same registry, so both work from the same class births. A
    // class stored in these documents needs its entry in calibrationBirths or in one of the module
    // tables.
    xml::ArrayWriter::writeArray(base::StreamPointer(stream.get()), xml::test::moduleId, array, &documentRegistry());
    return xml::ArrayReader::readArray(xml::test::streamOf(xml::test::bytesOf(*stream)), false, {}, {}, {},
                                           &documentRegistry());
}

// Fills the object with recognisable values, so a field that is lost or mixed up on the way shows
// in expectSameData. The sample count is independent of the planned counts set here, which lets
// the tests store fewer or more samples than planned.
SmartPointer<GraniteBarMeasurementData> filledData(std::int32_t samples)
{
    auto data = base::makeSmartPointer<GraniteBarMeasurementData>();
    // Two of the five flags are set and the others keep their defaults.
    data->isImported = true;
    data->isFiltered = true;
    data->serialNumber = mch::cmm::SerialNumber(3, u"XXXX");
    data->graniteBarSerialNumber = u"GB-0815";
    data->probeDistance = 105.0;
    data->shankOffsetProbeMidpoint = {10.0, 10.0, -50.0};
    data->distanceShankTable = 412.25;
    data->shankPositionZ = -3.5;
    data->distanceForkEdgeToProbeMidpoint = 63.0;
    data->axialOffsetForkEdgeToBarBegin = 7.125;
    // One third has no finite decimal form, so it compares equal after the trip through text only
    // if the document keeps the full precision of a double.
    data->axialOffsetPosition = 1.0 / 3.0;
    data->axis = 2;
    data->environment = CalibratingEnvironmentInfo(AnsiTime(1700000000), 293.65, u"Ann", u"Hall 3");
    data->numberOfRepetitions = 2;
    data->tripPositionIncrement = 0.5;
    // Differs from the default of 0.1, so a reader that skipped this element would be noticed.
    data->roundtripPositionOffset = 0.05;
    ProbeSetCollection probeSets;
    // The collection is local and ends with this function, while the data goes on holding the
    // probe set it was given.
    data->setUsedProbeSet(probeSets.createBuiltInProbeSet(0));
    // Position and values depend on the index, so samples in the wrong order do not compare equal.
    // Sample 2 lies at (1.0, -1.0, 202.0) and starts with 0.002, -0.25, 2e-9. The tiny third value
    // checks that small exponents survive as text.
    for (std::int32_t i = 0; i < samples; ++i)
        data->getMeasurements().push_back(base::makeSmartPointer<GraniteBarMeasurement>(
            math::Vector3DBase(i * 0.5, -1.0, 200.0 + i), std::vector<double>{0.001 * i, -0.25, 1e-9 * i, 0.5, 0.0, 3.0}));
    return data;
}

// Compares field by field, so a failure names the member that differs. A new member of the data
// class needs a line here, or the tests will not notice its loss. An ASSERT in here leaves only
// this function; the calling test goes on.
void expectSameData(const GraniteBarMeasurementData& read, const GraniteBarMeasurementData& written)
{
    EXPECT_EQ(read.isImported, written.isImported);
    EXPECT_EQ(read.isPositionCorrected, written.isPositionCorrected);
    EXPECT_EQ(read.isCalibrationBarCorrected, written.isCalibrationBarCorrected);
    EXPECT_EQ(read.isFiltered, written.isFiltered);
    EXPECT_EQ(read.isCalibrationCorrected, written.isCalibrationCorrected);
    EXPECT_EQ(read.serialNumber, written.serialNumber);
    EXPECT_EQ(read.graniteBarSerialNumber, written.graniteBarSerialNumber);
    EXPECT_EQ(read.probeDistance, written.probeDistance);
    EXPECT_EQ(read.shankOffsetProbeMidpoint, written.shankOffsetProbeMidpoint);
    EXPECT_EQ(read.distanceShankTable, written.distanceShankTable);
    EXPECT_EQ(read.shankPositionZ, written.shankPositionZ);
    EXPECT_EQ(read.distanceForkEdgeToProbeMidpoint, written.distanceForkEdgeToProbeMidpoint);
    EXPECT_EQ(read.axialOffsetForkEdgeToBarBegin, written.axialOffsetForkEdgeToBarBegin);
    EXPECT_EQ(read.axialOffsetPosition, written.axialOffsetPosition);
    EXPECT_EQ(read.axis, written.axis);
    EXPECT_EQ(read.environment.getTime().getTime(), written.environment.getTime().getTime());
    EXPECT_EQ(read.environment.getTemperature(), written.environment.getTemperature());
    EXPECT_EQ(read.environment.getOperator(), written.environment.getOperator());
    EXPECT_EQ(read.environment.getLocation(), written.environment.getLocation());
    EXPECT_EQ(read.numberOfRepetitions, written.numberOfRepetitions);
    EXPECT_EQ(read.numberOfRoundtrips, written.numberOfRoundtrips);
    EXPECT_EQ(read.numberOfPositionsPerTrip, written.numberOfPositionsPerTrip);
    EXPECT_EQ(read.numberOfMeasurementsPerPosition, written.numberOfMeasurementsPerPosition);
    EXPECT_EQ(read.tripPositionIncrement, written.tripPositionIncrement);
    EXPECT_EQ(read.roundtripPositionOffset, written.roundtripPositionOffset);
    // The next check dereferences the probe set. It is compared by content, because an object that
    // was read back or copied holds a probe set of its own.
    ASSERT_TRUE(read.getUsedProbeSet());
    EXPECT_EQ(read.getUsedProbeSet()->compare(*written.getUsedProbeSet(), false, true,
                                              base::ArrayCompareMode::ByPositionAndIdentifier),
              0);
    // Equal sizes are required before the loop, which uses one index for both vectors.
    ASSERT_EQ(read.getMeasurements().size(), written.getMeasurements().size());
    for (std::size_t i = 0; i < read.getMeasurements().size(); ++i)
        EXPECT_TRUE(*read.getMeasurements()[i] == *written.getMeasurements()[i]) << i;
}

// Puts the object under a key of a plain root array, since the XML writer takes an array, and
// fetches it from the array that was read. The result is a new object built from the document, not
// the one passed in.
SmartPointer<GraniteBarMeasurementData> readBack(const SmartPointer<base::Storable>& written)
{
    auto root = base::makeSmartPointer<Array>();
    root->addStorable(u"Data", written, Iid::silent());
    const SmartPointer<Array> read = throughXml(root);
    return base::smartPointerDowncast<GraniteBarMeasurementData>(read->getStorable(u"Data"));
}

TEST(GraniteBarMeasurementData, AnXmlDocumentReadsBackEqual)
{
    // The plan names 2 x 2 x 3 x 1 x 1 = 12 samples: fewer read as well as more.
    const auto written = filledData(10);
    const auto read = readBack(written);
    ASSERT_TRUE(read);
    expectSameData(*read, *written);
    EXPECT_EQ(read->getUsedProbeSet()->getDigitalProbe(0), written->getUsedProbeSet()->getDigitalProbe(0));

    // More samples than the plan names are all kept.
    const auto many = filledData(40);
    expectSameData(*readBack(many), *many);
}

// The planned counts are plain data and must not decide how many samples are read. Each case
// stores 3 samples beside counts that do not match them, and expects both the counts and the
// samples to come back unchanged.
TEST(GraniteBarMeasurementData, CountsThatMultiplyPast32BitsReadAsStored)
{
    struct Case {
        std::int32_t repetitions, roundtrips, positions, perPosition;
    };
    // Multiplying these counts in 32 bits fails: 46341 x 46341 is 2147488281, above the largest
    // signed value of 2147483647. The last case is valid in each count, yet the four alone
    // multiply to 3000000000.
    const Case cases[] = {
        {65536, 65536, 1, 1},                       // 2^33: wraps to 0 in 32 bits
        {46341, 46341, 1, 1},                       // just past 2^31
        {2147483647, 2147483647, 2147483647, 2147483647},
        {-7, 3, 1, 1},                              // negative
        {1, 3, 5000000, 200},                       // gigabytes of pointers if taken as planned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repetitions);
        const auto written = filledData(3);
        // Only the four counts are replaced. The other fields stay as filledData set them, so
        // expectSameData still applies in full.
        written->numberOfRepetitions = c.repetitions;
        written->numberOfRoundtrips = c.roundtrips;
        written->numberOfPositionsPerTrip = c.positions;
        written->numberOfMeasurementsPerPosition = c.perPosition;
        const auto read = readBack(written);
        ASSERT_TRUE(read);
        expectSameData(*read, *written);
        // The capacity shows what was reserved: exactly the 3 stored samples. Space reserved from
        // the plan would show as a larger number, and a vector that doubles as it grows would end
        // at 4.
        EXPECT_EQ(read->getMeasurements().capacity(), 3u);
    }
}

// Fixes the stored form of a new object: which keys it writes, in which order, and with which
// defaults. Then it follows what happens to the probe set when it is shared and when it is nil.
TEST(GraniteBarMeasurementData, ANewObjectWritesItsDefaults)
{
    GraniteBarMeasurementData data;
    Array array;
    data.addToArray(array);
    // The order counts, because the loop below compares by position. A key that is renamed or
    // moved changes the stored form and fails here.
    const std::vector<std::u16string> keys = {
        u"IsImported", u"IsPositionCorrected", u"IsCalibrationBarCorrected", u"IsFiltered", u"IsCalibrationCorrected",
        u"SerialNumber", u"GraniteBarSerialNumber", u"ProbeDistance", u"ShankOffsetProbeMidpoint",
        u"DistanceShankTable", u"ShankPositionZ", u"DistanceForkEdgeToProbeMidpoint", u"AxialOffsetForkEdgeToBarBegin",
        u"AxialOffsetPosition", u"Axis", u"Calibrating Environment Info", u"NumberOfRepetitions",
        u"NumberOfRoundtrips", u"NumberOfPositionsPerTrip", u"NumberOfMeasurementsPerPosition",
        u"TripPositionIncrement", u"RoundtripPositionOffset", u"UsedProbeSet", u"Measurements"};
    // An ASSERT, so that the loop does not ask a shorter array for positions it does not have.
    ASSERT_EQ(array.getSize(), keys.size());
    for (std::uint32_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(array.getId(i), keys[i]) << i;
    EXPECT_EQ(array.getWString(u"SerialNumber"), u"-");
    EXPECT_EQ(array.getDouble(u"ProbeDistance"), 1.0);
    // The offset is stored together with its quantity, not as a bare number; the sample values in
    // a later test carry quantity id 0.
    EXPECT_EQ(array.getQuantityId(array.getIndex(u"RoundtripPositionOffset")), base::QuantityLength);
    EXPECT_EQ(array.getDouble(u"RoundtripPositionOffset"), 0.1);
    EXPECT_EQ(array.getInt(u"NumberOfRoundtrips"), 3);
    EXPECT_EQ(array.getArray(u"UsedProbeSet")->getUid(), ProbeSet::uid);
    // A new object already owns a probe set: it is written as a ProbeSet without elements, not as
    // nil.
    EXPECT_EQ(array.getArray(u"UsedProbeSet")->getSize(), 0u);
    // The probe set is the object itself, not a copy.
    EXPECT_EQ(array.getArray(u"UsedProbeSet").get(), data.getUsedProbeSet().get());
    EXPECT_EQ(array.getArray(u"Measurements")->getSize(), 0u);

    GraniteBarMeasurementData read;
    read.fromArray(array, false);
    // Reading takes over the pointer as well. The source, the array and the object that was read
    // now share one probe set, so a change through one of them shows in the others; duplicate() is
    // the way to get separate ones.
    EXPECT_EQ(read.getUsedProbeSet().get(), data.getUsedProbeSet().get());

    // Without a probe set an object writes a new empty one.
    array.remove(std::u16string_view(u"UsedProbeSet"), Iid::silent());
    array.addNil(u"UsedProbeSet", Iid::silent());
    read.fromArray(array, false);
    // The object still held the shared probe set from the first read. Nil has to clear it; keeping
    // the old pointer would mix two states.
    EXPECT_FALSE(read.getUsedProbeSet());
    Array again;
    read.addToArray(again);
    // Nil therefore does not survive a second write: what is stored this time is a ProbeSet.
    EXPECT_EQ(again.getArray(u"UsedProbeSet")->getUid(), ProbeSet::uid);
}

// First shows that the copy is equal, then that it is separate: the pointers differ, and changes
// to the copy leave the source alone. Copying only the pointers would pass the comparison and fail
// the rest.
TEST(GraniteBarMeasurementData, ACopyHoldsItsOwnSamplesAndProbeSet)
{
    const auto source = filledData(4);
    const SmartPointer<base::Storable> duplicate = source->duplicate();
    auto* copy = dynamic_cast<GraniteBarMeasurementData*>(duplicate.get());
    ASSERT_NE(copy, nullptr);
    expectSameData(*copy, *source);
    EXPECT_NE(copy->getMeasurements()[0].get(), source->getMeasurements()[0].get());
    EXPECT_NE(copy->getUsedProbeSet().get(), source->getUsedProbeSet().get());
    copy->getMeasurements()[0]->getValues()[0] = 99.0;
    copy->getUsedProbeSet()->setDigitalProbe(0, u"changed", Iid::silent());
    // Sample 0 was made with 0.001 x 0 = 0.0 as its first value, so 99.0 here would mean that both
    // objects share the sample.
    EXPECT_EQ(source->getMeasurements()[0]->getValues()[0], 0.0);
    EXPECT_NE(source->getUsedProbeSet()->getDigitalProbe(0), u"changed");
}

TEST(GraniteBarMeasurement, ValuesAreUnnamedDoublesInProbeOrder)
{
    GraniteBarMeasurement sample({1.0, 2.0, 3.0}, {0.5, -0.25});
    Array array;
    sample.addToArray(array);
    // The values lie two levels down, in "Values" inside "Probes". Their position is the only link
    // to a probe, as they have no ids.
    const SmartPointer<Array> values = array.getArray(u"Probes")->getArray(u"Values");
    ASSERT_EQ(values->getSize(), 2u);
    EXPECT_FALSE(values->hasId(0));
    EXPECT_EQ(values->getDouble(1u), -0.25);
    EXPECT_EQ(values->getQuantityId(1), 0);
    // The target starts with three values and another position, while the stored sample has two
    // values. It ends up equal only if reading replaces the old vector; overwriting in place would
    // leave the third 7.0, and appending would give five.
    GraniteBarMeasurement read({9.0, 9.0, 9.0}, {7.0, 7.0, 7.0});
    read.fromArray(array, false);
    EXPECT_TRUE(read == sample);

    GraniteBarMeasurement empty;
    Array emptyArray;
    empty.addToArray(emptyArray);
    // A sample without values still writes its "Values" array, with no entries, so a reader finds
    // the same structure in either case.
    EXPECT_EQ(emptyArray.getArray(u"Probes")->getArray(u"Values")->getSize(), 0u);
    read.fromArray(emptyArray, false);
    // Reading the empty array removes the two values left from the previous read, and the position
    // goes back to zero.
    EXPECT_TRUE(read.getValues().empty());
    EXPECT_EQ(read.getPosInScs(), math::Vector3DBase(0.0, 0.0, 0.0));
}

TEST(MountingPositionMeasurement, ReadsBackWhatItWrites)
{
    MountingPositionMeasurement written;
    written.setSerialNumber(mch::cmm::SerialNumber(1, u"XXXX"));
    written.setEnvironment(CalibratingEnvironmentInfo(AnsiTime(1600000000), 294.0, u"Bo", u"Lab"));
    written.setMountingPosition({-12.5, 300.25, 0.125});
    Array array;
    written.addToArray(array);
    // The three elements are checked by position, which fixes their order in the stored form.
    EXPECT_EQ(array.getId(0), u"SerialNumber");
    EXPECT_EQ(array.getId(1), u"Calibrating Environment Info");
    EXPECT_EQ(array.getId(2), u"MeasuringDeviceMountingPosition");
    MountingPositionMeasurement read;
    read.fromArray(array, false);
    EXPECT_EQ(read.getSerialNumber(), written.getSerialNumber());
    EXPECT_EQ(read.getEnvironment().getTemperature(), 294.0);
    EXPECT_EQ(read.getEnvironment().getLocation(), u"Lab");
    EXPECT_EQ(read.getMountingPosition(), written.getMountingPosition());

    // Only the serial number is replaced and the other elements stay valid, so the exception has
    // to come from reading that text. The message belongs to the serial number's own module, not
    // to the base messages used for wrong classes.
    array.setWString(u"SerialNumber", u"QN-1", Iid::silent());
    EXPECT_TRUE(raises([&] { read.fromArray(array, false); }, mch::cmm::cat::MSG_SuffixDoesNotMatchType));
}

// In each case a good object writes its array, one element is replaced by an object of another
// class, and the same object reads the result. The read must raise MSG_IncompatibleTypes and not
// cast blindly or skip the element.
TEST(BasicCalibrationMeasurements, StoredObjectsOfAnotherClassAreUnreadableData)
{
    struct Case {
        const char* what;
        // Makes a new object for every case, so the damage done in one does not carry over to the
        // next.
        std::function<SmartPointer<base::Storable>()> make;
        std::function<void(Array&)> damage;
    };
    // Returns a function that swaps the element under one key. Key and replacement are captured by
    // value, because the function runs later, after this lambda has returned.
    const auto replace = [](const char16_t* key, SmartPointer<Array> with) {
        return [key, with](Array& a) { a.setArray(std::u16string_view(key), with, Iid::silent()); };
    };
    // Two samples are needed: one case replaces the element at index 1 of the measurements.
    const auto data = [] { return SmartPointer<base::Storable>(filledData(2)); };
    const auto mounting = [] { return base::makeSmartPointer<MountingPositionMeasurement>(); };
    const auto sample = [] {
        return SmartPointer<base::Storable>(base::makeSmartPointer<GraniteBarMeasurement>(math::Vector3DBase(), std::vector<double>{1.0}));
    };
    // Some replacements are near misses: a direction where a position belongs, or a plain Array in
    // place of the environment. A check that accepted any array, or any three coordinates, would
    // let them through.
    const Case cases[] = {
        {"environment", mounting, replace(u"Calibrating Environment Info", base::makeSmartPointer<math::Position3DCtm>())},
        {"mounting position", mounting,
         replace(u"MeasuringDeviceMountingPosition", base::makeSmartPointer<CalibratingEnvironmentInfoCtm>())},
        {"shank offset", data, replace(u"ShankOffsetProbeMidpoint", base::makeSmartPointer<math::Direction3DCtm>())},
        {"data environment", data, replace(u"Calibrating Environment Info", base::makeSmartPointer<Array>())},
        {"probe set", data, replace(u"UsedProbeSet", base::makeSmartPointer<CalibratingEnvironmentInfoCtm>())},
        {"a sample of another class", data,
         [](Array& a) {
             a.getArray(u"Measurements")
                 ->setStorable(1u, base::makeSmartPointer<MountingPositionMeasurement>(), Iid::silent());
         }},
        {"sample position", sample, replace(u"PosInScs", base::makeSmartPointer<math::Direction3DCtm>())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmartPointer<base::Storable> object = c.make();
        const SmartPointer<Array> array = object->toArray();
        c.damage(*array);
        // What was raised is kept and checked in two steps, so a read that raises nothing fails
        // differently from one that raises another message.
        const auto raised = raisedBy([&] { object->fromArray(*array, false); });
        ASSERT_TRUE(raised);
        EXPECT_TRUE(testsupport::carries(raised, base::cat::MSG_IncompatibleTypes));
    }
}

} // namespace
} // namespace kvr::dev::calib
