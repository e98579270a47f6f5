// The calibration table of the current model with its axes and squareness correction:
// the angles and matrices, the stored form through an XML document, deep copies, and
// stored data whose objects are of the wrong class.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/WString.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/tables/CalibrationTable.h"
#include "kvr/dev/calib/tables/CalibrationTable2.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/Messages.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/ClosedRegistry.h"
#include "support/Raises.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>

namespace kvr::dev::calib {
namespace {

using base::SmartPointer;
using testsupport::raises;

// --- the stored document -------------------------------------------------------------------

const base::VersionTransitionRegistry& registry()
{
    constexpr Vrm born{1, 6, 2, 93};
    using Kind = base::VersionTransitionKind;
    static const base::VersionTransition table[] = {
        {Kind::Birth, static_cast<std::int32_t>(CalibrationTable2::uid), born, 1},
        {Kind::Birth, static_cast<std::int32_t>(CalibrationAxis2::uid), born, 2},
        {Kind::Birth, static_cast<std::int32_t>(SquarenessCorrection2::uid), born, 3},
        {Kind::Birth, static_cast<std::int32_t>(RotationTable2::uid), born, 4},
        {Kind::Birth, static_cast<std::int32_t>(TranslationTable2::uid), born, 5},
        {Kind::Birth, static_cast<std::int32_t>(MixedTranslationTable2::uid), born, 6},
        {Kind::Birth, static_cast<std::int32_t>(base::AnsiTimeCustomizable::uid), born, 7},
        {Kind::Birth, static_cast<std::int32_t>(math::Position3DCtm::uid), born, 8},
    };
    static const kvr::test::ClosedRegistry instance(table);
    return instance.get();
}

void registerFactories()
{
    static std::once_flag once;
    std::call_once(once, [] {
        base::initializeModule();
        math::initializeModule();
        GlobalObjectFactory::registerPredefinedFactory(createObject, calibModuleNumber);
    });
}

// The XML document of a root array that holds the object under "Table".
std::string document(const SmartPointer<base::Storable>& object)
{
    registerFactories();
    auto root = base::makeSmartPointer<base::Array>();
    root->addStorable(u"Table", object, Iid::silent());
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    xml::ArrayWriter::writeArray(base::StreamPointer(stream.get()), xml::test::moduleId, root, &registry());
    return xml::test::bytesOf(*stream);
}

SmartPointer<base::Storable> fromDocument(const std::string& bytes)
{
    registerFactories();
    return xml::ArrayReader::readArray(xml::test::streamOf(bytes), false, {}, {}, {}, &registry())
        ->getStorable(u"Table");
}

SmartPointer<CalibrationTable2> filledTable()
{
    SmartPointer<CalibrationTable2> table(new CalibrationTable2);
    table->setOrigin(1);
    table->setStaticTime(AnsiTime(1700000000));
    table->setDynamicTime(AnsiTime(1700003600));
    table->setDynamicInvalidMark(true);
    table->getSquareness()->setPlane(2, {1e-4, -2e-5, StateComplete, StatePartial});
    table->setMountingPositionSet(1);
    table->setMountingPosition({12.5, -3.25, 100.0});
    table->setSerialNumber(mch::cmm::SerialNumber(u"-"));
    for (std::uint32_t a = 0; a < 3; ++a) {
        CalibrationAxis2& axis = *table->getAxis(a);
        axis.setNegative(a == 1);
        axis.setFixed(a, true);
        axis.setCenterPositionOffset(10.0 * a + 0.5);
        axis.getRotation(0).setOffset(1, 0.125 * (a + 1));
        axis.getTranslation((a + 1) % 3).getStatic().set(-50.0, 25.0, {0.0, 0.002, -0.001, 0.0005});
        axis.getMixedTranslation().getDynamicOffset() += math::LinearFunction(1e-5, 0.003 * (a + 1));
    }
    return table;
}

// --- squareness ----------------------------------------------------------------------------

TEST(SquarenessCorrection2, ANewCorrectionIsSquare)
{
    const SquarenessCorrection2 squareness;
    for (std::int32_t device : {staticDevice, dynamicDevice})
        for (const math::UpperTriangle* m : {&squareness.getMatrix(device), &squareness.getInverse(device)})
            for (std::uint32_t i = 0; i < 3; ++i)
                for (std::uint32_t j = i; j < 3; ++j)
                    EXPECT_EQ(m->get(i, j), i == j ? 1.0 : 0.0) << device << i << j;
    for (std::uint32_t plane = 0; plane < 3; ++plane)
        EXPECT_EQ(squareness.getPlane(plane), SquarenessCorrection2::Plane{});
}

TEST(SquarenessCorrection2, AnglesAndStatesOfEachKind)
{
    SquarenessCorrection2 squareness;
    squareness.setPlane(0, {0.001, 0.0005, StateComplete, StateEmpty});
    struct Case {
        std::int32_t kind;
        double angle;
        CompletionState state;
    };
    const Case cases[] = {
        {SquarenessCorrection2::StaticAngle, 0.001, StateComplete},
        {SquarenessCorrection2::DynamicOffsetAngle, 0.0005, StatePartial},
        {SquarenessCorrection2::DynamicAngle, 0.0015, StateEmpty},
        {2, -7.0, StateEmpty},
        {4, -7.0, StateEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        double angle = -7.0;
        EXPECT_EQ(squareness.getAngle(c.kind, 0, angle), c.state);
        EXPECT_DOUBLE_EQ(angle, c.angle);
    }
    EXPECT_EQ(SquarenessCorrection2::angleKindOf(staticDevice), SquarenessCorrection2::StaticAngle);
    EXPECT_EQ(SquarenessCorrection2::angleKindOf(dynamicDevice), SquarenessCorrection2::DynamicAngle);
    double untouched = -7.0;
    EXPECT_EQ(squareness.getAngle(SquarenessCorrection2::angleKindOf(2), 0, untouched), StateEmpty);
    EXPECT_EQ(untouched, -7.0);
    EXPECT_EQ(squareness.getMatrix(dynamicDevice).get(0, 1), std::sin(0.0015));
    EXPECT_EQ(squareness.getMatrix(staticDevice).get(0, 1), std::sin(0.001));
}

TEST(SquarenessCorrection2, MatricesAreThoseOfTheCalibrationFile)
{
    // The file's squareness matrices are checked against numpy; the stored correction
    // uses the same formulas with the static, and the static plus offset, angles.
    SquarenessCorrection2 squareness;
    const double staticAngles[3] = {2e-4, -3e-4, 5e-4};
    const double offsets[3] = {-1e-4, 4e-4, 2e-5};
    for (std::uint32_t plane = 0; plane < 3; ++plane)
        squareness.setPlane(plane, {staticAngles[plane], offsets[plane], StateComplete, StateComplete});
    const SmartPointer<base::Array> array = squareness.toArray();
    SquarenessCorrection2 read;
    read.fromArray(*array, false);
    for (std::int32_t device : {staticDevice, dynamicDevice}) {
        const double k = device == dynamicDevice ? 1.0 : 0.0;
        CalibrationTableSquareness file;
        file.setAngles(staticAngles[0] + k * offsets[0], staticAngles[1] + k * offsets[1],
                       staticAngles[2] + k * offsets[2]);
        for (std::uint32_t i = 0; i < 3; ++i)
            for (std::uint32_t j = i; j < 3; ++j) {
                SCOPED_TRACE(testing::Message() << "device " << device << " entry " << i << j);
                EXPECT_EQ(read.getMatrix(device).get(i, j), file.getMatrix().get(i, j));
                EXPECT_EQ(read.getInverse(device).get(i, j), file.getInverse().get(i, j));
            }
    }
    // Stored data is read as it stands: angles without a squareness matrix give
    // entries that are not finite, and no error.
    squareness.setPlane(1, {1.0, 0.0, StateComplete, StateComplete});
    squareness.setPlane(2, {1.0, 0.0, StateComplete, StateComplete});
    EXPECT_TRUE(std::isnan(squareness.getMatrix(staticDevice).get(2, 2)));
    EXPECT_TRUE(std::isnan(squareness.getInverse(dynamicDevice).get(2, 2)));
}

// --- axes ----------------------------------------------------------------------------------

TEST(CalibrationAxis2, TheTranslationAlongTheAxisIsMixed)
{
    for (std::int32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const CalibrationAxis2 axis(index);
        const SmartPointer<base::Array> array = axis.toArray();
        EXPECT_EQ(array->getInt(u"CalibrationAxis"), index);
        const char16_t* keys[] = {u"TransX", u"TransY", u"TransZ"};
        for (std::int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(array->getStorable(keys[k])->getUid(),
                      k == index ? MixedTranslationTable2::uid : TranslationTable2::uid);
        for (const char16_t* key : {u"RotX", u"RotY", u"RotZ"})
            EXPECT_EQ(array->getStorable(key)->getUid(), RotationTable2::uid);
    }
}

TEST(CalibrationAxis2, StoredObjectsOfTheWrongClassAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(base::Array&)> damage;
        const MessageEntry& message;
    };
    const auto replace = [](const char16_t* key, base::Storable* object) {
        return [key, object](base::Array& array) {
            array.setStorable(key, SmartPointer<base::Storable>(object), Iid::silent());
        };
    };
    const Case cases[] = {
        {"translation under RotX", replace(u"RotX", new TranslationTable2), base::cat::MSG_IncompatibleTypes},
        {"rotation under TransX", replace(u"TransX", new RotationTable2), base::cat::MSG_IncompatibleTypes},
        {"plain translation along the axis", replace(u"TransY", new TranslationTable2),
         base::cat::MSG_IncompatibleTypes},
        {"axis under RotZ", replace(u"RotZ", new CalibrationAxis2), base::cat::MSG_IncompatibleTypes},
        {"axis index 3",
         [](base::Array& array) { array.setValue(u"CalibrationAxis", std::make_unique<base::Int>(3), Iid::silent()); },
         cat::MSG_UnexpectedValue},
        {"missing table", [](base::Array& array) { array.remove(u"TransZ", Iid::silent()); },
         base::cat::MSG_ItemNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationAxis2 source(1);
        source.getRotation(0).setOffset(0, 2.0);
        const SmartPointer<base::Array> array = source.toArray();
        c.damage(*array);
        CalibrationAxis2 target(1);
        RotationTable2* before = &target.getRotation(0);
        EXPECT_TRUE(raises([&] { target.fromArray(*array, false); }, c.message));
        EXPECT_EQ(&target.getRotation(0), before);
        EXPECT_FALSE(target.getRotation(0).getOffset(0).set);
    }
}

// --- the calibration table ------------------------------------------------------------------

TEST(CalibrationTable2, ANewTable)
{
    const AnsiTime before;
    const CalibrationTable2 table;
    EXPECT_GE(table.getStaticTime().getTime(), before.getTime());
    EXPECT_EQ(table.getDynamicTime().getTime(), table.getStaticTime().getTime());
    EXPECT_EQ(table.getOrigin(), 0);
    EXPECT_FALSE(table.getStaticInvalidMark() || table.getDynamicInvalidMark());
    EXPECT_TRUE(table.getSerialNumber().isDefault());
    for (std::uint32_t a = 0; a < 3; ++a)
        EXPECT_EQ(table.getAxis(a)->getAxis(), static_cast<std::int32_t>(a));
}

TEST(CalibrationTable2, TheDocumentGivesTheTableBack)
{
    const SmartPointer<CalibrationTable2> table = filledTable();
    table->setSerialNumber(mch::cmm::SerialNumber(u"-"));
    const std::string written = document(table);
    const SmartPointer<base::Storable> read = fromDocument(written);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getUid(), CalibrationTable2::uid);
    const auto& back = dynamic_cast<const CalibrationTable2&>(*read);
    EXPECT_EQ(back.getStaticTime().getTime(), 1700000000);
    EXPECT_EQ(back.getDynamicTime().getTime(), 1700003600);
    EXPECT_TRUE(back.getDynamicInvalidMark());
    EXPECT_EQ(back.getMountingPosition(), math::Vector3DBase(12.5, -3.25, 100.0));
    EXPECT_EQ(back.getSquareness()->getPlane(2), (SquarenessCorrection2::Plane{1e-4, -2e-5, 2, 1}));
    EXPECT_EQ(back.getSquareness()->getMatrix(dynamicDevice).get(2, 2),
              table->getSquareness()->getMatrix(dynamicDevice).get(2, 2));
    EXPECT_TRUE(back.getAxis(1)->isNegative());
    EXPECT_EQ(back.getAxis(2)->getCenterPositionOffset(), 20.5);
    EXPECT_DOUBLE_EQ(back.getAxis(2)->getMixedTranslation().getDynamicOffset().getLine().intercept, 0.009);
    // Everything else: the document of what was read is the document that was written.
    EXPECT_EQ(document(read), written);
}

TEST(CalibrationTable2, ADuplicateIsADeepCopy)
{
    const SmartPointer<CalibrationTable2> table = filledTable();
    const SmartPointer<base::Storable> copy = table->clone();
    const auto& duplicate = dynamic_cast<const CalibrationTable2&>(*copy);
    EXPECT_EQ(document(copy), document(table));
    EXPECT_NE(duplicate.getSquareness().get(), table->getSquareness().get());
    for (std::uint32_t a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        ASSERT_NE(duplicate.getAxis(a).get(), table->getAxis(a).get());
        EXPECT_NE(&duplicate.getAxis(a)->getRotation(0), &table->getAxis(a)->getRotation(0));
        EXPECT_NE(&duplicate.getAxis(a)->getMixedTranslation(), &table->getAxis(a)->getMixedTranslation());
    }
    duplicate.getAxis(0)->getRotation(2).setOffset(0, 99.0);
    duplicate.getSquareness()->setPlane(0, {1.0, 0.0, 0, 0});
    EXPECT_FALSE(table->getAxis(0)->getRotation(2).getOffset(0).set);
    EXPECT_EQ(table->getSquareness()->getPlane(0).staticAngle, 0.0);
}

TEST(CalibrationTable2, StoredDataOfTheWrongClassIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(base::Array&)> damage;
        const MessageEntry& message;
    };
    const auto storable = [](const char16_t* key, base::Storable* object) {
        return [key, object](base::Array& array) {
            array.setStorable(key, SmartPointer<base::Storable>(object), Iid::silent());
        };
    };
    const auto nested = [](const char16_t* key, std::function<SmartPointer<base::Array>()> make) {
        return [key, make](base::Array& array) { array.setArray(key, make(), Iid::silent()); };
    };
    const auto position = [] {
        SmartPointer<math::Position3DCtm> p(new math::Position3DCtm);
        p->set(1.0, 2.0, 3.0);
        return SmartPointer<base::Array>(p);
    };
    const auto time = [] { return SmartPointer<base::Array>(base::AnsiTimeCustomizable::create(AnsiTime(5))); };
    const Case cases[] = {
        {"axis under SquarenessCorrection", storable(u"SquarenessCorrection", new CalibrationAxis2),
         base::cat::MSG_IncompatibleTypes},
        {"squareness under CalibrationAxisY", storable(u"CalibrationAxisY", new SquarenessCorrection2),
         base::cat::MSG_IncompatibleTypes},
        {"table under CalibrationAxisZ", storable(u"CalibrationAxisZ", new CalibrationTable2),
         base::cat::MSG_IncompatibleTypes},
        {"position under StaticTime", nested(u"StaticTime", position), base::cat::MSG_IncompatibleTypes},
        {"plain array under DynamicTime", nested(u"DynamicTime", [] { return base::makeSmartPointer<base::Array>(); }),
         base::cat::MSG_IncompatibleTypes},
        {"time under MeasuringDeviceMountingPosition", nested(u"MeasuringDeviceMountingPosition", time),
         base::cat::MSG_IncompatibleTypes},
        {"unknown serial number",
         [](base::Array& array) {
             array.setValue(u"SerialNumber", std::make_unique<base::WString>(u"QX1-1"), Iid::silent());
         },
         mch::cmm::cat::MSG_SuffixDoesNotMatchType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartPointer<base::Array> array = filledTable()->toArray();
        c.damage(*array);
        CalibrationTable2 target;
        const std::string before = document(target.clone());
        EXPECT_TRUE(raises([&] { target.fromArray(*array, false); }, c.message));
        EXPECT_EQ(document(target.clone()), before);
    }
}

} // namespace
} // namespace kvr::dev::calib
