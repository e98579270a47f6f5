// The conversions of the calibration library's rows: documents of the XML value-array
// form, written as older versions saved them, read through the XML reader, the class
// factories and the transition tables of every library in the order of the start-up,
// and compared member by member with the current layout.

#include "kvr/dev/calib/transitions/ArrayTransitions.h"

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"
#include "kvr/dev/calib/tables/CalibrationTable2.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/stepgauge/StepGauge.h"
#include "kvr/dev/calib/stepgauge/StepGaugeEnums.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementData.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementType.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/StartUpTables.h"
#include "support/Raises.h"
#include "support/SavedCalibrationTable.h"
#include "support/SavedDocument.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using namespace kvr::base;
using namespace kvr::test::document;
namespace calib = kvr::dev::calib;
using kvr::xml::test::utf8;

// ---------------------------------------------------------------------------------------
// Reading

// Settings records of this library's classes that its factory does not make, and of the
// granite-bar and mounting-position measurement data, whose documents here hold only the
// members that the conversions touch: the conversion reads them as plain settings of
// their UID, and the tests compare the converted arrays.
constexpr kvr::Uid graniteBarMeasurementDataUid = 0x1D001B;
// Documents with these two UIDs are described from the converted array alone. No member defaults
// or checks of a real class come in between, so the expected lines show exactly what the
// conversion rows wrote.
constexpr kvr::Uid mountingPositionMeasurementUid = 0x1D001C;

std::unique_ptr<kvr::Identifiable> makeCalibrationObject(kvr::Uid uid)
{
    // This must stand before the call of the library's factory. Behind it, a factory that can make
    // one of these classes would win, and the sparse documents of the tests would be read into the
    // real class instead of plain settings.
    if (uid == graniteBarMeasurementDataUid || uid == mountingPositionMeasurementUid)
        return std::make_unique<StandIn>(uid);
    if (std::unique_ptr<kvr::Identifiable> made = calib::createObject(uid))
        return made;
    for (const VersionTransition& row : calib::getCalibTransitions())
        if (static_cast<kvr::Uid>(row._uid) == uid)
            return std::make_unique<StandIn>(uid);
    return nullptr;
}

// Throws whatever the reader throws, so callers choose between read, which reports a failure, and
// expectRefused, which demands one. The log may be an empty pointer, as it is for the tests that
// do not count log items.
SmartPointer<Array> readOrThrow(const SavedDocument& document, const SmartPointer<LogSequence>& log)
{
    // The libraries are initialized and this module's factory is registered before every read, so
    // each test can run alone or in any order. Both steps have to come before readArray, which
    // asks the factories as soon as it meets a UID.
    kvr::test::initializeLibraries();
    kvr::GlobalObjectFactory::registerPredefinedFactory(makeCalibrationObject, calib::calibModuleNumber);
    return kvr::xml::ArrayReader::readArray(kvr::xml::test::streamOf(document.bytes()), false, {}, log, {},
                                            &kvr::test::startUpRegistry());
}

// The document's root; a failed read is a test failure that names its message.
SmartPointer<Array> read(const SavedDocument& document)
{
    // Declared outside the lambda so that it can be returned after a failure, when it is still
    // empty. ADD_FAILURE does not end the function, which a fatal assertion could not do here
    // because the function returns a value. Callers therefore check the root themselves before
    // they use it.
    SmartPointer<Array> root;
    if (const std::optional<kvr::Exception> failure = testsupport::raisedBy([&] { root = readOrThrow(document, {}); }))
        ADD_FAILURE() << "the read failed: " << testsupport::describeMessage(rootCause(*failure));
    return root;
}

// A read that must fail as an impossible conversion and leave nothing behind.
void expectRefused(const SavedDocument& document, const SmartPointer<LogSequence>& log = {})
{
    // Used for documents that no conversion row can bring to the current layout. A fatal assertion
    // in here leaves only this helper and not the calling test, so a caller that goes on to count
    // log items still does so.
    SmartPointer<Array> root;
    const std::optional<kvr::Exception> failure = testsupport::raisedBy([&] { root = readOrThrow(document, log); });
    // Has to be fatal: the lines below dereference the optional, which is empty when the read
    // succeeded.
    ASSERT_TRUE(failure);
    EXPECT_FALSE(root);
    // The root cause is compared and not the outermost exception, so context that was wrapped
    // around the refusal on its way out of nested arrays does not matter.
    EXPECT_TRUE(testsupport::sameMessage(rootCause(*failure), cat::MSG_ImpossibleConversion))
        << testsupport::describeMessage(rootCause(*failure));
}

// The log items with "Unexpected value in calibration file.": errors of normal importance
// located at the conversion function.
int unexpectedValues(const SmartPointer<LogSequence>& log)
{
    // Counts the matching items and checks each one on the way. The checks are not fatal, so an
    // item with a wrong type or location is reported and still counted, and the number stays
    // comparable with what the test expects.
    int count = 0;
    for (auto it = log->createIterator(false, nullptr); !it->atEnd(); it->next()) {
        const kvr::LogItemBase& item = it->current();
        // The entry is tested first because an item may have none, and such items are passed over,
        // as are items with another message.
        if (item.getMessageEntry() &&
            testsupport::sameMessage(item.getMessageEntry(), calib::cat::MSG_UnexpectedValue)) {
            EXPECT_EQ(item.getType(), kvr::LogTypeError);
            EXPECT_EQ(item.getImportance(), kvr::LogImportanceNormal);
            EXPECT_EQ(item.getClassEntry(), &calib::cat::CLS_ArrayTransitions);
            // Two conversions write this message, one for the keys of an alignment and one for the
            // numbers of a measurement type. The entries are compared by address, so the item must
            // refer to the catalog's own objects.
            EXPECT_TRUE(item.getFunctionEntry() == &calib::cat::FNC_v1_6_0_243_1_StepGaugeAlignment ||
                        item.getFunctionEntry() == &calib::cat::FNC_v1_6_0_253_1_StepGaugeMeasurementType);
            ++count;
        }
    }
    return count;
}

