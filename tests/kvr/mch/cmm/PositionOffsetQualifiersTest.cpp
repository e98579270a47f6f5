// Position-offset qualifiers and qualification spheres: their defaults, the sphere's
// product and standard geometry, and the modification brackets that show a custom
// geometry as a nested element, always release their lock and keep the edited
// geometry; custom elements written to a document and read back keep their geometry.

#include "kvr/mch/cmm/PositionOffsetQualifiers.h"

#include "kvr/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/base/version/VersionTransition.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/CmmModule.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/ClosedRegistry.h"
#include "support/CustomizableChangeLog.h"
#include "support/FatalErrors.h"
#include "support/Raises.h"
#include "support/XmlTestSupport.h"
#include "support/Originators.h"
#include "support/ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using namespace kvr::mch::cmm;
using kvr::dev::qualif::PositionOffsetQualificationSphereData;
using kvr::dev::qualif::PositionOffsetQualifierData;
using kvr::xml::test::utf8;
using testsupport::raises;

using kvr::test::silent;

using kvr::test::keysOf;

// Whether another thread gets the element's exclusive lock within a few seconds: a
// bracket that kept its lock would make it wait for good.
bool lockIsFree(Customizable& element)
{
    // A separate thread has to try, because the caller is the one that might still hold the lock.
    // The launch policy forces that thread; a deferred task would never become ready in wait_for.
    // The guard ends with the lambda, so a successful try leaves the lock free again.
    auto taken = std::async(std::launch::async, [&element] {
        ReadWriteMutex::ExclusiveGuard guard(element.getReadWriteMutex());
    });
    // Ten seconds is only the upper limit: with a free lock the wait ends as soon as the other
    // thread is through.
    const bool free = taken.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The future of std::async waits for its thread when destroyed, so returning false would hang
    // here for good. Ending the process is the way to report the failure, and the function
    // therefore returns true or not at all.
    if (!free)
        std::terminate(); // the waiting thread can never be joined
    return free;
}

SmartPointer<PositionOffsetQualifier> customQualifier(double height)
{
    auto qualifier = makeSmartPointer<PositionOffsetQualifier>();
    // Setting the product to Custom does not create a geometry for a qualifier. It has to be
    // handed over with setCustomData below, or beginModification fails as shown for the bare
    // qualifier further down.
    qualifier->setDefaults(PoqProduct::Custom, PoqMountingPosition::RightBack, kvr::dev::qualif::FovqPlacement::Right);
    kvr::AutoPointer<PositionOffsetQualifierData> data(new PositionOffsetQualifierData);
    data->height = height;
    data->fovOffsetZ = -2.5;
    // Ownership passes to the qualifier, so data must not be used after this line.
    qualifier->setCustomData(std::move(data));
    return qualifier;
}

SmartPointer<PositionOffsetQualificationSphere> customSphere()
{
    auto sphere = makeSmartPointer<PositionOffsetQualificationSphere>();
    sphere->setDefaults();
    // For a sphere the change from the default product 1 to 0 is enough: setProduct creates the
    // geometry itself, so no data is handed over here.
    sphere->setProduct(0, silent);
    return sphere;
}

