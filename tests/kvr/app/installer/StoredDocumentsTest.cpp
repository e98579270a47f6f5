// Documents of the calibration and CMM libraries read as the installer reads the data of
// an earlier installation: every library registered and the registry closed by this
// program's start-up (GuiTestMain.cpp, as the installer's entry does), the stored
// objects made by the libraries' own factories and read by their own classes.

#include "kvr/base/Messages.h"
#include "kvr/base/array/Array.h"
#include "kvr/base/collection/Collection.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/settings/ImageMetaData.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/dev/calib/GraniteBarMeasurement.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementData.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/math/Messages.h"
#include "kvr/mch/cmm/PositionOffsetQualifiers.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/Raises.h"
#include "support/SavedDocument.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

using namespace kvr::base;
using namespace kvr::test::document;
namespace calib = kvr::dev::calib;
namespace cmm = kvr::mch::cmm;

const VersionTransitionRegistry& registry() { return VersionTransitionRegistry::global(); }

SmartPointer<Array> readDocument(const std::string& bytes)
{
    return kvr::xml::ArrayReader::readArray(kvr::xml::test::streamOf(bytes), false, {}, {}, {}, &registry());
}

// The document of `root`, written by the XML writer.
std::u16string documentOf(const SmartPointer<Array>& root)
{
    SmartPointer<MemoryStream> stream(new MemoryStream(4096));
    kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), kvr::xml::test::moduleId, root, &registry());
    return kvr::xml::test::utf16Text(kvr::xml::test::bytesOf(*stream));
}

// Whether the failure or one of its causes carries `message`.
bool causedBy(const kvr::Exception& failure, const kvr::MessageEntry& message)
{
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

TEST(StoredDocuments, OldMountingPositionMeasurementsReadWithThePlaceholderSerialNumber)
{
    for (const kvr::Vrm& saved : {kvr::Vrm{1, 3, 0, 75}, kvr::Vrm{1, 3, 5, 5}, kvr::Vrm{1, 4, 0, 1}, kvr::Vrm{1, 4, 0, 33}}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(saved.toWString()));
        SmartPointer<Array> root;
        const std::optional<kvr::Exception> failure =
            testsupport::raisedBy([&] { root = readDocument(mountingPositionDocument(saved).bytes()); });
        ASSERT_FALSE(failure) << testsupport::describeMessage(rootCause(*failure));
        const auto measurement =
            smartPointerDowncast<calib::MountingPositionMeasurement>(root->getStorable(u"Object"));
        ASSERT_TRUE(measurement);
        EXPECT_EQ(measurement->getSerialNumber().toWString(), calib::defaultMachineSerialNumber());
        EXPECT_EQ(measurement->getMountingPosition().x, 1.5);
        EXPECT_EQ(measurement->getMountingPosition().z, 300.0);
        EXPECT_EQ(measurement->getEnvironment().getOperator(), u"Bo");
    }
}

// ---------------------------------------------------------------------------------------
// Directions that are not finite

// The stored document with the first component of the direction record under `key`
// (the first record of that name) replaced by the stored text of NaN.
std::u16string withNanDirection(std::u16string text, const std::u16string& key)
{
    const std::size_t id = text.find(u"<id>" + key + u"</id>");
    if (id == std::u16string::npos)
        return {};
    const std::size_t addressStart = text.find(u'>', text.find(u'<', id + key.size() + 9)) + 1;
    const std::u16string address = text.substr(addressStart, text.find(u'<', addressStart) - addressStart);
    const std::size_t record = text.find(u"addr=\"" + address + u"\"");
    const std::size_t value = text.find(u'>', text.find(u"<double", record)) + 1;
    text.replace(value, text.find(u"</double>", value) - value, u"1.#QNAN");
    return text;
}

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
        EXPECT_TRUE(readDocument(kvr::xml::test::utf16Bytes(sound)));
        const std::u16string damaged = withNanDirection(sound, c.directionKey);
        ASSERT_FALSE(damaged.empty()) << kvr::StringConverter::toUtf8(sound);
        const std::optional<kvr::Exception> failure =
            testsupport::raisedBy([&] { readDocument(kvr::xml::test::utf16Bytes(damaged)); });
        ASSERT_TRUE(failure);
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
    sample->addStorable(u"Image", makeSmartPointer<ImageMetaData>(), kvr::Iid::silent());
    auto collection = makeSmartPointer<Array>();
    collection->setTypeUid(Collection::uid);
    sample->addArray(u"Names", collection, kvr::Iid::silent());
    SmartPointer<MemoryStream> stream(new MemoryStream(4096));
    const kvr::Vrm current =
        kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), kvr::xml::test::moduleId, sample, &registry());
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
        ASSERT_TRUE(failure);
        EXPECT_TRUE(causedBy(*failure, kvr::base::cat::MSG_IncompatibleTypes)) << testsupport::describeMessage(rootCause(*failure));
    }
}

} // namespace