// Long descriptions compared line by line, so that a failure names the lines that differ.
void expectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    // A different count does not stop the comparison. The loop runs over the shorter length, which
    // keeps both indices in range and still shows the first line at which the two descriptions
    // part.
    EXPECT_EQ(actual.size(), expected.size());
    for (std::size_t line = 0; line < std::min(actual.size(), expected.size()); ++line)
        EXPECT_EQ(actual[line], expected[line]) << "line " << line;
}

// In the described lines the number behind the type is the quantity and the value follows it. A
// length of 1.0 with this constant reads "double 1 1", and a temperature of 294 reads "double 5
// 294"; members without a quantity show 0.
constexpr std::int32_t lengthQuantity = QuantityLength;
constexpr std::int32_t temperatureQuantity = QuantityThermodynamicTemperature;

// ---------------------------------------------------------------------------------------
// Calibration tables

TEST(CalibrationTableConversion, ATableOf1_3_0_84IsReadInTheCurrentLayout)
{
    // The expected table is built with the setters of the current class and then described in the
    // same way as the document that was read. A change of the current layout thus moves both
    // sides, and only the conversion itself is under test.
    const SmartPointer<Array> root = read(calibrationTableDocument({1, 3, 0, 84}));
    ASSERT_TRUE(root);

    SmartPointer<calib::CalibrationTable2> expected(new calib::CalibrationTable2);
    expected->setOrigin(1);
    expected->setStaticTime(kvr::AnsiTime(1230000000));
    expected->setDynamicTime(kvr::AnsiTime(1230000000));
    // The first number of a plane is the static angle and the second is what the dynamic angle
    // adds to it. EverySquarenessPlaneTakesOverWhatWasStored shows how the two come from the
    // stored pair.
    expected->getSquareness()->setPlane(0, {0.001, 0.002, 2, 2});
    expected->getSquareness()->setPlane(1, {0.002, 0.0, 2, 2});
    expected->getSquareness()->setPlane(2, {0.004, 0.0, 2, 2});
    expected->setMountingPositionSet(1);
    expected->setMountingPosition({12.5, -3.25, 100.0});
    expected->setSerialNumber(kvr::mch::cmm::SerialNumber(u"QN300300200-XXXX"));
    // Each axis gets its own pattern, so that swapped axes are noticed: only axis 1 is negative,
    // axis 0 is fixed at index 0 and axis 2 at index 2, and the offsets are 0.5, 10.5 and 20.5.
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        calib::CalibrationAxis2& a = *expected->getAxis(axis);
        a.setNegative(axis == 1);
        a.setFixed(0, axis == 0);
        a.setFixed(2, axis == 2);
        a.setCenterPositionOffset(10.0 * axis + 0.5);
        // The function is added to the dynamic offset that a new axis starts with, and does not
        // replace it.
        a.getMixedTranslation().getDynamicOffset() += kvr::math::LinearFunction(2e-5, 0.003);
    }
    {
        // The samples and the base line as they were stored, taken over unchanged.
        const kvr::Iid silent = kvr::Iid::silent();
        SmartPointer<Array> values(new Array), samples(new Array), line(new Array), part(new Array);
        // Both samples are added without a name of their own, so they share one ID. The array has
        // to permit this before the second is added.
        values->allowDuplicateIds();
        values->addDouble(0.001, silent);
        values->addDouble(0.002, silent);
        samples->addArray(u"Values", values, silent);
        line->addDouble(u"Slope", 1e-5, silent);
        line->addDouble(u"Intercept", 0.25, silent);
        part->addDouble(u"FirstPosition", -10.0, silent);
        part->addDouble(u"PositionIncrement", 20.0, silent);
        part->addArray(u"Samples", samples, silent);
        part->addArray(u"BaseLine", line, silent);
        // The arrays are filled from the inside out and handed over last, when the part is
        // complete. Only the static part of rotation 0 of axis 0 receives samples; the other
        // rotations keep what a new table has.
        expected->getAxis(0)->getRotation(0).getStatic().fromArray(*part, false);
    }
    SmartPointer<Array> expectedRoot(new Array);
    // The member must be called "Table" as in the document, because the name is the prefix of each
    // nested line that is compared. The new smart pointer is made from the raw pointer while the
    // first one still holds the table, so both must share the count kept in the object.
    expectedRoot->addStorable(u"Table", SmartPointer<Storable>(expected.get()), kvr::Iid::silent());

    expectSameLines(described(*root), described(*expectedRoot));
    // Pins the placeholder serial to its literal text. It is the same text that the expected table
    // was given above, and the mounting-position test relies on the same function.
    EXPECT_EQ(utf8(calib::defaultMachineSerialNumber()), "QN300300200-XXXX");
}