TEST(PositionOffsetQualifiers, CollectionsMakeDefaultElements)
{
    PositionOffsetQualifierCollection qualifiers;
    EXPECT_EQ(qualifiers.getElementUid(), 0x80051u);
    EXPECT_EQ(utf8(qualifiers.getElementTypeText()), "Position Offset Qualifiers");
    EXPECT_TRUE(qualifiers.isOfType(kvr::dev::qualif::QualificationToolCollection::uid));
    const auto qualifier = smartPointerDowncast<PositionOffsetQualifier>(qualifiers.createElement());
    EXPECT_EQ(keysOf(*qualifier), (std::vector<std::string>{"product", "mounting", "fovqPlacement",
                                                             "extraClearanceHeight"}));
    EXPECT_EQ(utf8(qualifier->getWString(u"product")), "MachineDefault");
    EXPECT_EQ(utf8(qualifier->getWString(u"mounting")), "LeftFront");
    EXPECT_EQ(utf8(qualifier->getWString(u"fovqPlacement")), "Up");
    EXPECT_EQ(qualifier->getDouble(u"extraClearanceHeight"), 0.0);
    // Index 3 is the fourth key, extraClearanceHeight, in the order checked above. A key inserted
    // before it would move this check to another value.
    EXPECT_EQ(qualifier->getQuantityId(3), QuantityLength);
    EXPECT_EQ(qualifier->getProduct(), PoqProduct::MachineDefault);
    EXPECT_EQ(qualifier->getCustomData(), nullptr);
    EXPECT_EQ(utf8(qualifier->getDisplayTypeText()), "Position Offset Qualifier");
    EXPECT_FALSE(qualifier->isSettingsEntry());
    // A standard element's bracket shows nothing more.
    EXPECT_TRUE(qualifier->beginModification());
    EXPECT_EQ(qualifier->getSize(), 4u);
    qualifier->endModification(true);
    EXPECT_EQ(qualifier->getSize(), 4u);
    EXPECT_TRUE(lockIsFree(*qualifier));

    PositionOffsetQualificationSphereCollection spheres;
    EXPECT_EQ(spheres.getElementUid(), 0x80054u);
    EXPECT_EQ(utf8(spheres.getElementTypeText()), "Position Offset Qualification Spheres");
    const auto sphere = smartPointerDowncast<PositionOffsetQualificationSphere>(spheres.createElement());
    EXPECT_EQ(keysOf(*sphere), (std::vector<std::string>{"Product", "SerialNumber", "MountingPosition",
                                                          "SphereDiameter", "Vertical", "XYAngle"}));
    // The default product is 1 and not the custom 0, which is why a new sphere has no geometry of
    // its own.
    EXPECT_EQ(sphere->getProduct(), 1u);
    EXPECT_EQ(sphere->getDouble(u"SphereDiameter"), 25.0);
    EXPECT_TRUE(sphere->getBool(u"Vertical"));
    EXPECT_EQ(sphere->getCustomData(), nullptr);
    EXPECT_EQ(utf8(sphere->getDisplayTypeText()), "Position Offset Qualification Sphere");

    auto stored = makeSmartPointer<PositionOffsetQualifier>();
    // Differs from the stored text MachineDefault only in the case of its first letter. Storing it
    // succeeds; reading it as a product raises and does not fall back to a default.
    stored->addWString(u"product", u"machineDefault", silent);
    EXPECT_TRUE(raises([&] { stored->getProduct(); }, kvr::cat::MSG_NoEnumForInternalString));
}

TEST(PositionOffsetQualifiers, SphereProductAndStandardGeometry)
{
    auto sphere = makeSmartPointer<PositionOffsetQualificationSphere>();
    sphere->setDefaults();
    kvr::test::CustomizableChangeLog log;
    // Listening starts after setDefaults, so the log holds only what the calls to setProduct
    // report.
    log.listen(*sphere, "sphere");
    const kvr::Iid editor = kvr::Iid::null();

    sphere->setProduct(0, editor);
    // Going from product 1 to 0 also creates the geometry, but it must be reported as a single
    // change.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"sphere - 0"});
    const PositionOffsetQualificationSphereData* data = sphere->getCustomData();
    ASSERT_NE(data, nullptr);
    EXPECT_NEAR(data->offset.x, 0.0, 1e-12);
    EXPECT_NEAR(data->offset.y, 0.0, 1e-12);
    EXPECT_NEAR(data->offset.z, 120.0, 1e-12);
    // The angle is kept in radians: a quarter of pi, or 45 degrees. It is compared with a small
    // tolerance, while the lengths below are whole numbers and must match exactly.
    EXPECT_NEAR(data->zAngle, std::numbers::pi / 4, 1e-15);
    EXPECT_EQ(data->stemCylinderDiameter, 15.0);
    EXPECT_EQ(data->stemFrustumLength, 35.0);
    EXPECT_EQ(data->stemFrustumTopDiameter, 8.0);

    log.clear();
    sphere->setProduct(0, editor);
    // Setting the product it already has reports nothing and keeps the same geometry object, so a
    // repeated call cannot reset a geometry that was edited.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(sphere->getCustomData(), data);
    // Leaving the custom product drops the geometry. The pointer data refers to what the sphere
    // held before and must not be read after this call.
    sphere->setProduct(2, editor);
    EXPECT_EQ(sphere->getCustomData(), nullptr);
    EXPECT_EQ(sphere->getProduct(), 2u);

    // Filled with values other than zero, so that the zeros found below prove the function wrote
    // them.
    PositionOffsetQualificationSphereData zero(kvr::math::Vector3DBase(1, 2, 3), 1, 2, 3, 4);
    getStandardQualificationSphereData(zero, 2);
    EXPECT_EQ(zero.offset.z, 0.0);
    EXPECT_EQ(zero.zAngle + zero.stemCylinderDiameter + zero.stemFrustumLength + zero.stemFrustumTopDiameter, 0.0);
    // Refills the same object, this time for product 1, and reads the result through the returned
    // value.
    EXPECT_EQ(getStandardQualificationSphereData(zero, 1).stemFrustumLength, 35.0);
}

