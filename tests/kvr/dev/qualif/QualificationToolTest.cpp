// The shared parts of the qualification tools: the tool and collection bases, the
// stored geometry of a position-offset qualifier and of a qualification sphere, and
// the placement of the field-of-view part.

#include "kvr/dev/qualif/PositionOffsetQualifierData.h"
#include "kvr/dev/qualif/QualificationTool.h"

#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/collection/Collection.h"
#include "kvr/base/param/SimpleNameGenerator.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/math/MathModule.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/ClosedRegistry.h"
#include "support/Raises.h"
#include "support/XmlTestSupport.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using namespace kvr::dev::qualif;
using testsupport::raises;

using kvr::test::utf8;

// Returns the keys in index order, so comparing the result with a list checks the names and the
// stored order at once.
std::vector<std::string> ids(const Array& array)
{
    std::vector<std::string> result;
    for (std::uint32_t index = 0; index < array.getSize(); ++index)
        result.push_back(utf8(array.getId(index)));
    return result;
}

// The array written into an XML document and read back, as a settings file keeps it.
SmartPointer<Array> throughXml(const SmartPointer<Array>& array)
{
    // Runs on each call and before the registry is built from the math transitions. The registry
    // itself is static: the first call creates it and later calls reuse it.
    kvr::math::initializeModule();
    static const kvr::test::ClosedRegistry registry(kvr::math::getMathTransitions());
    SmartPointer<MemoryStream> stream(new MemoryStream(4096));
    // Writer and reader get the same registry. The sphere test depends on this round trip giving
    // back the nested displacement with its own uid, not just its numbers.
    kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), kvr::xml::test::moduleId, array, &registry.get());
    return kvr::xml::ArrayReader::readArray(kvr::xml::test::streamOf(kvr::xml::test::bytesOf(*stream)), false, {}, {},
                                            {}, &registry.get());
}

// Gives the fifteen lengths distinct nonzero values, so two members swapped on the way through an
// array cannot go unnoticed.
PositionOffsetQualifierData sampleQualifier()
{
    PositionOffsetQualifierData data;
    double next = 1.25;
    for (double* member :
         {&data.height, &data.qcDiameter, &data.qcRadiusOffset, &data.qcOffsetX, &data.qcOffsetY, &data.trpOffsetX,
          &data.trpOffsetY, &data.vrcDiameter, &data.vrcOffsetX, &data.vrcOffsetY, &data.fovOffsetUpX,
          &data.fovOffsetUpY, &data.fovOffsetRightX, &data.fovOffsetRightY, &data.fovOffsetZ}) {
        *member = next;
        // Alternates the sign and grows the size: 1.25, -1.875, 2.8125, -4.21875 and so on. These
        // values are exact in binary, so they can be compared without a tolerance.
        next = -next * 1.5;
    }
    data.fovqmIsSeparate = true;
    return data;
}

// Each member has its own EXPECT, so a failure names the member and the remaining ones are still
// checked. A member added to the data must be added here and in sampleQualifier().
void expectSameQualifier(const PositionOffsetQualifierData& back, const PositionOffsetQualifierData& data)
{
    EXPECT_EQ(back.height, data.height);
    EXPECT_EQ(back.qcDiameter, data.qcDiameter);
    EXPECT_EQ(back.qcRadiusOffset, data.qcRadiusOffset);
    EXPECT_EQ(back.qcOffsetX, data.qcOffsetX);
    EXPECT_EQ(back.qcOffsetY, data.qcOffsetY);
    EXPECT_EQ(back.trpOffsetX, data.trpOffsetX);
    EXPECT_EQ(back.trpOffsetY, data.trpOffsetY);
    EXPECT_EQ(back.vrcDiameter, data.vrcDiameter);
    EXPECT_EQ(back.vrcOffsetX, data.vrcOffsetX);
    EXPECT_EQ(back.vrcOffsetY, data.vrcOffsetY);
    EXPECT_EQ(back.fovqmIsSeparate, data.fovqmIsSeparate);
    EXPECT_EQ(back.fovOffsetUpX, data.fovOffsetUpX);
    EXPECT_EQ(back.fovOffsetUpY, data.fovOffsetUpY);
    EXPECT_EQ(back.fovOffsetRightX, data.fovOffsetRightX);
    EXPECT_EQ(back.fovOffsetRightY, data.fovOffsetRightY);
    EXPECT_EQ(back.fovOffsetZ, data.fovOffsetZ);
}

// A concrete tool, as the CMM library derives them: copied as its own class.
struct SettingsTool : QualificationTool {
    static constexpr kvr::Uid uid = 0x7f0101;
    SettingsTool() = default;
    SettingsTool(const SettingsTool& source, CloneOptions& options) : QualificationTool(source, options) {}
    kvr::Uid getUid() const override { return uid; }
    bool isSettingsEntry() const override { return true; }
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override
    {
        // The template argument fixes the class of the copy, so a class derived from this one
        // would need its own override.
        cloneUnderSharedLock<SettingsTool>(copy, context);
    }
};

