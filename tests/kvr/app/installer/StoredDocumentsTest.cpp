// Documents of the calibration and CMM libraries read as the installer reads the data of
// an earlier installation: every library registered and the registry closed by this
// program's start-up (GuiTestMain.cpp, as the installer's entry does), the stored
// objects made by the libraries' own factories and read by their own classes.

#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/collection/Collection.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/settings/ImageMetaData.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/dev/calib/CalibrationBar.h"
#include "kvr/dev/calib/CalibrationInfo.h"
#include "kvr/dev/calib/Fork.h"
#include "kvr/dev/calib/GraniteBarMeasurement.h"
#include "kvr/dev/calib/ProbeSet.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"
#include "kvr/dev/calib/stepgauge/StepGauge.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementData.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementType.h"
#include "kvr/dev/calib/tables/BaseTable2.h"
#include "kvr/dev/calib/tables/CalibrationTable2.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/math/Messages.h"
#include "kvr/mch/cmm/ClearanceSettings.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/mch/cmm/FocusSettings.h"
#include "kvr/mch/cmm/PointDistributions.h"
#include "kvr/mch/cmm/PositionOffsetQualifiers.h"
#include "kvr/mch/cmm/TouchSettingsElement.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/Raises.h"
#include "support/SavedCalibrationTable.h"
#include "support/SavedDocument.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using namespace kvr::test::document;
namespace calib = kvr::dev::calib;
namespace cmm = kvr::mch::cmm;

// The process's own registry, filled before the tests run. Reader and writer are both handed this
// one, so a document is written and converted by the same set of tables; a test must not expect to
// register anything here.
const VersionTransitionRegistry& registry() { return VersionTransitionRegistry::global(); }

// Takes the bytes of a whole document and gives back its root array, with old classes already
// converted through the registry's tables. A failed read leaves as an exception, so the tests that
// expect or report a failure call it inside `raisedBy`.
SmartPointer<Array> readDocument(const std::string& bytes)
{
    return kvr::xml::ArrayReader::readArray(kvr::xml::test::streamOf(bytes), false, {}, {}, {}, &registry());
}

// The document of `root`, written by the XML writer.
std::u16string documentOf(const SmartPointer<Array>& root)
{
    SmartPointer<MemoryStream> stream(new MemoryStream(4096));
    kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), kvr::xml::test::moduleId, root, &registry());
    // Returned as text rather than bytes so that a test can search and edit it, as
    // `withNanDirection` does. `utf16Bytes` turns the edited text back into something
    // `readDocument` takes.
    return kvr::xml::test::utf16Text(kvr::xml::test::bytesOf(*stream));
}

// Whether the failure or one of its causes carries `message`.
bool causedBy(const kvr::Exception& failure, const kvr::MessageEntry& message)
{
    // The walk begins with the failure itself and follows `getCause` until it is null, so a
    // message counts whether it was raised directly or wrapped by an outer read. The items are
    // reached through `failure`, which must stay alive during the walk.
    for (const kvr::LogItemBase* item = &failure; item; item = item->getCause())
        if (testsupport::sameMessage(item->getMessageEntry(), message))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Converted documents

// A mounting-position measurement as versions before the serial number saved it: the
// 1.3 branch before 1.3.5.7 and the 1.4 branch before 1.4.0.35.
SavedDocument mountingPositionDocument(const kvr::Vrm& saved)
{
    // The root at address 1 refers to the measurement at 2, which refers to the position at 3 and
    // the time at 4. A serial number is deliberately not among the members: the test wants to see
    // what the conversion puts in its place.
    SavedDocument document(saved);
    document.add(1, 0, {stored(u"Object", 2)})
        .addStored(2, calib::MountingPositionMeasurement::uid,
                   {object(saved < kvr::Vrm{1, 3, 0, 89} ? u"PrimaryMeasuringDevicePosition"
                                                         : u"MeasuringDeviceMountingPosition",
                           3),
                    dbl(u"Temperature", 295.0, QuantityThermodynamicTemperature), text(u"Location", u"Lab"),
                    text(saved < kvr::Vrm{1, 3, 0, 213} ? u"Inspector" : u"Operator", u"Bo"),
                    object(u"MeasurementTime", 4)})
        .add(3, kvr::math::Position3DCtm::uid,
             {dbl(u"x", 1.5, QuantityLength), dbl(u"y", -2.0, QuantityLength), dbl(u"z", 300.0, QuantityLength)})
        .add(4, AnsiTimeCustomizable::uid, {uinteger(u"Time", 1250000000)});
    return document;
}

// Checks that the conversion adds a serial number without disturbing the rest: position, operator
// and the stored object's class must come through whichever names the document used for them.
TEST(StoredDocuments, OldMountingPositionMeasurementsReadWithThePlaceholderSerialNumber)
{
    for (const kvr::Vrm& saved :
         {kvr::Vrm{1, 3, 0, 75}, kvr::Vrm{1, 3, 5, 5}, kvr::Vrm{1, 4, 0, 1}, kvr::Vrm{1, 4, 0, 33}}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(saved.toWString()));
        SmartPointer<Array> root;
        // `raisedBy` hands the exception back as a value, so the test can print the innermost
        // message instead of ending on an uncaught exception. `root` is declared outside the
        // lambda and filled through the reference capture; it is of use only when no failure came
        // back.
        const std::optional<kvr::Exception> failure =
            testsupport::raisedBy([&] { root = readDocument(mountingPositionDocument(saved).bytes()); });
        ASSERT_FALSE(failure) << testsupport::describeMessage(rootCause(*failure));
        const auto measurement = smartPointerDowncast<calib::MountingPositionMeasurement>(root->getStorable(u"Object"));
        // A fatal assertion, because the lines after it use the pointer. It returns from the test
        // body, so the versions later in the list are not tried once one of them gives the wrong
        // class.
        ASSERT_TRUE(measurement);
        EXPECT_EQ(measurement->getSerialNumber().toWString(), calib::defaultMachineSerialNumber());
        EXPECT_EQ(measurement->getMountingPosition().x, 1.5);
        EXPECT_EQ(measurement->getMountingPosition().z, 300.0);
        EXPECT_EQ(measurement->getEnvironment().getOperator(), u"Bo");
    }
}

// One old document of every class that the conversion tables of the calibration and CMM
// libraries convert, each saved in the layout of its time and read through the class
// that stored data of its UID ends in.

constexpr int lengthQuantity = QuantityLength;
constexpr int temperatureQuantity = QuantityThermodynamicTemperature;

// A document whose root holds the object at address 2 under "Object": a settings object
// or a stored object of the class.
SavedDocument settingsDocument(const kvr::Vrm& saved, kvr::Uid uid, const std::vector<Member>& members)
{
    // The kind of reference and the way the record is added belong together: `object` with `add`
    // for a settings object, `stored` with `addStored` for a stored one. Members that refer to
    // further objects should use addresses from 3 on, which the caller adds to the document
    // returned here.
    SavedDocument document(saved);
    document.add(1, 0, {object(u"Object", 2)}).add(2, uid, members);
    return document;
}

// The counterpart of `settingsDocument` for classes that are read back with `getStorable`.
// Choosing the wrong one of the two puts the object under the wrong kind of member, and the
// matching `storedAs` or `settingsAs` would not find it.
SavedDocument storedDocument(const kvr::Vrm& saved, kvr::Uid uid, const std::vector<Member>& members)
{
    SavedDocument document(saved);
    document.add(1, 0, {stored(u"Object", 2)}).addStored(2, uid, members);
    return document;
}