// An element of either kind, seen through what its bracket needs.
struct CustomKind {
    const char* name;
    std::function<SmartPointer<kvr::dev::qualif::QualificationTool>()> make;
    // The key under which an open bracket shows the geometry as a nested element. It must be
    // absent whenever no bracket is open.
    const char16_t* nestedKey;
    // The key, inside the nested element, of the one number the tests change.
    const char16_t* editedKey;
    // Reads the geometry itself and not the nested element, so a test can tell an edit that was
    // merely shown from one that was kept.
    std::function<double(const Array&)> geometryValue;
};

const std::vector<CustomKind>& customKinds()
{
    static const std::vector<CustomKind> kinds{
        {"qualifier", [] { return SmartPointer<kvr::dev::qualif::QualificationTool>(customQualifier(40.0)); },
         u"customProduct", u"height",
         [](const Array& element) {
             // Follows the pointer without a check, so it may be used only on elements with a
             // custom geometry. The reference cast throws if the element is of the other kind.
             return dynamic_cast<const PositionOffsetQualifier&>(element).getCustomData()->height;
         }},
        {"sphere", [] { return SmartPointer<kvr::dev::qualif::QualificationTool>(customSphere()); }, u"CustomData",
         u"StemFrustumLength",
         [](const Array& element) {
             return dynamic_cast<const PositionOffsetQualificationSphere&>(element).getCustomData()->stemFrustumLength;
         }},
    };
    return kinds;
}

void editInBracket(Array& element, const CustomKind& kind, double value)
{
    // Works only inside an open bracket, because the nested element exists only there.
    const SmartPointer<Array> nested = element.getArray(kind.nestedKey);
    // The unit comes from the edited value's own quantity, so the number is given in that
    // quantity's default unit. The tests can then use the same figure they read from the geometry.
    const std::uint16_t quantity = nested->getQuantityId(nested->getIndex(kind.editedKey));
    nested->setDouble(kind.editedKey, value, *UnitManager::getDefaultUnit(quantity), silent);
}