struct Tools : QualificationToolCollection {
    Tools() = default;
    // Attaches only after the base has been copied. In this body virtual calls already reach the
    // overrides of Tools, which they would not do from the base's constructor.
    Tools(const Tools& source) : QualificationToolCollection(source) { attachCollection(); }
    SmartPointer<Storable> duplicate() const override { return makeSmartPointer<Tools>(*this); }
    SmartPointer<Element> createElement() override { return makeSmartPointer<SettingsTool>(); }
    std::u16string getElementTypeText() const override { return u"Tool"; }
    // Must match the class that createElement() makes. The test below gives the same uid to the
    // stored collection.
    kvr::Uid getElementUid() const override { return SettingsTool::uid; }
};

TEST(QualificationTool, BasesAnswerForTheirClasses)
{
    QualificationTool tool;
    EXPECT_FALSE(tool.isSettingsEntry());
    EXPECT_EQ(tool.getUid(), 0x380000u);
    EXPECT_EQ(utf8(tool.getTypeName()), "QualificationTool");
    EXPECT_TRUE(tool.isOfType(ListElement::uid));

    EXPECT_TRUE(SettingsTool().isSettingsEntry());

    Array stored;
    // Builds the stored form of an empty collection by hand: an element array and a name generator
    // inside a Collection, which then goes under the facade's key. All of it must be in place
    // before fromArray() reads it.
    auto collection = makeSmartPointer<Collection>(true, true, SettingsTool::uid, 0);
    collection->addArray(CollectionBase::elementsKey, makeSmartPointer<Array>(), kvr::Iid::silent());
    collection->addStorable(Collection::nameGeneratorKey, makeSmartPointer<SimpleNameGenerator>(), kvr::Iid::silent());
    collection->markChanged();
    stored.addArray(CollectionFacade::collectionKey, collection, kvr::Iid::silent());
    auto tools = makeSmartPointer<Tools>();
    tools->fromArray(stored, false);
    // Asks through the interface, as a caller would that knows nothing of Tools. Tools overrides
    // neither the uid nor the type name, so the answers are those of the collection base.
    const CollectionInterface& asInterface = *tools;
    EXPECT_EQ(asInterface.getUid(), 0x380002u);
    EXPECT_EQ(utf8(asInterface.getTypeName()), "QualificationToolCollection");
    EXPECT_TRUE(asInterface.isOfType(CollectionFacade::uid));
    EXPECT_TRUE(tools->canBeEmpty());
    EXPECT_TRUE(tools->supportsDefault());
    // Added before duplicate(), so the count of 1 in the copy shows that elements are carried
    // over.
    tools->addElement(u"first", tools->createElement(), kvr::Iid::silent());
    const SmartPointer<Storable> copy = tools->duplicate();
    // The cast to a reference throws if the duplicate is not a Tools, which fails the test.
    EXPECT_EQ(dynamic_cast<Tools&>(*copy).getCount(), 1u);
}

TEST(PositionOffsetQualifierData, SixteenLengthsAndAFlagInStoredOrder)
{
    auto array = makeSmartPointer<Array>();
    sampleQualifier().addToArray(*array);
    EXPECT_EQ(ids(*array), (std::vector<std::string>{"height", "qcOffsetX", "qcOffsetY", "qcDiameter", "qcRadiusOffset",
                                                     "trpOffsetX", "trpOffsetY", "vrcOffsetX", "vrcOffsetY",
                                                     "vrcDiameter", "fovqmIsSeparate", "fovOffsetUpX", "fovOffsetUpY",
                                                     "fovOffsetRightX", "fovOffsetRightY", "fovOffsetZ"}));
    // Index 10 is fovqmIsSeparate, the one entry that is not a length and so has no known
    // quantity. Inserting a key before it shifts this index.
    for (std::uint32_t index = 0; index < array->getSize(); ++index)
        EXPECT_EQ(array->getValue(index)->getQuantityId(), index == 10 ? QuantityUnknown : QuantityLength)
            << utf8(array->getId(index));

    // The comparison is exact, so the XML text has to keep enough digits to restore each double
    // bit for bit.
    expectSameQualifier(PositionOffsetQualifierData(*throughXml(array)), sampleQualifier());
}