// Gives null when the object was read as another class, which is how a case notices that the UID
// ended in the wrong type. The result is a plain pointer that owns nothing: it may be used only
// while the root keeps the object alive.
template <class Target>
const Target* settingsAs(const SmartPointer<Array>& root)
{
    return dynamic_cast<const Target*>(root->getArray(u"Object").get());
}

// Works like `settingsAs` for stored objects. The key can be given because the calibration table
// document, built by a shared helper, keeps its object under "Table" and not under "Object".
template <class Target>
const Target* storedAs(const SmartPointer<Array>& root, const char16_t* key = u"Object")
{
    return dynamic_cast<const Target*>(root->getStorable(key).get());
}

// Whether the description of the read document, member by member, holds the line.
bool describes(const SmartPointer<Array>& root, const std::string& line)
{
    // The comparison is of whole lines, with the path, the type and the value all included, so
    // "Object.Data.Default.Zoom double 0 2" fails on a changed value as well as on a moved member.
    // It serves members that have no getter of their own, or whose place in the tree is the point
    // of the check.
    const std::vector<std::string> lines = described(root);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A line table part of one sample under the address.
void addOneSampleLineTable(SavedDocument& document, int& next, int address)
{
    // `next` is the first free address and is passed by reference, so the helper can take further
    // addresses for the parts of the table and leave the counter behind them. `address` must be
    // one that a member already refers to. The sample 0.5 is what the table tests look for.
    addLineTable(document, next, address, 0.0, 1.0, {0.5}, 0.0, 0.25);
}

// Step-gauge measurement or verification data as 1.3.0.54 saved them, with one row.
SavedDocument stepGaugeDataDocument(kvr::Uid uid)
{
    // One builder serves both classes, since they share most of their members. The verification
    // data leaves out the roundtrip members, and its row has no position; the flag must be used
    // consistently in the member list, the row, the row's class and the record at address 9.
    const bool verification = uid == calib::StepGaugeVerificationData::uid;
    std::vector<Member> members = {text(u"SerialNumber", u"QN600600300-A1234"),
                                   text(u"StepGaugeSerialNumber", u"G-1"),
                                   text(u"StepGaugeCertificateNumber", u"C-2"),
                                   object(u"MeasurementType", 3),
                                   dbl(u"Temperature", 293.15, temperatureQuantity),
                                   text(u"Location", u"Lab"),
                                   text(u"Inspector", u"Ann"),
                                   object(u"CalibrationTableTime", 4),
                                   object(u"AlignmentXDirInKcs", 5),
                                   integer(u"NrOfMeasurements", 1),
                                   nested(u"Measurements", 6),
                                   object(u"MeasurementTime", 7)};
    // Only measurement data carries these two members. They are appended to the shared list before
    // the record is added below, because the document takes the list as it stands then.
    if (!verification)
        members = members + std::vector<Member>{boolean(u"Roundtrip", true), integer(u"NumberOfTrips", 2)};
    // The row knows just one nominal length, 30.0. After conversion the verification test expects
    // that value from `getNominalLength` and 0.0 for the length at reference temperature, for
    // which the old layout has no member.
    std::vector<Member> row = {integer(u"StartPlane", 0), integer(u"EndPlane", 3),
                               dbl(u"NominalLength", 30.0, lengthQuantity), dbl(u"Deviation", 0.001, lengthQuantity)};
    // The reference to address 9 and the record of that address further down depend on the same
    // condition. If one changes without the other, the row would point at nothing or a record
    // would be left that nothing refers to.
    if (!verification)
        row.push_back(object(u"PosInScs", 9));
    // Address 2 is the data, 3 its type, 4 the calibration table's time, 5 the direction, 6 the
    // list of rows, 7 the measurement's time and 8 the row. The two times differ, 1230000000 and
    // 1240000000, so that a conversion that mixed them up would be caught.
    SavedDocument document({1, 3, 0, 54});
    document.add(1, 0, {stored(u"Object", 2)})
        .addStored(2, uid, members)
        .add(3, calib::StepGaugeMeasurementType::uid,
             {uinteger(u"Device", 1), uinteger(u"Direction", 3), uinteger(u"Type", 1), uinteger(u"Offset", 2)})
        .add(4, AnsiTimeCustomizable::uid, {uinteger(u"Time", 1230000000)})
        .add(5, kvr::math::Direction3DCtm::uid, {dbl(u"x", 1.0), dbl(u"y", 0.0), dbl(u"z", 0.0)})
        .addWithDuplicates(6, {stored(u"", 8)})
        .add(7, AnsiTimeCustomizable::uid, {uinteger(u"Time", 1240000000)})
        .addStored(8, verification ? calib::StepGaugeVerification::uid : calib::StepGaugeMeasurement::uid, row);
    // Each coordinate has a different value, so reading y as 2.0 shows that the components were
    // not exchanged.
    if (!verification)
        document.add(9, kvr::math::Position3DCtm::uid,
                     {dbl(u"x", 1.0, lengthQuantity), dbl(u"y", 2.0, lengthQuantity), dbl(u"z", 3.0, lengthQuantity)});
    return document;
}

// A run along a granite bar as 1.3.0.59 saved it, with one sample.
SavedDocument graniteBarDocument()
{
    // The data at 2 refers to an offset, a time and the list at 5. That list holds one sample at
    // 6, which has its position at 7 and its probes at 8, and these keep their values in the list
    // at 9. The two values, 0.01 and -0.02, have to arrive in this order.
    SavedDocument document({1, 3, 0, 59});
    document.add(1, 0, {stored(u"Object", 2)})
        .addStored(2, calib::GraniteBarMeasurementData::uid,
                   {text(u"SerialNumber", u"QN600600300-A1234"), text(u"GraniteBarSerialNumber", u"B-7"),
                    dbl(u"ProbeDistance", 105.0, lengthQuantity), object(u"ShankOffsetProbeMidpoint", 3),
                    dbl(u"DistanceShankTable", 40.0, lengthQuantity), dbl(u"ShankPositionZ", -2.0, lengthQuantity),
                    uinteger(u"Axis", 1), dbl(u"Temperature", 294.0, temperatureQuantity), text(u"Location", u"Lab"),
                    text(u"Inspector", u"Ann"), object(u"MeasurementTime", 4), integer(u"NumberOfRepetitions", 2),
                    integer(u"NumberOfRoundtrips", 3), integer(u"NumberOfPositionsPerTrip", 4),
                    integer(u"NumberOfMeasurementsPerPosition", 1), dbl(u"TripPositionIncrement", 50.0, lengthQuantity),
                    dbl(u"RoundtripPositionOffset", 0.1, lengthQuantity), nested(u"Measurements", 5)})
        .add(3, kvr::math::Position3DCtm::uid,
             {dbl(u"x", 0.0, lengthQuantity), dbl(u"y", 1.0, lengthQuantity), dbl(u"z", 2.0, lengthQuantity)})
        .add(4, AnsiTimeCustomizable::uid, {uinteger(u"Time", 1250000000)})
        .addWithDuplicates(5, {stored(u"", 6)})
        .addStored(6, calib::GraniteBarMeasurement::uid, {object(u"PosInScs", 7), nested(u"Probes", 8)})
        .add(7, kvr::math::Position3DCtm::uid,
             {dbl(u"x", 10.0, lengthQuantity), dbl(u"y", 0.0, lengthQuantity), dbl(u"z", 0.0, lengthQuantity)})
        .add(8, 0, {nested(u"Values", 9)})
        .addWithDuplicates(9, {dbl(u"", 0.01), dbl(u"", -0.02)});
    return document;
}

// Correction tables of 1.3.0.100, before the hysteresis part.
SavedDocument correctionTableDocument(kvr::Uid uid)
{
    // Serves the rotation and the translation table alike, since in this layout they differ just
    // by UID. The object has `Static` as its single member, so whatever the tests read from the
    // hysteresis part was supplied by the conversion.
    SavedDocument document({1, 3, 0, 100});
    document.add(1, 0, {stored(u"Object", 2)}).addStored(2, uid, {nested(u"Static", 3)});
    // Addresses 1 to 3 are taken by the root, the table and its static part, so the line table's
    // own records may start at 4. A lower start would give two records the same address.
    int next = 4;
    addOneSampleLineTable(document, next, 3);
    return document;
}

// The alignments of step gauges per machine type, measuring device and direction.
SavedDocument stepGaugeAlignmentDocument()
{
    // The levels are keyed by numbers: "7" is the machine type, "1" the device and "4" the
    // direction. The test finds them again as QN-M6, Touch and XY2, with a level for the brand,
    // Koba, put in before the direction. `Casing Point0` also moves, into the alignment as `Video
    // Casing Point 0`.
    SavedDocument document({1, 6, 0, 242});
    document.add(1, 0, {object(u"Object", 2)})
        .add(2, calib::StepGaugeAlignment::uid, {nested(u"7", 3)})
        .add(3, 0, {nested(u"1", 4)})
        .add(4, 0, {nested(u"4", 5)})
        .add(5, 0, {object(u"Alignment", 6), object(u"Casing Point0", 7)})
        .add(6, calib::StepGaugeAlignmentCtm::uid, {text(u"Offset Orientation", u"AlongAxis")})
        .add(7, kvr::math::Position3DCtm::uid, {dbl(u"x", 1.0, lengthQuantity)});
    return document;
}

// The same alignments as the CMM library kept them before 1.3.2.29: the poses without
// their settings.
SavedDocument formerStepGaugeAlignmentDocument()
{
    // The same numbered levels under the UID the CMM library used. At the bottom lies just a pose
    // with its X, so the offset orientation the test looks for, AlongAxis, cannot come from the
    // document and must be filled in on the way.
    SavedDocument document({1, 3, 2, 1});
    document.add(1, 0, {object(u"Object", 2)})
        .add(2, static_cast<kvr::Uid>(cmm::former::stepGaugeAlignmentUid), {nested(u"7", 3)})
        .add(3, 0, {nested(u"1", 4)})
        .add(4, 0, {nested(u"4", 5)})
        .add(5, 0, {nested(u"Alignment", 6)})
        .add(6, 0, {dbl(u"X", 1.0)});
    return document;
}

// Lens and probe data share this layout: a collection of named elements, the name of the default
// one, and a name generator. The default is L2 and the zooms differ, 1.0 for L1 and 2.0 for L2, so
// a result of 2 proves that the named element became the default and not simply the first.
SavedDocument lensOrProbeDocument(kvr::Uid uid)
{
    SavedDocument document({0, 81, 0, 0});
    document.add(1, 0, {object(u"Object", 2)})
        .add(2, uid, {nested(u"Data", 3)})
        .add(3, 0, {nested(u"collection", 4), text(u"default", u"L2")})
        .add(4, 0, {nested(u"elements", 5), nested(u"Name generator", 6)})
        .add(5, 0, {nested(u"L1", 7), nested(u"L2", 8)})
        .add(6, 0, {text(u"Prefix", u"Lens")})
        .add(7, 0, {dbl(u"Zoom", 1.0)})
        .add(8, 0, {dbl(u"Zoom", 2.0)});
    return document;
}

// Touch settings whose two movements are objects of a class that has itself been replaced, so
// reading needs the conversion of the holder and that of its members. The accelerations, 100 for
// the touch and 90 for the back-off movement, tell the two apart afterwards.
SavedDocument touchSettingsDocument()
{
    SavedDocument document({0, 81, 0, 0});
    // The former UIDs are plain constants without a class of their own, hence the cast. The keys
    // below are spelt as that class stored them, `Accelleration` and `Decelleration`; correcting
    // the spelling would make this a document that no old version wrote.
    const kvr::Uid movement = static_cast<kvr::Uid>(cmm::former::movementParametersUid);
    document.add(1, 0, {object(u"Object", 2)})
        .add(2, cmm::TouchSettingsElement::uid,
             {dbl(u"safety", 0.3), dbl(u"material", 0.7), boolean(u"pre", false), uinteger(u"number", 1),
              object(u"TouchMovementSettings", 3), object(u"BackOffMovementSettings", 4)})
        .add(3, movement, {dbl(u"Velocity", 5), dbl(u"Accelleration", 100), dbl(u"Decelleration", 100)})
        .add(4, movement, {dbl(u"Velocity", 35), dbl(u"Accelleration", 90), dbl(u"Decelleration", 80)});
    return document;
}

// One row of the table test. `name` appears in the trace of a failure, `document` is what gets
// read, and `expect` checks the result. `expect` must return void, because the fatal gtest
// assertions used in it leave the function with a plain return.
struct ConvertedCase {
    const char* name;
    SavedDocument document;
    std::function<void(const SmartPointer<Array>& root)> expect;
};

// Builds all documents before the first is read. Where a case needs records beyond those of
// `settingsDocument`, a lambda called on the spot adds them, which keeps the document next to its
// expectations. To add a case, use the layout of the version named, with old keys and old units.
std::vector<ConvertedCase> convertedCases()
{
    using calib::StepGaugeBrand;
    // Copied into the lambda that needs it by `[=]`. A reference would dangle, since the checks
    // run after this function has returned.
    const std::u16string placeholderSerial = calib::defaultMachineSerialNumber();
    return {
        // --- the calibration library ---
        {"a calibration table of 1.3.0.84 with its squareness and axes", calibrationTableDocument({1, 3, 0, 84}),
         [=](const SmartPointer<Array>& root) {
             const auto* table = storedAs<calib::CalibrationTable2>(root, u"Table");
             ASSERT_NE(table, nullptr);
             EXPECT_EQ(table->getSerialNumber().toWString(), placeholderSerial);
             EXPECT_EQ(table->getOrigin(), 1);
             EXPECT_EQ(table->getDynamicTime().getTime(), 1230000000);
             // The document comes from a shared helper, with the table at 1.3.0.84. Its squareness
             // and its axes are objects inside it, so this line and the next show that the parts
             // of a table are converted along with it.
             EXPECT_EQ(table->getSquareness()->getPlane(0), (calib::SquarenessCorrection2::Plane{0.001, 0.002, 2, 2}));
             EXPECT_EQ(table->getAxis(0)->getRotation(1).getHysteresis().getPositionIncrement(), 1.0);
         }},
        {"a squareness correction of 1.3.0.110",
         storedDocument({1, 3, 0, 110}, calib::SquarenessCorrection2::uid, {dbl(u"XyDynamic", 0.003)}),
         [](const SmartPointer<Array>& root) {
             const auto* squareness = storedAs<calib::SquarenessCorrection2>(root);
             ASSERT_NE(squareness, nullptr);
             // Only `XyDynamic` was saved. Plane 0 takes 0.003 as its first value and 2 for its
             // last two, while plane 2, for which the document has nothing, stays at zero
             // throughout. The last two members thus tell a plane that had a value from one that
             // had none.
             EXPECT_EQ(squareness->getPlane(0), (calib::SquarenessCorrection2::Plane{0.003, 0.0, 2, 2}));
             EXPECT_EQ(squareness->getPlane(2), (calib::SquarenessCorrection2::Plane{0.0, 0.0, 0, 0}));
         }},
        {"a rotation table of 1.3.0.100", correctionTableDocument(calib::RotationTable2::uid),
         [](const SmartPointer<Array>& root) {
             const auto* table = storedAs<calib::RotationTable2>(root);
             ASSERT_NE(table, nullptr);
             // The stored sample must land in the static part and not in the hysteresis, which is
             // expected to be empty but with a position increment of 1.0 rather than 0.
             EXPECT_EQ(table->getStatic().getSamples(), std::vector<double>{0.5});
             EXPECT_TRUE(table->getHysteresis().getSamples().empty());
             EXPECT_EQ(table->getHysteresis().getPositionIncrement(), 1.0);
         }},
        {"a translation table of 1.3.0.100", correctionTableDocument(calib::TranslationTable2::uid),
         [](const SmartPointer<Array>& root) {
             const auto* table = storedAs<calib::TranslationTable2>(root);
             ASSERT_NE(table, nullptr);
             EXPECT_EQ(table->getStatic().getSamples(), std::vector<double>{0.5});
             EXPECT_EQ(table->getHysteresis().getPositionIncrement(), 1.0);
         }},
        {"a step-gauge measurement type of 1.3.0.12",
         settingsDocument(
             {1, 3, 0, 12}, calib::StepGaugeMeasurementType::uid,
             {uinteger(u"Device", 2), uinteger(u"Direction", 12), uinteger(u"Type", 4), uinteger(u"Offset", 3)}),
         [](const SmartPointer<Array>& root) {
             const auto* type = settingsAs<calib::StepGaugeMeasurementType>(root);
             ASSERT_NE(type, nullptr);
             // The old numbers are checked against the enumerators: device 2 is `Fork`, direction
             // 12 is `XYZ4` and type 4 is `Diagnostic`. Renumbering one of these enumerations
             // would change the meaning of saved data and fail here.
             EXPECT_EQ(type->getDevice(), kvr::dev::MeasurementDeviceType::Fork);
             EXPECT_EQ(type->getDirection(), calib::StepGaugeMeasurementDirection::XYZ4);
             EXPECT_EQ(type->getCategory(), calib::StepGaugeMeasurementCategory::Diagnostic);
             EXPECT_EQ(type->getOffsetSteps(), 3u);
         }},
        {"step-gauge measurement data of 1.3.0.54 with a row",
         stepGaugeDataDocument(calib::StepGaugeMeasurementData::uid),
         [](const SmartPointer<Array>& root) {
             const auto* data = storedAs<calib::StepGaugeMeasurementData>(root);
             ASSERT_NE(data, nullptr);
             // The document has the gauge's serial and certificate numbers but no brand; Koba is
             // what the conversion assumes for data of that time.
             EXPECT_EQ(data->getStepGaugeInfo(), calib::StepGaugeInfo(StepGaugeBrand::Koba, u"G-1", u"C-2"));
             // The old layout kept a single table time without saying which table it belonged to.
             // It is expected under index 1.
             EXPECT_EQ(data->getCalibrationTableTime(1).getTime(), 1230000000);
             EXPECT_EQ(data->getEnvironment().getOperator(), u"Ann");
             EXPECT_EQ(data->getEnvironment().getTime().getTime(), 1240000000);
             ASSERT_EQ(data->getMeasurements().size(), 1u);
             EXPECT_EQ(data->getMeasurements()[0]->getPosInScs().y, 2.0);
         }},
        {"step-gauge verification data of 1.3.0.54 with a verification row",
         stepGaugeDataDocument(calib::StepGaugeVerificationData::uid),
         [](const SmartPointer<Array>& root) {
             const auto* data = storedAs<calib::StepGaugeVerificationData>(root);
             ASSERT_NE(data, nullptr);
             EXPECT_EQ(data->getStepGaugeInfo().getCertificateNumber(), u"C-2");
             EXPECT_EQ(data->getCalibrationTableTime(1).getTime(), 1230000000);
             EXPECT_EQ(data->getEnvironment().getLocation(), u"Lab");
             ASSERT_EQ(data->getMeasurements().size(), 1u);
             // The saved 30.0 must stay the plain nominal length and not be taken for the one at
             // reference temperature, which the old row did not know.
             EXPECT_EQ(data->getMeasurements()[0]->getNominalLengthAtReferenceTemperature(), 0.0);
             EXPECT_EQ(data->getMeasurements()[0]->getNominalLength(), 30.0);
         }},
        {"a granite-bar measurement of 1.3.0.59 with a sample", graniteBarDocument(),
         [](const SmartPointer<Array>& root) {
             const auto* data = storedAs<calib::GraniteBarMeasurementData>(root);
             ASSERT_NE(data, nullptr);
             // The document has neither of these flags, so both must come out false: an old run
             // counts as measured, and as unfiltered.
             EXPECT_FALSE(data->isImported);
             EXPECT_FALSE(data->isFiltered);
             EXPECT_EQ(data->distanceForkEdgeToProbeMidpoint, 1.0);
             EXPECT_EQ(data->axialOffsetPosition, 0.0);
             EXPECT_EQ(data->probeDistance, 105.0);
             EXPECT_EQ(data->environment.getOperator(), u"Ann");
             EXPECT_EQ(data->environment.getTime().getTime(), 1250000000);
             // No probe set was saved with the run. The conversion has to supply one with 6
             // probes, and index 5, the last of them, is read to show that the names are filled up
             // to the end. The pointer is asserted first because the next lines use it.
             ASSERT_TRUE(data->getUsedProbeSet());
             EXPECT_EQ(data->getUsedProbeSet()->getNumberOfProbes(), 6u);
             EXPECT_EQ(data->getUsedProbeSet()->getDigitalProbe(5), u"Unknown");
             ASSERT_EQ(data->getMeasurements().size(), 1u);
             EXPECT_EQ(data->getMeasurements()[0]->getValues(), (std::vector<double>{0.01, -0.02}));
         }},
        {"a fork of 1.3.0.17",
         [] {
             SavedDocument document =
                 settingsDocument({1, 3, 0, 17}, calib::Fork::uid,
                                  {dbl(u"ProbeDistance", 105.0, lengthQuantity), object(u"DisplacementShank1", 3),
                                   object(u"DisplacementShank2", 4)});
             document
                 .add(3, kvr::math::Displacement3DCtm::uid,
                      {dbl(u"x", 10.0, lengthQuantity), dbl(u"y", 10.0, lengthQuantity),
                       dbl(u"z", -50.0, lengthQuantity)})
                 .add(4, kvr::math::Displacement3DCtm::uid,
                      {dbl(u"x", -45.0, lengthQuantity), dbl(u"y", 0.0, lengthQuantity),
                       dbl(u"z", -54.0, lengthQuantity)});
             return document;
         }(),
         [](const SmartPointer<Array>& root) {
             const auto* fork = settingsAs<calib::Fork>(root);
             ASSERT_NE(fork, nullptr);
             // The edge distance is not among the members of the old fork, which gave the probe
             // distance and two shank displacements. The probe distance next to it has to stay as
             // saved.
             EXPECT_EQ(fork->getEdgeMidpointDistance(), 63.0);
             EXPECT_EQ(fork->getProbeDistance(), 105.0);
         }},
        {"a bar line of 1.3.0.141",
         settingsDocument(
             {1, 3, 0, 141}, calib::BarLine::uid,
             {dbl(u"StartPosition", 10.0, lengthQuantity), dbl(u"PositionIncrement", 20.0, lengthQuantity)}),
         [](const SmartPointer<Array>& root) {
             const auto* line = settingsAs<calib::BarLine>(root);
             ASSERT_NE(line, nullptr);
             // Both members were saved as plain lengths and have to come back as positive lengths.
             // The conversion changes the quantity and leaves the number alone, so 20.0 is still
             // 20.0.
             EXPECT_EQ(line->getQuantityId(line->getIndex(u"StartPosition")), QuantityPositiveLength);
             EXPECT_EQ(line->getQuantityId(line->getIndex(u"PositionIncrement")), QuantityPositiveLength);
             EXPECT_EQ(line->getDouble(u"PositionIncrement"), 20.0);
         }},
        {"a calibration bar of 1.3.0.141",
         settingsDocument({1, 3, 0, 141}, calib::CalibrationBar::uid,
                          {text(u"GraniteBarSerialNumber", u"B1"), dbl(u"Temperature", 293.0, temperatureQuantity),
                           text(u"Location", u"Lab"), text(u"Inspector", u"Cy")}),
         [](const SmartPointer<Array>& root) {
             const auto* bar = settingsAs<calib::CalibrationBar>(root);
             ASSERT_NE(bar, nullptr);
             // Temperature, location and inspector lay directly in the old bar. They are read here
             // through the environment information, with the inspector as its operator.
             EXPECT_EQ(bar->getCalibratingEnvironmentInfo().getOperator(), u"Cy");
             EXPECT_EQ(bar->getCalibratingEnvironmentInfo().getTemperature(), 293.0);
         }},
        {"a probe set of 1.3.0.17", settingsDocument({1, 3, 0, 17}, calib::ProbeSet::uid, {uinteger(u"Network", 1)}),
         [](const SmartPointer<Array>& root) {
             const auto* probes = settingsAs<calib::ProbeSet>(root);
             ASSERT_NE(probes, nullptr);
             EXPECT_EQ(probes->getNetwork(), 1u);
             // The document says nothing but the network number, so the 6 probes come from the
             // conversion, the same number that the granite-bar case expects.
             EXPECT_EQ(probes->getNumberOfProbes(), 6u);
         }},
        {"step-gauge alignment settings of 1.6.0.227",
         [] {
             SavedDocument document =
                 settingsDocument({1, 6, 0, 227}, calib::StepGaugeAlignmentCtm::uid,
                                  {uinteger(u"Offset Orientation", 1), object(u"Alignment Pose", 3)});
             document.add(3, 0, {dbl(u"X", 1.0)});
             return document;
         }(),
         [](const SmartPointer<Array>& root) {
             const auto* settings = settingsAs<calib::StepGaugeAlignmentCtm>(root);
             ASSERT_NE(settings, nullptr);
             // The orientation was saved as the number 1 and is a word now. The number has to be
             // translated to `OppositeToAxis`, as a reader of the current class asks for a string.
             EXPECT_EQ(settings->getWString(u"Offset Orientation"), u"OppositeToAxis");
         }},
        {"step-gauge alignments of 1.6.0.242", stepGaugeAlignmentDocument(),
         [](const SmartPointer<Array>& root) {
             ASSERT_NE(settingsAs<calib::StepGaugeAlignment>(root), nullptr);
             EXPECT_TRUE(describes(root, "Object.QN-M6.Touch.Koba.XY2.Alignment.Video Casing Point 0.x double 1 1"))
                 << testing::PrintToString(described(root));
         }},
        {"the settings of a step-gauge direction of 1.6.0.248",
         [] {
             SavedDocument document =
                 settingsDocument({1, 6, 0, 248}, calib::StepGaugeMeasurementDirectionCtm::uid,
                                  {object(u"Alignment", 3), object(u"Casing Point0", 4), object(u"Casing Point1", 5)});
             document.add(3, calib::StepGaugeAlignmentCtm::uid, {text(u"Offset Orientation", u"AlongAxis")})
                 .add(4, kvr::math::Position3DCtm::uid, {dbl(u"x", 1.0, lengthQuantity)})
                 .add(5, kvr::math::Position3DCtm::uid, {dbl(u"x", 2.0, lengthQuantity)});
             return document;
         }(),
         [](const SmartPointer<Array>& root) {
             const auto* direction = settingsAs<calib::StepGaugeMeasurementDirectionCtm>(root);
             ASSERT_NE(direction, nullptr);
             // Two checks make up the move: the old key is gone from the direction, and its point
             // is found inside the alignment under the new name. The x of 2.0 shows that it is
             // point 1 and not point 0, whose x is 1.0.
             EXPECT_FALSE(direction->contains(u"Casing Point1"));
             EXPECT_TRUE(describes(root, "Object.Alignment.Video Casing Point 1.x double 1 2"))
                 << testing::PrintToString(described(root));
         }},
        {"a step gauge of 1.6.1.4",
         settingsDocument({1, 6, 1, 4}, calib::StepGauge::uid,
                          {text(u"Serial Number", u"S-17"), text(u"Calibration certificate number", u"C-4711"),
                           uinteger(u"Number of Distances", 11), uinteger(u"Brand", 2)}),
         [](const SmartPointer<Array>& root) {
             const auto* gauge = settingsAs<calib::StepGauge>(root);
             ASSERT_NE(gauge, nullptr);
             EXPECT_EQ(gauge->getStepGaugeInfo(), calib::StepGaugeInfo(StepGaugeBrand::Select, u"S-17", u"C-4711"));
             EXPECT_EQ(gauge->getNumberOfDistances(), 11u);
         }},
        {"calibration information of 1.6.1.19",
         settingsDocument(
             {1, 6, 1, 19}, calib::CalibrationInfo::uid,
             {dbl(u"Temperature", 293.15, temperatureQuantity), text(u"Operator", u"Ann"), text(u"Location", u"Lab")}),
         [](const SmartPointer<Array>& root) {
             const auto* info = settingsAs<calib::CalibrationInfo>(root);
             ASSERT_NE(info, nullptr);
             calib::CalibratingEnvironmentInfo environment;
             info->getCalibratingEnvironmentInfo(environment);
             EXPECT_EQ(environment.getOperator(), u"Ann");
             // The old information has no movement parameters. The video velocity of 20.0 and the
             // link deceleration of 150.0 are therefore values the conversion brings in, and a
             // change to those defaults shows here.
             EXPECT_EQ(info->getMovementParameters(calib::CalibrationInfo::videoMovementKey).getVelocity(), 20.0);
             EXPECT_EQ(info->getMovementParameters(calib::CalibrationInfo::linkMovementKey).getDeceleration(), 150.0);
         }},
        // --- the CMM library ---
        {"touch settings of 0.81.0.0 with their former movement parameters", touchSettingsDocument(),
         [](const SmartPointer<Array>& root) {
             const auto* touch = settingsAs<cmm::TouchSettingsElement>(root);
             ASSERT_NE(touch, nullptr);
             // The saved safety distance is 0.3 and yet 0.5 is expected, while the material
             // distance keeps its 0.7. The difference is intended by the check and not a slip in
             // the document.
             EXPECT_EQ(touch->getSafetyDistance(), 0.5);
             EXPECT_EQ(touch->getMaterialDistance(), 0.7);
             EXPECT_EQ(touch->getBackOffMovement()->getAcceleration(), 90.0);
             EXPECT_EQ(touch->getClearanceMovement()->getUid(), cmm::ClearanceSettings::uid);
             EXPECT_EQ(touch->getDistribution()->getConeDistribution()->getCircles(), 2u);
         }},
        {"former movement parameters of 1.3.0.40",
         settingsDocument({1, 3, 0, 40}, static_cast<kvr::Uid>(cmm::former::movementParametersUid),
                          {dbl(u"Velocity", 5), dbl(u"Accelleration", 100), dbl(u"Decelleration", 90)}),
         [](const SmartPointer<Array>& root) {
             const auto* movement = settingsAs<kvr::dev::MovementParametersCtm>(root);
             ASSERT_NE(movement, nullptr);
             // The three arguments have the order velocity, acceleration, deceleration. The saved
             // values 5, 100 and 90 all differ, so a pair exchanged during the change to the
             // device library's class would be noticed.
             EXPECT_EQ(movement->getMovementParameters(), kvr::dev::MovementParameters(5.0, 100.0, 90.0));
         }},
        {"lens data of 0.81.0.0", lensOrProbeDocument(cmm::LensData::uid),
         [](const SmartPointer<Array>& root) {
             ASSERT_NE(settingsAs<cmm::LensData>(root), nullptr);
             EXPECT_TRUE(describes(root, "Object.Data.Default.Zoom double 0 2"))
                 << testing::PrintToString(described(root));
             EXPECT_TRUE(describes(root, "Object.Data.Name generator.Prefix wstring 0 \"\""));
         }},
        {"probe data of 0.81.0.0", lensOrProbeDocument(cmm::ProbeData::uid),
         [](const SmartPointer<Array>& root) {
             ASSERT_NE(settingsAs<cmm::ProbeData>(root), nullptr);
             // The probe collections belong to a library this program does not contain:
             // they stay plain arrays that carry their class.
             EXPECT_TRUE(describes(root, "Object.Data.OrientedCollection array 0xE0025"))
                 << testing::PrintToString(described(root));
         }},
        {"a point distribution of 0.84.0.0",
         settingsDocument(
             {0, 84, 0, 0}, cmm::PatternOfDistribution::uid,
             {uinteger(u"Type", 1), uinteger(u"Number", 4), dbl(u"Spacing", 1.5, 8), dbl(u"Margin", 2.0, 8)}),
         [](const SmartPointer<Array>& root) {
             const auto* pattern = settingsAs<cmm::PatternOfDistribution>(root);
             ASSERT_NE(pattern, nullptr);
             // One old pattern is spread over the distributions for the different shapes. The
             // number 4 reaches the line distribution; the margin of 2.0 reaches the cone, whereas
             // the sphere is expected to have none.
             EXPECT_EQ(pattern->getLineDistribution()->getNumber(), 4u);
             EXPECT_EQ(pattern->getSphereDistribution()->getDouble(u"NoTouchMargin"), 0.0);
             EXPECT_EQ(pattern->getConeDistribution()->getDouble(u"NoTouchMargin"), 2.0);
         }},
        {"CMM properties of 1.2.0.1",
         [] {
             SavedDocument document({1, 2, 0, 1});
             document.add(1, 0, {object(u"Object", 2)})
                 .add(2, cmm::CmmPropertiesData::uid, {nested(u"Data", 3)})
                 .add(3, 0,
                      {integer(u"Type", 15), dbl(u"Accuracy", 0.0015, 1), boolean(u"ZoomLensAvailable", false),
                       boolean(u"MotorizedProbeHeadAvailable", true), boolean(u"IgnoreControl", false),
                       boolean(u"TouchProbeAvailable", true), boolean(u"VideoAvailable", true),
                       uinteger(u"ArrayVersion", 3), text(u"SerialNumber", u"QN111222333-X444"),
                       uinteger(u"TableVersion", 2), text(u"DefaultFileName", u"")});
             return document;
         }(),
         [](const SmartPointer<Array>& root) {
             const auto* properties = settingsAs<cmm::CmmPropertiesData>(root);
             ASSERT_NE(properties, nullptr);
             const SmartPointer<Array> data = properties->getArray(u"Data");
             // The serial number QN111222333-X444 is split at the hyphen, and the part behind it,
             // X444, becomes a member of its own. The next lines check a renamed flag,
             // `TouchProbeAvailable` to `TouchProbeCapable`, and a member that is dropped.
             EXPECT_EQ(data->getWString(u"SerialNumberSuffix"), u"X444");
             EXPECT_TRUE(data->getBool(u"TouchProbeCapable"));
             EXPECT_FALSE(data->contains(u"TableVersion"));
         }},
        {"focus settings of 1.4.0.100",
         settingsDocument({1, 4, 0, 100}, cmm::FocusMoveSettingsElm::uid,
                          {dbl(u"Range", 1.0, QuantityPositiveLength), boolean(u"Grab", true), uinteger(u"Style", 0)}),
         [](const SmartPointer<Array>& root) {
             const auto* focus = settingsAs<cmm::FocusMoveSettingsElm>(root);
             ASSERT_NE(focus, nullptr);
             EXPECT_FALSE(focus->contains(u"Grab"));
             EXPECT_EQ(focus->getDouble(u"Range"), 1.0);
         }},
        {"a custom position-offset qualifier of 1.6.2.30",
         [] {
             // The custom geometry is put together by loops because many of its members share a
             // value. There is no `fovOffsetZ` among them: the check at the end wants to see it as
             // 0.0, while the saved height of 42.0 is kept.
             SavedDocument document =
                 settingsDocument({1, 6, 2, 30}, cmm::PositionOffsetQualifier::uid,
                                  {integer(u"mounting", 1), integer(u"product", 0), nested(u"customProduct", 3)});
             std::vector<Member> geometry = {dbl(u"height", 42.0, 1)};
             for (const char16_t* key : {u"qcOffsetX", u"qcOffsetY", u"qcDiameter", u"qcRadiusOffset", u"trpOffsetX",
                                         u"trpOffsetY", u"vrcOffsetX", u"vrcOffsetY", u"vrcDiameter"})
                 geometry.push_back(dbl(key, 1.5, 1));
             for (const char16_t* key : {u"qcAvailable", u"trpAvailable", u"vrcAvailable", u"fovqmAvailable"})
                 geometry.push_back(boolean(key, true));
             for (const char16_t* key : {u"fovOffsetUpX", u"fovOffsetUpY", u"fovOffsetRightX", u"fovOffsetRightY"})
                 geometry.push_back(dbl(key, -2.0, 1));
             document.add(3, 0, geometry);
             return document;
         }(),
         [](const SmartPointer<Array>& root) {
             const auto* qualifier = settingsAs<cmm::PositionOffsetQualifier>(root);
             ASSERT_NE(qualifier, nullptr);
             EXPECT_EQ(qualifier->getProduct(), cmm::PoqProduct::Custom);
             ASSERT_NE(qualifier->getCustomData(), nullptr);
             EXPECT_EQ(qualifier->getCustomData()->height, 42.0);
             EXPECT_EQ(qualifier->getCustomData()->fovOffsetZ, 0.0);
         }},
        {"a custom qualification sphere of 1.3.6.1",
         [] {
             // The offset was stored as a direction and a length. The direction (0, 0, 1) times
             // the length 2.0 gives a z of 2.0. The stem diameter is saved as -4.0 and has to be
             // read as 4.0, so its sign is dropped.
             SavedDocument document =
                 settingsDocument({1, 3, 6, 1}, cmm::PositionOffsetQualificationSphere::uid,
                                  {uinteger(u"Product", 0), dbl(u"SphereDiameter", 25.0), nested(u"CustomData", 3)});
             document.add(3, 0, {dbl(u"StemDiameter", -4.0), object(u"RelativeOffset", 4), dbl(u"ZAngle", 0.5)})
                 .add(4, kvr::math::Displacement3DCtm::uid, {object(u"Direction", 5), dbl(u"Length", 2.0, 8)})
                 .add(5, kvr::math::Direction3DCtm::uid, {dbl(u"x", 0.0), dbl(u"y", 0.0), dbl(u"z", 1.0)});
             return document;
         }(),
         [](const SmartPointer<Array>& root) {
             const auto* sphere = settingsAs<cmm::PositionOffsetQualificationSphere>(root);
             ASSERT_NE(sphere, nullptr);
             ASSERT_NE(sphere->getCustomData(), nullptr);
             EXPECT_EQ(sphere->getCustomData()->stemCylinderDiameter, 4.0);
             EXPECT_EQ(sphere->getCustomData()->offset.z, 2.0);
         }},
        {"former calibration information of 1.3.0.40",
         settingsDocument({1, 3, 0, 40}, static_cast<kvr::Uid>(cmm::former::calibrationInfoUid),
                          {text(u"Date", u"2009-05-04"), dbl(u"Temperature", 293.15, temperatureQuantity)}),
         [](const SmartPointer<Array>& root) {
             const auto* info = settingsAs<calib::CalibrationInfo>(root);
             ASSERT_NE(info, nullptr);
             // The document holds a date and a temperature and nothing else. The axial deviation,
             // the z offset and the touch movement's velocity are values supplied when the CMM
             // library's former class becomes the calibration library's.
             EXPECT_EQ(info->getAdditionalDeviationAxial(), 0.00025);
             EXPECT_EQ(info->getZOffset(), 0.0);
             calib::CalibratingEnvironmentInfo environment;
             info->getCalibratingEnvironmentInfo(environment);
             EXPECT_EQ(environment.getTemperature(), 293.15);
             EXPECT_EQ(info->getMovementParameters(calib::CalibrationInfo::touchMovementKey).getVelocity(), 5.0);
         }},
        {"a former step gauge of 1.4.1.1",
         settingsDocument({1, 4, 1, 1}, static_cast<kvr::Uid>(cmm::former::stepGaugeUid),
                          {text(u"Serial Number", u"S-17"), text(u"Calibration certificate number", u"C-4711"),
                           uinteger(u"Number of Distances", 11)}),
         [](const SmartPointer<Array>& root) {
             const auto* gauge = settingsAs<calib::StepGauge>(root);
             ASSERT_NE(gauge, nullptr);
             EXPECT_EQ(gauge->getStepGaugeInfo(), calib::StepGaugeInfo(StepGaugeBrand::Koba, u"S-17", u"C-4711"));
         }},
        {"a former step-gauge collection of 1.6.0.204 with a former step gauge",
         [] {
             // Two former classes in one document: the collection and the gauge inside it, each
             // with its own UID to be replaced. The gauge has to be converted as a member of the
             // collection, since the collection returns elements that are cast to the current
             // gauge class.
             SavedDocument document =
                 settingsDocument({1, 6, 0, 204}, static_cast<kvr::Uid>(cmm::former::stepGaugeCollectionUid),
                                  {nested(u"elements", 3), stored(u"Name generator", 4)});
             document.add(3, 0, {object(u"S-17", 5)})
                 .addStored(4, 0x2003B, {text(u"Prefix", u"Step Gauge")})
                 .add(5, static_cast<kvr::Uid>(cmm::former::stepGaugeUid),
                      {text(u"Serial Number", u"S-17"), text(u"Calibration certificate number", u"C-4711"),
                       uinteger(u"Number of Distances", 11), uinteger(u"Brand", 2)});
             return document;
         }(),
         [](const SmartPointer<Array>& root) {
             const auto* collection = settingsAs<calib::StepGaugeCollection>(root);
             ASSERT_NE(collection, nullptr);
             const auto gauge = smartPointerDowncast<const calib::StepGauge>(collection->getElement(u"S-17"));
             ASSERT_TRUE(gauge);
             EXPECT_EQ(gauge->getStepGaugeInfo(), calib::StepGaugeInfo(StepGaugeBrand::Select, u"S-17", u"C-4711"));
         }},
        {"former step-gauge data of 1.6.0.216",
         settingsDocument({1, 6, 0, 216}, static_cast<kvr::Uid>(cmm::former::stepGaugeDataUid),
                          {uinteger(u"Count", 2)}),
         [](const SmartPointer<Array>& root) {
             const auto* data = settingsAs<calib::StepGaugeData>(root);
             ASSERT_NE(data, nullptr);
             // The member itself is left as it is; what this case tests is that the former UID
             // leads to the calibration library's class.
             EXPECT_EQ(data->getUInt(u"Count"), 2u);
         }},
        {"former step-gauge alignments of 1.3.2.1", formerStepGaugeAlignmentDocument(),
         [](const SmartPointer<Array>& root) {
             ASSERT_NE(settingsAs<calib::StepGaugeAlignment>(root), nullptr);
             EXPECT_TRUE(
                 describes(root, "Object.QN-M6.Touch.Koba.XY2.Alignment.Offset Orientation wstring 0 \"AlongAxis\""))
                 << testing::PrintToString(described(root));
         }},
        {"former step-gauge alignment settings of 1.6.0.228",
         [] {
             SavedDocument document =
                 settingsDocument({1, 6, 0, 228}, static_cast<kvr::Uid>(cmm::former::stepGaugeAlignmentSettingsUid),
                                  {uinteger(u"Offset Orientation", 1), object(u"Alignment Pose", 3)});
             document.add(3, 0, {dbl(u"X", 1.0)});
             return document;
         }(),
         [](const SmartPointer<Array>& root) {
             const auto* settings = settingsAs<calib::StepGaugeAlignmentCtm>(root);
             ASSERT_NE(settings, nullptr);
             EXPECT_EQ(settings->getWString(u"Offset Orientation"), u"OppositeToAxis");
         }},
    };
}

// Runs the whole table in one test. A case that fails is reported under its name and the loop goes
// on, so one broken conversion does not hide the state of the others.
TEST(StoredDocuments, AnOldDocumentOfEveryConvertedClassReadsThroughItsClass)
{
    for (const ConvertedCase& c : convertedCases()) {
        SCOPED_TRACE(c.name);
        SmartPointer<Array> root;
        const std::optional<kvr::Exception> failure =
            testsupport::raisedBy([&] { root = readDocument(c.document.bytes()); });
        // The failure is recorded without leaving the test, and the case is skipped because `root`
        // holds no document to check.
        if (failure) {
            ADD_FAILURE() << "the read failed: " << testsupport::describeMessage(rootCause(*failure));
            continue;
        }
        // The getters may raise too, for instance when a converted object lacks a member its class
        // reads. Catching that here turns it into a failure of this case. A fatal assertion inside
        // `expect` returns from the lambda alone and likewise lets the next case run.
        if (const std::optional<kvr::Exception> failure = testsupport::raisedBy([&] { c.expect(root); }))
            ADD_FAILURE() << "the object did not give its members: "
                          << testsupport::describeMessage(rootCause(*failure));
    }
}

// ---------------------------------------------------------------------------------------
// Directions that are not finite

// The stored document with the first component of the direction record under `key`
// (the first record of that name) replaced by the stored text of NaN.
std::u16string withNanDirection(std::u16string text, const std::u16string& key)
{
    // Finds the member by its key, takes the address stored behind it, goes to the record with
    // that address and overwrites its first double. An empty result means the key is not in the
    // text. The further searches rely on the layout the XML writer produces, with the record's
    // doubles following its `addr` attribute.
    const std::size_t id = text.find(u"<id>" + key + u"</id>");
    if (id == std::u16string::npos)
        return {};
    // The 9 covers the tags around the key, 4 characters for `<id>` and 5 for `</id>`. For the key
    // "Direction" the search thus starts 18 characters after the match, at the tag that encloses
    // the address; the address is the text up to the next `<`.
    const std::size_t addressStart = text.find(u'>', text.find(u'<', id + key.size() + 9)) + 1;
    const std::u16string address = text.substr(addressStart, text.find(u'<', addressStart) - addressStart);
    const std::size_t record = text.find(u"addr=\"" + address + u"\"");
    const std::size_t value = text.find(u'>', text.find(u"<double", record)) + 1;
    text.replace(value, text.find(u"</double>", value) - value, u"1.#QNAN");
    return text;
}

// A direction must have a length that can be set, and NaN has none. The test takes documents
// written by the current classes, so that nothing but the one changed component can make the read
// fail.
TEST(StoredDocuments, ANanInAStoredDirectionFailsTheReadWithTheLengthMessage)
{
    struct Case {
        const char* name;
        SmartPointer<Array> root;
        std::u16string directionKey;
    };
    // A custom sphere keeps its geometry, the offset with its direction, in the element.
    auto sphere = makeSmartPointer<cmm::PositionOffsetQualificationSphere>();
    sphere->setDefaults();
    sphere->setProduct(0, kvr::Iid::silent());
    auto sphereRoot = makeSmartPointer<Array>();
    sphereRoot->addArray(u"Object", sphere, kvr::Iid::silent());
    auto stepGauge = makeSmartPointer<calib::StepGaugeMeasurementData>();
    // The x component of this direction is 0.0 and comes first in the record, so it is the one
    // replaced by NaN.
    stepGauge->setAlignmentXDirInKcs(kvr::math::Direction3D(0.0, 1.0, 0.0));
    auto stepGaugeRoot = makeSmartPointer<Array>();
    stepGaugeRoot->addStorable(u"Object", SmartPointer<Storable>(stepGauge), kvr::Iid::silent());
    const Case cases[] = {
        {"qualification sphere", sphereRoot, u"Direction"},
        {"step-gauge record", stepGaugeRoot, u"AlignmentXDirInKcs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string sound = documentOf(c.root);
        // The unchanged document is read first. Without this check, a document that could not be
        // read at all would look like the expected failure.
        EXPECT_TRUE(readDocument(kvr::xml::test::utf16Bytes(sound)));
        const std::u16string damaged = withNanDirection(sound, c.directionKey);
        // Guards against a key that the writer no longer uses. With an empty text the read would
        // fail for a reason that has nothing to do with the direction.
        ASSERT_FALSE(damaged.empty()) << kvr::StringConverter::toUtf8(sound);
        const std::optional<kvr::Exception> failure =
            testsupport::raisedBy([&] { readDocument(kvr::xml::test::utf16Bytes(damaged)); });
        ASSERT_TRUE(failure);
        // The whole chain of causes is searched, because the error about the length may be wrapped
        // by those of the objects being read around it.
        EXPECT_TRUE(causedBy(*failure, kvr::math::cat::MSG_CanNotSetLength))
            << testsupport::describeMessage(rootCause(*failure));
    }
}

// ---------------------------------------------------------------------------------------
// Members of another class

// A member that the file holds as an object of another class than its holder reads it
// as: the data is unreadable, not the program broken.
TEST(StoredDocuments, AMemberOfAnotherClassIsIncompatibleTypes)
{
    // The version our writer gives the classes involved: reading converts nothing.
    auto sample = makeSmartPointer<Array>();
    // This sample is not read back. It is written once so that the writer states the data version
    // for a document with these classes, and it must therefore contain the classes that the cases
    // below use.
    sample->addStorable(u"Image", makeSmartPointer<ImageMetaData>(), kvr::Iid::silent());
    auto collection = makeSmartPointer<Array>();
    collection->setTypeUid(Collection::uid);
    sample->addArray(u"Names", collection, kvr::Iid::silent());
    SmartPointer<MemoryStream> stream(new MemoryStream(4096));
    // The return value is what counts here; the bytes in the stream are not used. Taking the
    // version from the writer keeps the cases valid when the libraries' data versions rise.
    const kvr::Vrm current =
        kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), kvr::xml::test::moduleId, sample, &registry());
    // In the first case the creation time is an array without a class of its own. In the second
    // the name generator is a stored object, as its holder expects, but of the image description's
    // class. The two cover a wrong settings object and a wrong stored object.
    const struct {
        const char* name;
        SavedDocument document;
    } cases[] = {
        {"an image's creation time as a plain array",
         SavedDocument(current)
             .add(1, 0, {stored(u"Image", 2)})
             .addStored(2, ImageMetaData::uid, {nested(ImageMetaData::creationTimeKey, 3)})
             .add(3, 0, {})},
        {"a collection's name generator as an image description",
         SavedDocument(current)
             .add(1, 0, {object(u"Names", 2)})
             .add(2, Collection::uid, {nested(CollectionBase::elementsKey, 3), stored(Collection::nameGeneratorKey, 4)})
             .add(3, 0, {})
             .addStored(4, ImageMetaData::uid, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<kvr::Exception> failure = testsupport::raisedBy([&] { readDocument(c.document.bytes()); });
        // Fatal, because the next check dereferences the failure, which is empty if the read went
        // through.
        ASSERT_TRUE(failure);
        EXPECT_TRUE(causedBy(*failure, kvr::base::cat::MSG_IncompatibleTypes))
            << testsupport::describeMessage(rootCause(*failure));
    }
}

} // namespace