TEST(PositionOffsetQualifiers, BracketsReleaseTheirLockAndKeepTheEdit)
{
    struct Scenario {
        const char* name;
        bool markChanged;
        int ends;
    };
    for (const CustomKind& kind : customKinds()) {
        // The three orders of calls that must all end with a free lock: the regular one, one with
        // an end too many, and one in which the edit is never confirmed.
        for (const Scenario& scenario : {Scenario{"begin, markChanged, end", true, 1},
                                         Scenario{"begin, markChanged, end twice", true, 2},
                                         Scenario{"begin, end", false, 1}}) {
            SCOPED_TRACE(std::string(kind.name) + ": " + scenario.name);
            const SmartPointer<kvr::dev::qualif::QualificationTool> element = kind.make();
            const double before = kind.geometryValue(*element);
            // Takes the element's lock and adds the nested element. If it failed, the edits below
            // would have nothing to work on, so the test stops here.
            ASSERT_TRUE(element->beginModification());
            ASSERT_TRUE(element->contains(kind.nestedKey));
            EXPECT_EQ(element->getArray(kind.nestedKey)->getDouble(kind.editedKey), before);
            editInBracket(*element, kind, before + 7.0);
            if (scenario.markChanged) {
                element->markChanged();
                // markChanged already removes the nested element, before the bracket ends. Any
                // further edit needs a new bracket.
                EXPECT_FALSE(element->contains(kind.nestedKey));
            }
            // In the second scenario the extra end comes when the bracket is already closed, and
            // it must pass without raising or upsetting the lock.
            for (int i = 0; i < scenario.ends; ++i)
                element->endModification(true);
            EXPECT_FALSE(element->contains(kind.nestedKey));
            EXPECT_TRUE(lockIsFree(*element));
            // The edit is kept only if markChanged was called; passing true to endModification
            // does not keep it. The qualifier starts at 40, so it ends at 47 with the call and
            // stays at 40 without; the sphere goes from 35 to 42 or stays at 35.
            EXPECT_EQ(kind.geometryValue(*element), scenario.markChanged ? before + 7.0 : before);

            // The next bracket shows the geometry as it is now.
            ASSERT_TRUE(element->beginModification());
            // The nested element is filled anew from the geometry, so an edit dropped in the
            // previous bracket must not show up again.
            EXPECT_EQ(element->getArray(kind.nestedKey)->getDouble(kind.editedKey), kind.geometryValue(*element));
            element->endModification(false);
            EXPECT_TRUE(lockIsFree(*element));

            // Copies carry an equal geometry of their own.
            const SmartPointer<Array> copy = element->cloneWithReferences(false, false);
            EXPECT_EQ(kind.geometryValue(*copy), kind.geometryValue(*element));
        }
    }

    // A custom element without geometry cannot open a bracket, and leaves its lock free.
    auto bare = makeSmartPointer<PositionOffsetQualifier>();
    bare->setDefaults(PoqProduct::Custom, PoqMountingPosition::LeftFront, kvr::dev::qualif::FovqPlacement::Up);
    EXPECT_TRUE(kvr::test::raisesFatal([&] { bare->beginModification(); }, kvr::cat::MSG_AutoPointerInvalid));
    // The failed begin must give back whatever lock it took, since no endModification follows it.
    EXPECT_TRUE(lockIsFree(*bare));
    // markChanged of a custom element needs the shown geometry.
    EXPECT_TRUE(raises([&] { bare->markChanged(); }, cat::MSG_ItemNotFound));
}

// The test's own registry: the stored classes of the documents below are born at one
// version.
constexpr kvr::Vrm dataVersion{1, 6, 2, 93};
const VersionTransitionRegistry& documentRegistry()
{
    // Lists the two element classes and the two math classes with the same birth version. A
    // further class stored in these documents would need its own entry here.
    static const VersionTransition table[] = {
        {VersionTransitionKind::Birth, static_cast<std::int32_t>(PositionOffsetQualifier::uid), dataVersion, 1},
        {VersionTransitionKind::Birth, static_cast<std::int32_t>(PositionOffsetQualificationSphere::uid), dataVersion,
         1},
        {VersionTransitionKind::Birth, static_cast<std::int32_t>(kvr::math::Displacement3DCtm::uid), dataVersion, 1},
        {VersionTransitionKind::Birth, static_cast<std::int32_t>(kvr::math::Direction3DCtm::uid), dataVersion, 1},
    };
    static const kvr::test::ClosedRegistry instance(table);
    return instance.get();
}

std::string documentOf(const SmartPointer<Array>& element)
{
    SmartPointer<MemoryStream> stream(new MemoryStream(4096));
    // The writer works on the stream held by the local pointer, which keeps it alive so that its
    // bytes can be collected afterwards.
    kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), kvr::xml::test::moduleId, element,
                                      &documentRegistry());
    return kvr::xml::test::bytesOf(*stream);
}