TEST(CalibrationTableConversion, TablesAxesAndRotationsBefore1_3_0_77AreRefused)
{
    // One build below the limit in the test's name, so that a row whose limit is shifted by one
    // would be noticed here.
    expectRefused(calibrationTableDocument({1, 3, 0, 76}));

    // The axis and the rotation table are also stored on their own, without a table around them.
    // The refusal must then come from their own rows and cannot be owed to the row of the table.
    for (const kvr::Uid uid : {calib::CalibrationAxis2::uid, calib::RotationTable2::uid}) {
        SCOPED_TRACE(hexUid(uid));
        SavedDocument document({1, 3, 0, 50});
        // The numbers link the document: object 1 is the root, and a member made with 2 refers to
        // the object added as 2. The root has UID 0 and is a plain array, so no conversion applies
        // to it.
        document.add(1, 0, {stored(u"Part", 2)}).addStored(2, uid, {integer(u"CalibrationAxis", 0)});
        expectRefused(document);
    }
}

TEST(CalibrationTableConversion, EverySquarenessPlaneTakesOverWhatWasStored)
{
    struct Case {
        const char* name;
        std::vector<Member> stored;
        // With both angles stored, 0.001 static and 0.003 dynamic give {0.001, 0.002, 2, 2}, since
        // the second number is the difference. A single angle of either kind moves to the first
        // place with a difference of 0. The last two numbers are 2 as soon as one angle is stored,
        // and 0 when there is none.
        calib::SquarenessCorrection2::Plane plane;
    };
    // The four cases of one plane, the same for XY, XZ and YZ.
    const std::vector<Case> cases = {
        {"both", {dbl(u"Static", 0.001), dbl(u"Dynamic", 0.003)}, {0.001, 0.002, 2, 2}},
        {"only static", {dbl(u"Static", 0.001)}, {0.001, 0.0, 2, 2}},
        {"only dynamic", {dbl(u"Dynamic", 0.003)}, {0.003, 0.0, 2, 2}},
        {"neither", {}, {0.0, 0.0, 0, 0}},
    };
    // The position in this list is the index that getPlane takes, so the order must stay as it is.
    const std::u16string prefixes[] = {u"Xy", u"Xz", u"Yz"};
    for (std::uint32_t plane = 0; plane < 3; ++plane) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << utf8(prefixes[plane]) << " " << c.name);
            // The tested plane gets what the case stores, and the other two get one fixed dynamic
            // angle. In the case "neither" the document then still holds two planes, which shows
            // that an empty plane is judged by itself and not by its neighbors.
            std::vector<Member> members;
            for (const Member& member : c.stored)
                members.push_back({prefixes[plane] + member.id, member.value});
            // The other planes hold a dynamic angle only.
            for (std::uint32_t other = 0; other < 3; ++other)
                if (other != plane)
                    members.push_back(dbl(prefixes[other] + u"Dynamic", 0.0005));
            SavedDocument document({1, 3, 0, 110});
            document.add(1, 0, {stored(u"Squareness", 2)}).addStored(2, calib::SquarenessCorrection2::uid, members);
            const SmartPointer<Array> root = read(document);
            ASSERT_TRUE(root);
            const auto* correction =
                dynamic_cast<const calib::SquarenessCorrection2*>(root->getStorable(u"Squareness").get());
            ASSERT_NE(correction, nullptr);
            // All three planes are compared each time. The others follow the rule for a dynamic
            // angle alone, so 0.0005 is expected in the first place with a difference of 0,
            // whatever the tested plane holds.
            for (std::uint32_t other = 0; other < 3; ++other) {
                const calib::SquarenessCorrection2::Plane expected =
                    other == plane ? c.plane : calib::SquarenessCorrection2::Plane{0.0005, 0.0, 2, 2};
                EXPECT_EQ(correction->getPlane(other), expected) << other;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Step gauges

TEST(StepGaugeConversion, AMeasurementTypeOfItsBirthGetsTexts)
{
    struct Case {
        const char* name;
        std::vector<Member> stored;
        std::vector<std::string> expected;
    };
    // The numbers become texts: device 2 is "Fork", direction 12 is "XYZ4" and type 4 is
    // "Diagnostic", with "Type" renamed to "Category". The order of the lines counts too: "Offset"
    // keeps its place under its new name, while the texts are appended behind it. Without a stored
    // offset none is invented.
    const std::vector<Case> cases = {
        {"with its offset",
         {uinteger(u"Device", 2), uinteger(u"Direction", 12), uinteger(u"Type", 4), uinteger(u"Offset", 3)},
         {"root 0x1D0005", "Offset steps uint 0 3", "Device wstring 0 \"Fork\"", "Direction wstring 0 \"XYZ4\"",
          "Category wstring 0 \"Diagnostic\""}},
        {"without an offset",
         {uinteger(u"Device", 0), uinteger(u"Direction", 0), uinteger(u"Type", 0)},
         {"root 0x1D0005", "Device wstring 0 \"Video\"", "Direction wstring 0 \"XX\"",
          "Category wstring 0 \"BaseLine\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedDocument document({1, 3, 0, 12});
        document.add(1, calib::StepGaugeMeasurementType::uid, c.stored);
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root);
        EXPECT_EQ(described(*root), c.expected);
    }
    // Here the offset already has its later name, so only the three numbers have to be converted.
    // The result is read through the getters of the class, which proves that the converted texts
    // are ones the class itself understands.
    SavedDocument current({1, 3, 0, 60});
    current.add(
        1, calib::StepGaugeMeasurementType::uid,
        {uinteger(u"Device", 1), uinteger(u"Direction", 3), uinteger(u"Type", 1), uinteger(u"Offset steps", 3)});
    const SmartPointer<Array> root = read(current);
    ASSERT_TRUE(root);
    const auto* type = dynamic_cast<const calib::StepGaugeMeasurementType*>(root.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getDevice(), kvr::dev::MeasurementDeviceType::Touch);
    EXPECT_EQ(type->getDirection(), calib::StepGaugeMeasurementDirection::XY1);
    EXPECT_EQ(type->getCategory(), calib::StepGaugeMeasurementCategory::Normal);
    EXPECT_EQ(type->getOffsetSteps(), 3u);
}

// An unknown number does not end the conversion at once. All three members are looked at and
// logged first, and then the document is refused, so one read tells the user everything that is
// wrong with it.
TEST(StepGaugeConversion, EveryUnexpectedNumberIsLoggedAndNothingIsConverted)
{
    struct Case {
        const char* name;
        std::int64_t device, direction, type;
        int logged;
    };
    // Direction 13 and type 5 lie just above the 12 and 4 that the previous test converts. In the
    // first case direction 0 and type 1 are known, so only the device is logged; in the last, all
    // three members give one item each.
    const std::vector<Case> cases = {
        {"an unknown device", 4, 0, 1, 1},
        {"an unknown device and direction", 4, 13, 1, 2},
        {"all three unknown", 7, 99, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The type stands in step-gauge data, so that the whole document fails with it.
        SavedDocument document({1, 6, 0, 252});
        document.add(1, 0, {object(u"Type", 2), text(u"Other", u"kept")})
            .add(2, calib::StepGaugeMeasurementType::uid,
                 {uinteger(u"Device", c.device), uinteger(u"Direction", c.direction), uinteger(u"Type", c.type),
                  uinteger(u"Offset steps", 3)});
        // The log belongs to the test and not to the read, so its items can still be counted after
        // the exception has discarded the document.
        const SmartPointer<LogSequence> log(new LogHistory(100));
        expectRefused(document, log);
        EXPECT_EQ(unexpectedValues(log), c.logged);
    }
}

// The first document has the former UID of the machine library and has to pass through that
// library's rows before the calibration rows can take it up. The other three start with the
// calibration UID. All four must end in the same lines except for the brand.
TEST(StepGaugeConversion, FormerCmmStepGaugesEndAsCurrentStepGauges)
{
    namespace former = kvr::mch::cmm::former;
    struct Case {
        const char* name;
        kvr::Uid uid;
        kvr::Vrm saved;
        // A list and not a single number, so that the first case can have no brand member at all.
        // A gauge without a brand becomes "Koba", and so does one with the number 7, while 0 and 2
        // become "Custom" and "Select".
        std::vector<Member> brand;
        std::string brandText;
    };
    const std::vector<Case> cases = {
        {"a CMM step gauge before its brand", static_cast<kvr::Uid>(former::stepGaugeUid), {1, 4, 1, 1}, {}, "Koba"},
        {"brand 0", calib::StepGauge::uid, {1, 6, 1, 4}, {uinteger(u"Brand", 0)}, "Custom"},
        {"brand 2", calib::StepGauge::uid, {1, 6, 1, 4}, {uinteger(u"Brand", 2)}, "Select"},
        {"brand 7", calib::StepGauge::uid, {1, 6, 1, 4}, {uinteger(u"Brand", 7)}, "Koba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedDocument document(c.saved);
        document.add(1, c.uid,
                     std::vector<Member>{text(u"Serial Number", u"S-17"),
                                         text(u"Calibration certificate number", u"C-4711"),
                                         uinteger(u"Number of distances", 11)} +
                         c.brand);
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root);
        // The serial number, the certificate number and the brand move into a nested array, where
        // the certificate also gets a shorter name. The number of distances describes the gauge's
        // use and stays at the root, in front of the new array.
        EXPECT_EQ(
            described(*root),
            (std::vector<std::string>{"root 0x1D002C", "Number of distances uint 0 11", "StepGauge Info array 0x1D0032",
                                      "StepGauge Info.Brand wstring 0 \"" + c.brandText + "\"",
                                      "StepGauge Info.Serial Number wstring 0 \"S-17\"",
                                      "StepGauge Info.Certificate Number wstring 0 \"C-4711\""}));
        // The description shows only the UID of the nested array. The cast makes sure that the
        // conversion created an object of the real class and did not merely put the right UID on a
        // plain array.
        const SmartPointer<Array> info = root->getArray(u"StepGauge Info");
        ASSERT_TRUE(dynamic_cast<const calib::StepGaugeInfoCtm*>(info.get()));
    }
}

TEST(StepGaugeConversion, TheAlignmentSettingsSayTheirOrientationInText)
{
    // Only 1 means opposite to the axis. The unknown number 5 is read as along the axis, without a
    // refusal, unlike an unknown number in a measurement type. The first pair fixes the element
    // type for the two that follow it.
    for (const auto& [stored, orientation] : {std::pair{1, "OppositeToAxis"}, {0, "AlongAxis"}, {5, "AlongAxis"}}) {
        SavedDocument document({1, 6, 0, 227});
        document
            .add(1, calib::StepGaugeAlignmentCtm::uid,
                 {uinteger(u"Offset Orientation", stored), object(u"Alignment Pose", 2)})
            .add(2, 0, {dbl(u"X", 1.0)});
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root) << stored;
        // The text comes behind the pose although the number stood in front of it: the number is
        // taken out and the text is appended.
        EXPECT_EQ(described(*root),
                  (std::vector<std::string>{"root 0x1D0031", "Alignment Pose array 0x0", "Alignment Pose.X double 0 1",
                                            std::string("Offset Orientation wstring 0 \"") + orientation + "\""}));
    }
}

// An alignment of 1.6.0.242: per machine type, per measuring device, per direction, the
// direction's settings with its casing points (and, in the first, its alignment).
SavedDocument alignmentDocument(bool withAlignment)
{
    // The keys are numbers written as text. Machine type 7 leads by device 1 and direction 4 to
    // object 4, which holds the settings, while machine type 0 leads to the empty object 8.
    SavedDocument document({1, 6, 0, 242});
    document.add(1, calib::StepGaugeAlignment::uid, {nested(u"7", 2), nested(u"0", 8)})
        .add(2, 0, {nested(u"1", 3)})
        .add(3, 0, {nested(u"4", 4)});
    // "Note" stands between the casing points so that taking both out around it is covered: it
    // must survive at its level while its neighbors move.
    std::vector<Member> direction = {object(u"Casing Point0", 5), text(u"Note", u"kept"), object(u"Casing Point1", 6)};
    if (withAlignment)
        direction.insert(direction.begin(), object(u"Alignment", 7));
    // The objects are the same for both variants. Without the alignment nothing refers to object
    // 7, and the numbers of the others need not change.
    document.add(4, 0, direction)
        .add(5, kvr::math::Position3DCtm::uid, {dbl(u"x", 1.0, lengthQuantity)})
        .add(6, kvr::math::Position3DCtm::uid, {dbl(u"x", 2.0, lengthQuantity)})
        .add(7, calib::StepGaugeAlignmentCtm::uid, {text(u"Offset Orientation", u"AlongAxis")})
        .add(8, 0, {});
    return document;
}

TEST(StepGaugeConversion, AnAlignmentIsKeyedByMachineTypeAndNestedUnderItsBrand)
{
    // Keys 7, 1 and 4 become "QN-M6", "Touch" and "XY2", and a level "Koba" is put between device
    // and direction, because the old layout knew no brand. The casing points move into the
    // alignment under new names. The empty machine type 0 becomes "NotSet" and gets no levels
    // below it.
    const SmartPointer<Array> root = read(alignmentDocument(true));
    ASSERT_TRUE(root);
    const std::vector<std::string> expected = {
        "root 0x1D0030",
        "QN-M6 array 0x120008",
        "QN-M6.Touch array 0x120009",
        "QN-M6.Touch.Koba array 0x1D002A",
        "QN-M6.Touch.Koba.XY2 array 0x1D002F",
        "QN-M6.Touch.Koba.XY2.Alignment array 0x1D0031",
        "QN-M6.Touch.Koba.XY2.Alignment.Offset Orientation wstring 0 \"AlongAxis\"",
        "QN-M6.Touch.Koba.XY2.Alignment.Video Casing Point 0 array 0x50003",
        "QN-M6.Touch.Koba.XY2.Alignment.Video Casing Point 0.x double 1 1",
        "QN-M6.Touch.Koba.XY2.Alignment.Video Casing Point 1 array 0x50003",
        "QN-M6.Touch.Koba.XY2.Alignment.Video Casing Point 1.x double 1 2",
        "QN-M6.Touch.Koba.XY2.Note wstring 0 \"kept\"",
        "NotSet array 0x120008",
    };
    EXPECT_EQ(described(*root), expected);

    // Without "Alignment" the casing points are dropped.
    const SmartPointer<Array> without = read(alignmentDocument(false));
    ASSERT_TRUE(without);
    EXPECT_EQ(described(*without),
              (std::vector<std::string>{"root 0x1D0030", "QN-M6 array 0x120008", "QN-M6.Touch array 0x120009",
                                        "QN-M6.Touch.Koba array 0x1D002A", "QN-M6.Touch.Koba.XY2 array 0x1D002F",
                                        "QN-M6.Touch.Koba.XY2.Note wstring 0 \"kept\"", "NotSet array 0x120008"}));
}

TEST(StepGaugeConversion, AlignmentsWithoutMembersOrWithAnUnknownMachineType)
{
    // An alignment without machine types is valid. It must come out as an empty array of its
    // class, neither refused nor filled with defaults.
    SavedDocument empty({1, 6, 0, 242});
    empty.add(1, calib::StepGaugeAlignment::uid, {});
    const SmartPointer<Array> root = read(empty);
    ASSERT_TRUE(root);
    EXPECT_EQ(described(*root), (std::vector<std::string>{"root 0x1D0030"}));

    // Two unknown machine types beside the type whose text would stand in for them: each
    // is logged, and the document is refused.
    SavedDocument unknown({1, 6, 0, 242});
    // Key "1" is known and adds no log item, so the count is 2 and not 3. Key "13" is one above
    // the 12 that the next test converts, and "-1" covers the side below zero.
    unknown.add(1, calib::StepGaugeAlignment::uid, {nested(u"13", 2), nested(u"1", 3), nested(u"-1", 4)})
        .add(2, 0, {})
        .add(3, 0, {})
        .add(4, 0, {});
    const SmartPointer<LogSequence> log(new LogHistory(100));
    expectRefused(unknown, log);
    EXPECT_EQ(unexpectedValues(log), 2);
}

TEST(StepGaugeConversion, FormerCmmAlignmentsAndDataEndAsTheirCalibrationClasses)
{
    namespace former = kvr::mch::cmm::former;
    // Two former UIDs of the machine library must arrive at the calibration classes. Key 12
    // becomes "QNA-4", which shows that the rows for the calibration UID also run after the UID
    // was exchanged. The step-gauge data keep their only member unchanged.
    SavedDocument alignment({1, 6, 0, 222});
    alignment.add(1, static_cast<kvr::Uid>(former::stepGaugeAlignmentUid), {nested(u"12", 2)}).add(2, 0, {});
    const SmartPointer<Array> aligned = read(alignment);
    ASSERT_TRUE(aligned);
    EXPECT_EQ(described(*aligned), (std::vector<std::string>{"root 0x1D0030", "QNA-4 array 0x120008"}));

    SavedDocument data({1, 6, 0, 216});
    data.add(1, static_cast<kvr::Uid>(former::stepGaugeDataUid), {uinteger(u"Count", 2)});
    const SmartPointer<Array> read1 = read(data);
    ASSERT_TRUE(read1);
    EXPECT_EQ(described(*read1), (std::vector<std::string>{"root 0x1D002E", "Count uint 0 2"}));
}

// Step-gauge measurement data as 1.3.0.54 saved them, under "Data" of the root.
SavedDocument measurementDataDocument(kvr::Uid uid, bool withTime)
{
    // Objects 3 to 7 are written for each variant. Without a time, object 7 is there but nothing
    // refers to it, so the data look as if no measurement time had been saved.
    SavedDocument document({1, 3, 0, 54});
    std::vector<Member> members = {text(u"SerialNumber", u"QN600600300-A1234"),
                                   text(u"StepGaugeSerialNumber", u"G-1"),
                                   text(u"StepGaugeCertificateNumber", u"C-2"),
                                   object(u"MeasurementType", 3),
                                   dbl(u"Temperature", 293.15, temperatureQuantity),
                                   text(u"Location", u"Lab"),
                                   text(u"Inspector", u"Ann"),
                                   object(u"CalibrationTableTime", 4),
                                   object(u"AlignmentXDirInKcs", 5),
                                   integer(u"NrOfMeasurements", 0),
                                   nested(u"Measurements", 6)};
    if (withTime)
        members.push_back(object(u"MeasurementTime", 7));
    // Only measurement data know round trips. Verification data share all the other members, which
    // is why one function can build both documents.
    if (uid == calib::StepGaugeMeasurementData::uid)
        members = members + std::vector<Member>{boolean(u"Roundtrip", true), integer(u"NumberOfTrips", 2)};
    document.add(1, 0, {stored(u"Data", 2)})
        .addStored(2, uid, members)
        .add(3, calib::StepGaugeMeasurementType::uid,
             {uinteger(u"Device", 1), uinteger(u"Direction", 3), uinteger(u"Type", 1), uinteger(u"Offset", 2)})
        .add(4, AnsiTimeCustomizable::uid, {uinteger(u"Time", 1230000000)})
        .add(5, kvr::math::Direction3DCtm::uid, {dbl(u"x", 1.0), dbl(u"y", 0.0), dbl(u"z", 0.0)})
        .add(6, 0, {})
        .add(7, AnsiTimeCustomizable::uid, {uinteger(u"Time", 1240000000)});
    return document;
}

TEST(StepGaugeConversion, MeasurementAndVerificationDataOfTheirBirthAreReadInTheCurrentLayout)
{
    struct Case {
        const char* name;
        kvr::Uid uid;
        bool withTime;
    };
    // The two kinds of data also differ in the measurement time, so the environment is tested once
    // with a stored time and once without one.
    for (const Case& c :
         {Case{"measurement data", calib::StepGaugeMeasurementData::uid, true},
          Case{"verification data without a measurement time", calib::StepGaugeVerificationData::uid, false}}) {
        SCOPED_TRACE(c.name);
        const SmartPointer<Array> root = read(measurementDataDocument(c.uid, c.withTime));
        ASSERT_TRUE(root);
        // The cast goes to the common base class, so the same getters serve both kinds of data.
        const auto* data = dynamic_cast<const calib::StepGaugeBaseData*>(root->getStorable(u"Data").get());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(utf8(data->getCmmSerialNumber().toWString()), "QN600600300-A1234");
        // The document names no brand. As with the step gauges themselves, the conversion fills in
        // Koba beside the two stored texts.
        EXPECT_EQ(data->getStepGaugeInfo(), calib::StepGaugeInfo(calib::StepGaugeBrand::Koba, u"G-1", u"C-2"));
        const calib::CalibratingEnvironmentInfo& environment = data->getEnvironment();
        EXPECT_DOUBLE_EQ(environment.getTemperature(), 293.15);
        EXPECT_EQ(utf8(environment.getOperator()), "Ann");
        EXPECT_EQ(utf8(environment.getLocation()), "Lab");
        // The time 0 marked unused is read as no time.
        EXPECT_EQ(environment.getTime().getTime(), c.withTime ? 1240000000 : -1);
        const std::vector<std::string> lines = described(*root);
        // The one stored calibration table time must end up as two, static and dynamic, and the
        // nested measurement type must have been converted as well. The lines are searched for and
        // not compared by position, so further members of the current layout do not disturb the
        // test.
        for (const std::string& line : {std::string("Data.StaticCalibrationTableTime array 0x2005C"),
                                        std::string("Data.DynamicCalibrationTableTime array 0x2005C"),
                                        std::string("Data.MeasurementType.Device wstring 0 \"Touch\""),
                                        std::string("Data.MeasurementType.Direction wstring 0 \"XY1\""),
                                        std::string("Data.MeasurementType.Category wstring 0 \"Normal\""),
                                        std::string("Data.MeasurementType.Offset steps uint 0 2")})
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

// ---------------------------------------------------------------------------------------
// Measurements, forks, bars, probe sets and the calibration info

TEST(MeasurementConversion, AGraniteBarMeasurementOfItsBirthComesOutCurrent)
{
    // Four members are stored. Temperature, location and inspector move into the environment,
    // where the inspector becomes the operator, and what the old layout did not know is filled
    // with defaults. The probe set is one of these, with network 0 and six unknown probes. The
    // environment's time is 0 and marked unused, since none was saved.
    SavedDocument document({1, 3, 0, 59});
    document.add(1, graniteBarMeasurementDataUid,
                 {text(u"SerialNumber", u"-"), dbl(u"Temperature", 294.0, temperatureQuantity), text(u"Location", u"L"),
                  text(u"Inspector", u"Ann")});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    const std::vector<std::string> expected = {
        "root 0x1D001B",
        "SerialNumber wstring 0 \"-\"",
        "IsImported bool 0 false",
        "IsPositionCorrected bool 0 false",
        "IsCalibrationCorrected bool 0 false",
        "DistanceForkEdgeToProbeMidpoint double 1 1",
        "AxialOffsetForkEdgeToBarBegin double 1 1",
        "AxialOffsetPosition double 1 0",
        "IsCalibrationBarCorrected bool 0 false",
        "IsFiltered bool 0 false",
        "Calibrating Environment Info array 0x1D0033",
        "Calibrating Environment Info.Temperature double 5 294",
        "Calibrating Environment Info.Operator wstring 0 \"Ann\"",
        "Calibrating Environment Info.Location wstring 0 \"L\"",
        "Calibrating Environment Info.MeasurementTime array 0x2005C",
        "Calibrating Environment Info.MeasurementTime.Time uint 0 0 unused",
        "UsedProbeSet array 0x1D0009",
        "UsedProbeSet.Network uint 0 0",
        "UsedProbeSet.Number of Probes uint 0 6",
        "UsedProbeSet.DigitalProbe 1 wstring 0 \"Unknown\"",
        "UsedProbeSet.DigitalProbe 2 wstring 0 \"Unknown\"",
        "UsedProbeSet.DigitalProbe 3 wstring 0 \"Unknown\"",
        "UsedProbeSet.DigitalProbe 4 wstring 0 \"Unknown\"",
        "UsedProbeSet.DigitalProbe 5 wstring 0 \"Unknown\"",
        "UsedProbeSet.DigitalProbe 6 wstring 0 \"Unknown\"",
    };
    EXPECT_EQ(described(*root), expected);
}

TEST(MeasurementConversion, AMountingPositionMeasurementOfItsBirthComesOutCurrent)
{
    for (const kvr::Vrm& saved : {kvr::Vrm{1, 3, 0, 75}, kvr::Vrm{1, 4, 0, 1}}) {
        SCOPED_TRACE(saved.toWString().size());
        SavedDocument document(saved);
        std::vector<Member> members = {object(saved < kvr::Vrm{1, 3, 0, 89} ? u"PrimaryMeasuringDevicePosition"
                                                                            : u"MeasuringDeviceMountingPosition",
                                              2),
                                       dbl(u"Temperature", 295.0, temperatureQuantity), text(u"Location", u"L"),
                                       text(saved < kvr::Vrm{1, 3, 0, 213} ? u"Inspector" : u"Operator", u"Bo"),
                                       object(u"MeasurementTime", 3)};
        document.add(1, mountingPositionMeasurementUid, members)
            .add(2, kvr::math::Position3DCtm::uid, {dbl(u"x", 1.0, lengthQuantity)})
            .add(3, AnsiTimeCustomizable::uid, {uinteger(u"Time", 1250000000)});
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root);
        const std::vector<std::string> expected = {
            "root 0x1D001C",
            "MeasuringDeviceMountingPosition array 0x50003",
            "MeasuringDeviceMountingPosition.x double 1 1",
            // The serial number refuses an empty text: the placeholder serial of the
            // calibration table's conversion keeps the measurement readable.
            "SerialNumber wstring 0 \"" + utf8(calib::defaultMachineSerialNumber()) + "\"",
            "Calibrating Environment Info array 0x1D0033",
            "Calibrating Environment Info.Temperature double 5 295",
            "Calibrating Environment Info.Operator wstring 0 \"Bo\"",
            "Calibrating Environment Info.Location wstring 0 \"L\"",
            "Calibrating Environment Info.MeasurementTime array 0x2005C",
            "Calibrating Environment Info.MeasurementTime.Time uint 0 1250000000",
        };
        EXPECT_EQ(described(*root), expected);
    }
}

// The edge distance was not stored, so the conversion looks it up by the fork's geometry. The
// match is exact: 105.0 gives 63, but 105.0001 gives 0, and a single shank coordinate of -55
// instead of -54 is enough to lose the long fork's 118.
TEST(MeasurementConversion, AForkLearnsItsEdgeDistanceFromTheBuiltInGeometries)
{
    struct Case {
        const char* name;
        double probeDistance;
        // Six coordinates: x, y and z of the first shank, then those of the second. The document
        // below takes them by position.
        std::vector<double> shanks;
        std::string edge;
    };
    const std::vector<Case> cases = {
        {"the short fork", 105.0, {10, 10, -50, -45, 0, -54}, "63"},
        {"the short fork's distance a little longer", 105.0001, {10, 10, -50, -45, 0, -54}, "0"},
        {"the long fork", 220.0, {0, 0, -50, -78, 0, -54}, "118"},
        {"the long fork with another shank", 220.0, {0, 0, -50, -78, 0, -55}, "0"},
        {"no fork", 0.0, {0, 0, 0, 0, 0, 0}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedDocument document({1, 3, 0, 17});
        document
            .add(1, 0x1D0006,
                 {dbl(u"ProbeDistance", c.probeDistance, lengthQuantity), object(u"DisplacementShank1", 2),
                  object(u"DisplacementShank2", 3)})
            .add(2, kvr::math::Displacement3DCtm::uid,
                 {dbl(u"x", c.shanks[0], lengthQuantity), dbl(u"y", c.shanks[1], lengthQuantity),
                  dbl(u"z", c.shanks[2], lengthQuantity)})
            .add(3, kvr::math::Displacement3DCtm::uid,
                 {dbl(u"x", c.shanks[3], lengthQuantity), dbl(u"y", c.shanks[4], lengthQuantity),
                  dbl(u"z", c.shanks[5], lengthQuantity)});
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root);
        // The probe distance was saved as a plain length and must come out as a positive one.
        // Index 3 is the first place behind the three stored members, so the new distance has to
        // be appended and not inserted.
        EXPECT_EQ(root->getQuantityId(0), QuantityPositiveLength);
        EXPECT_EQ(utf8(root->getId(3)), "EdgeMidpointDistance");
        EXPECT_EQ(root->getQuantityId(3), QuantityPositiveLength);
        EXPECT_EQ(shortNumber(root->getDouble(u"EdgeMidpointDistance")), c.edge);
    }
}

TEST(MeasurementConversion, BarsLinesAndProbeSetsOfTheirBirth)
{
    // The values stay 10 and 20 and only the quantity changes, from the plain length, which would
    // read "double 1", to the one shown as 8.
    SavedDocument line({1, 3, 0, 141});
    line.add(1, calib::BarLine::uid,
             {dbl(u"StartPosition", 10.0, lengthQuantity), dbl(u"PositionIncrement", 20.0, lengthQuantity)});
    const SmartPointer<Array> barLine = read(line);
    ASSERT_TRUE(barLine);
    EXPECT_EQ(described(*barLine), (std::vector<std::string>{"root 0x1D001E", "StartPosition double 8 10",
                                                             "PositionIncrement double 8 20"}));

    // A stored probe set gets only its number of probes, 6. No names of probes are added, unlike
    // the probe set that the granite-bar conversion creates from nothing.
    SavedDocument probes({1, 3, 0, 17});
    probes.add(1, 0x1D0009, {uinteger(u"Network", 1)});
    const SmartPointer<Array> probeSet = read(probes);
    ASSERT_TRUE(probeSet);
    EXPECT_EQ(described(*probeSet),
              (std::vector<std::string>{"root 0x1D0009", "Network uint 0 1", "Number of Probes uint 0 6"}));

    SavedDocument bar({1, 3, 0, 141});
    // An empty location is a valid text and must be carried into the environment as it is. The
    // serial number is no part of the environment and stays at the root.
    bar.add(1, 0x1D001F,
            {text(u"GraniteBarSerialNumber", u"B1"), dbl(u"Temperature", 293.0, temperatureQuantity),
             text(u"Location", u""), text(u"Inspector", u"Cy")});
    const SmartPointer<Array> calibrationBar = read(bar);
    ASSERT_TRUE(calibrationBar);
    EXPECT_EQ(described(*calibrationBar),
              (std::vector<std::string>{"root 0x1D001F", "GraniteBarSerialNumber wstring 0 \"B1\"",
                                        "Calibrating Environment Info array 0x1D0033",
                                        "Calibrating Environment Info.Temperature double 5 293",
                                        "Calibrating Environment Info.Operator wstring 0 \"Cy\"",
                                        "Calibrating Environment Info.Location wstring 0 \"\"",
                                        "Calibrating Environment Info.MeasurementTime array 0x2005C",
                                        "Calibrating Environment Info.MeasurementTime.Time uint 0 0 unused"}));
}

TEST(MeasurementConversion, AFormerCmmCalibrationInformationEndsAsTheCurrentCalibrationInfo)
{
    SavedDocument document({1, 3, 0, 40});
    // Only the temperature is stored. All else in the result, from the empty operator to the four
    // movements, comes from defaults of the conversions that the document passes through.
    document.add(1, static_cast<kvr::Uid>(kvr::mch::cmm::former::calibrationInfoUid),
                 {dbl(u"Temperature", 293.15, temperatureQuantity)});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    std::vector<std::string> lines = described(*root);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "root 0x1D0034");
    // The environment took the temperature, the operator and the location along.
    for (const char* gone : {"Temperature ", "Operator ", "Location ", "Inspector "})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(gone); }),
                  0)
            << gone;
    // Takes the last 24 lines, so the description must have at least that many. The comparison
    // below skips the first two of them and leaves the 22 that are expected: six for the
    // environment and four for each of the four movements.
    const std::vector<std::string> tail(lines.end() - 24, lines.end());
    const std::vector<std::string> expectedTail = {
        "Calibrating Environment Info array 0x1D0033",
        "Calibrating Environment Info.Temperature double 5 293.15",
        "Calibrating Environment Info.Operator wstring 0 \"\"",
        "Calibrating Environment Info.Location wstring 0 \"\"",
        "Calibrating Environment Info.MeasurementTime array 0x2005C",
        "Calibrating Environment Info.MeasurementTime.Time uint 0 0 unused",
        "Touch Movement array 0x120006",
        "Touch Movement.Velocity double 10 5",
        "Touch Movement.Acceleration double 11 100",
        "Touch Movement.Deceleration double 11 100",
        "Backoff Movement array 0x120006",
        "Backoff Movement.Velocity double 10 35",
        "Backoff Movement.Acceleration double 11 100",
        "Backoff Movement.Deceleration double 11 100",
        "Link Movement array 0x120006",
        "Link Movement.Velocity double 10 200",
        "Link Movement.Acceleration double 11 150",
        "Link Movement.Deceleration double 11 150",
        "Video Movement array 0x120006",
        "Video Movement.Velocity double 10 20",
        "Video Movement.Acceleration double 11 50",
        "Video Movement.Deceleration double 11 50",
    };
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 2, tail.end()), expectedTail);
}

} // namespace