TEST(PositionOffsetQualifierData, AMissingKeyStopsTheReadingThere)
{
    Array array;
    sampleQualifier().addToArray(array);
    array.remove(std::u16string_view(u"vrcOffsetX"), kvr::Iid::silent());
    // Read with fromArray() on an existing object, because a constructor that throws would leave
    // no object to inspect.
    PositionOffsetQualifierData data;
    EXPECT_TRUE(raises([&] { data.fromArray(array, false); }, kvr::base::cat::MSG_ItemNotFound));
    // What was read before the missing key stays read; the caller discards the record.
    EXPECT_EQ(data.trpOffsetY, sampleQualifier().trpOffsetY);
    // vrcOffsetY is stored right after the removed key, so it keeps its initial 0.0 instead of the
    // sample's value of about -48.05. trpOffsetY, the last key before the gap, has already been
    // read as 14.23828125.
    EXPECT_EQ(data.vrcOffsetY, 0.0);
}

TEST(FovqPlacement, UpAndRightOnly)
{
    EXPECT_EQ(utf8(FovqPlacement::toInternalWString(FovqPlacement::Up)), "Up");
    EXPECT_EQ(utf8(FovqPlacement::toInternalWString(FovqPlacement::Right)), "Right");
    EXPECT_EQ(FovqPlacement::fromInternalWString(u"Right"), FovqPlacement::Right);
    EXPECT_EQ(utf8(FovqPlacement::toDisplayWString(FovqPlacement::Up)), "Up");
    // Zero is neither Up nor Right, so a value that was merely zeroed is refused instead of
    // passing for a placement.
    EXPECT_TRUE(raises([] { FovqPlacement::toInternalWString(FovqPlacement::Enum(0)); },
                       kvr::cat::MSG_NoInternalStringForEnum));
    // The lookup is case-sensitive: "Up" is a placement, "up" is not.
    EXPECT_TRUE(raises([] { FovqPlacement::fromInternalWString(u"up"); }, kvr::cat::MSG_NoEnumForInternalString));
}

TEST(PositionOffsetQualificationSphereData, OffsetIsANestedDisplacement)
{
    const PositionOffsetQualificationSphereData data({3.0, -4.0, 0.0}, 0.5, 6.0, 35.0, 8.0);
    auto array = makeSmartPointer<Array>();
    data.addToArray(*array);
    EXPECT_EQ(ids(*array), (std::vector<std::string>{"Offset", "ZAngle", "StemCylinderDiameter", "StemFrustumLength",
                                                     "StemFrustumTopDiameter"}));
    EXPECT_EQ(array->getArray(std::u16string_view(u"Offset"))->getUid(), kvr::math::Displacement3DCtm::uid);
    // The angle is stored as a number without a known quantity, while the three stem dimensions at
    // indexes 2 to 4 are positive lengths.
    EXPECT_EQ(array->getValue(1)->getQuantityId(), QuantityUnknown);
    for (std::uint32_t index = 2; index < 5; ++index)
        EXPECT_EQ(array->getValue(index)->getQuantityId(), QuantityPositiveLength);

    const SmartPointer<Array> back = throughXml(array);
    EXPECT_EQ(back->getArray(std::u16string_view(u"Offset"))->getUid(), kvr::math::Displacement3DCtm::uid);
    const PositionOffsetQualificationSphereData read(*back);
    // The offset is rebuilt from the nested displacement and may differ by 1e-12. The angle and
    // the stem dimensions are plain values and must come back exactly.
    EXPECT_NEAR(read.offset.x, 3.0, 1e-12);
    EXPECT_NEAR(read.offset.y, -4.0, 1e-12);
    EXPECT_NEAR(read.offset.z, 0.0, 1e-12);
    EXPECT_EQ(read.zAngle, 0.5);
    EXPECT_EQ(read.stemCylinderDiameter, 6.0);
    EXPECT_EQ(read.stemFrustumLength, 35.0);
    EXPECT_EQ(read.stemFrustumTopDiameter, 8.0);
}

TEST(PositionOffsetQualificationSphereData, OffsetOfAnotherKindIsRefused)
{
    const PositionOffsetQualificationSphereData data({1.0, 0.0, 0.0}, 0.0, 1.0, 2.0, 3.0);
    // Tries two wrong kinds, a plain Array and a Structured. Each round fills a new array, so the
    // second does not start from the entry replaced in the first.
    for (const bool plain : {true, false}) {
        Array array;
        data.addToArray(array);
        const SmartPointer<Array> other = plain ? makeSmartPointer<Array>() : SmartPointer<Array>(new Structured);
        // Holds the same x as the real offset, 1.0, and the array is refused all the same.
        other->addDouble(u"x", 1.0, kvr::Iid::silent());
        array.setValue(std::u16string_view(u"Offset"), std::make_unique<ArrayValue>(other), kvr::Iid::silent());
        // The braces matter: with parentheses the statement would declare a new variable called
        // array instead of constructing from the existing one.
        EXPECT_TRUE(
            raises([&] { PositionOffsetQualificationSphereData{array}; }, kvr::base::cat::MSG_IncompatibleTypes));
    }
}

} // namespace