SmartPointer<Array> readDocument(const std::string& bytes)
{
    // Both modules are initialized before reading, so that their classes are known when the reader
    // has to create them. This runs for every document, so the initialization has to bear being
    // repeated.
    kvr::math::initializeModule();
    initializeModule();
    // Reads with the same registry that the writer used, so that both sides agree on the versions
    // of the stored classes.
    return kvr::xml::ArrayReader::readArray(kvr::xml::test::streamOf(bytes), false, {}, {}, {}, &documentRegistry());
}

SmartPointer<Array> throughDocument(const SmartPointer<Array>& element) { return readDocument(documentOf(element)); }

TEST(PositionOffsetQualifiers, CustomGeometryIsStoredWithTheElement)
{
    for (const CustomKind& kind : customKinds()) {
        SCOPED_TRACE(kind.name);
        const SmartPointer<kvr::dev::qualif::QualificationTool> element = kind.make();
        const SmartPointer<Array> back = throughDocument(element);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getUid(), element->getUid());
        // The nested element must not remain in the element read back, nor, as checked next, in
        // the one that was written. It would otherwise turn up as an extra key outside any
        // bracket.
        EXPECT_FALSE(back->contains(kind.nestedKey));
        EXPECT_FALSE(element->contains(kind.nestedKey));
        EXPECT_EQ(keysOf(*back), keysOf(*element));
        EXPECT_EQ(kind.geometryValue(*back), kind.geometryValue(*element));
        EXPECT_TRUE(lockIsFree(*element));

        // An element that was read must be editable like a new one, so it goes through a whole
        // bracket. The value 3.5 differs from the starting 40 and 35, so a lost edit would be
        // noticed.
        ASSERT_TRUE(back->beginModification());
        editInBracket(*back, kind, 3.5);
        back->markChanged();
        back->endModification(true);
        EXPECT_EQ(kind.geometryValue(*back), 3.5);
        // Reading returns the general array type, and the lock belongs to Customizable, hence the
        // cast.
        EXPECT_TRUE(lockIsFree(dynamic_cast<Customizable&>(*back)));
    }
    // Covers fields the loop does not look at: it follows only the height and the frustum length,
    // while these checks show that the rest of the geometry and the plain values survive as well.
    const auto qualifier = smartPointerDowncast<PositionOffsetQualifier>(throughDocument(customQualifier(12.0)));
    EXPECT_EQ(qualifier->getCustomData()->fovOffsetZ, -2.5);
    EXPECT_EQ(qualifier->getProduct(), PoqProduct::Custom);
    EXPECT_EQ(utf8(qualifier->getWString(u"mounting")), "RightBack");
    const auto sphere = smartPointerDowncast<PositionOffsetQualificationSphere>(throughDocument(customSphere()));
    EXPECT_NEAR(sphere->getCustomData()->offset.z, 120.0, 1e-12);
    EXPECT_EQ(sphere->getCustomData()->stemCylinderDiameter, 15.0);

    // A stored custom element without its geometry is unreadable: a standard sphere's
    // document with its product turned into 0.
    std::u16string text = kvr::xml::test::utf16Text(documentOf(smartPointerDowncast<Array>(
        PositionOffsetQualificationSphereCollection().createElement())));
    // Finds the product's id first and then the next value of 1 after it, so that a 1 belonging to
    // some other entry earlier in the text is not changed by mistake.
    const std::size_t product = text.find(u"Product</id>");
    ASSERT_NE(product, std::u16string::npos);
    const std::size_t value = text.find(u">1<", product);
    ASSERT_NE(value, std::u16string::npos);
    // Replaces three characters by three, so only the digit changes. The document now claims the
    // custom product but carries no geometry.
    text.replace(value, 3, u">0<");
    const auto failure = testsupport::raisedBy([&] { readDocument(kvr::xml::test::utf16Bytes(text)); });
    ASSERT_TRUE(failure);
    // The error is wrapped on its way out of the reader. Only the last message of the chain is
    // fixed here, and the outer ones may change without breaking the test.
    const std::vector<int> chain = kvr::xml::test::messageChain(*failure);
    // Needed before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.back(), cat::MSG_ItemNotFound.id);
}

} // namespace
