/*
 * Checks the display units kept for each quantity: an element holds one entry per base quantity,
 * and each entry holds a dimension for nominal values and one for deviations. A dimension stores a
 * precision and, optionally, a unit. The tests go from the defaults of a new element through unit
 * lookup to the parameters, summaries and names shown to the user. They end with the collection
 * that creates and duplicates such elements.
 */
#include "support/CollectionTestSupport.h"

#include "kvr/Translation.h"
#include "kvr/base/settings/DimensionSettingsCollection.h"
#include "kvr/base/settings/DimensionSettingsElement.h"
#include "kvr/base/data/DisplayNameFormat.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/unit/UnitTable.h"
#include "kvr/base/custom/SummaryFormat.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::base;

namespace {

TEST(DimensionSettingsTest, NewElementsTakeTheBuiltInDisplayUnits)
{
    DimensionSettingsCollection collection;
    const SmartPointer<Element> created = collection.createElement();
    ASSERT_EQ(created->getUid(), DimensionSettingsElement::uid);
    // The static_cast is valid only because the assertion on the uid has already stopped the test
    // for another class.
    const auto& element = static_cast<const DimensionSettingsElement&>(*created);
    ASSERT_EQ(element.getSize(), 3u);

    struct Case {
        const char16_t* key;
        std::uint16_t quantity;
        std::int16_t unitId;
        std::uint8_t precision;
    };
    // Listed in the order of the element's entries, as the loop uses one index for both. Length,
    // for example, is quantity 1 with unit 13 and 4 decimal places.
    const Case cases[] = {{u"Angle", 9, 1, 2}, {u"Length", 1, 13, 4}, {u"Multiplier", 12, 0, 2}};
    for (std::uint32_t index = 0; index < 3; ++index) {
        const Case& c = cases[index];
        EXPECT_EQ(element.getId(index), c.key);
        // Looked up by quantity, not by position: Length is at index 1 and has quantity 1, but
        // Angle is at index 0 and has quantity 9.
        const SmartPointer<DimensionDisplayCtm> settings = element.getDisplaySettings(c.quantity);
        ASSERT_TRUE(settings) << index;
        EXPECT_EQ(settings->getDisplayName().getName(), c.key);
        // Kind 0 is the nominal dimension and kind 1 the deviation; both start with the same unit
        // and precision.
        for (const std::int32_t kind : {0, 1}) {
            const SmartPointer<UnitDefinition> unit = settings->getUnitDefinition(kind);
            EXPECT_EQ(unit->getUnitId(), c.unitId) << index;
            EXPECT_EQ(unit->getPrecision(), c.precision) << index;
            EXPECT_EQ(unit->getQuantityId(), c.quantity) << index;
        }
    }
}

TEST(DimensionSettingsTest, UnitProviderAnswers)
{
    DimensionSettingsElement element;
    element.initialize();
    // Changes the deviation dimension of Length alone, so that the nominal precision must stay 4
    // while the deviation precision becomes 6.
    element.getDisplaySettings(1)->getDimension(1)->setUInt(std::u16string_view(DimensionCtm::precisionKey), 6,
                                                             Iid::null());

    // Quantity 8 has no entry of its own, as the last check shows, but is answered from Length:
    // unit 13, precision 4. The unit returned still names quantity 8, not 1.
    const SmartPointer<Unit> nominal = element.getNominalUnit(8);
    ASSERT_TRUE(nominal);
    EXPECT_EQ(nominal->getQuantityId(), 8);
    EXPECT_EQ(nominal->getUnitId(), 13);
    EXPECT_EQ(nominal->getPrecision(), 4);
    EXPECT_EQ(element.getDeviationUnit(8)->getPrecision(), 6);
    EXPECT_EQ(element.getDeviationUnit(1)->getPrecision(), 6);
    // Quantity 2 leads to no entry at all, and the result is an empty pointer, not a default unit.
    EXPECT_FALSE(element.getNominalUnit(2));
    EXPECT_FALSE(element.getDisplaySettings(8));
}

TEST(DimensionSettingsTest, KindsAboveZeroAreDeviations)
{
    DimensionDisplayCtm settings;
    settings.initialize(1, false);
    // Any kind other than 0 is meant to reach the deviation dimension, so 5 and 1 must give the
    // same object.
    EXPECT_EQ(settings.getDimension(5), settings.getDimension(1));
    EXPECT_NE(settings.getDimension(0), settings.getDimension(1));
}

TEST(DimensionSettingsTest, WithoutUnitElementTheUnitIdIsZero)
{
    DimensionCtm dimension;
    // Unit 13 is passed but not stored, because the second argument asks for no unit entry. The
    // definition then reports unit 0, while precision 3 is kept.
    dimension.initialize(1, false, 13, 3);
    EXPECT_FALSE(dimension.Array::contains(DimensionCtm::unitKey));
    EXPECT_EQ(dimension.getUnitDefinition()->getUnitId(), 0);
    EXPECT_EQ(dimension.getUnitDefinition()->getPrecision(), 3);
}

TEST(DimensionSettingsTest, ParametersOfaDimension)
{
    struct Case {
        std::uint16_t quantity;
        bool withUnit;
        std::vector<std::u16string> identifiers;
    };
    // Searches for the first quantity with fewer than two units instead of naming one, so the case
    // still holds when the unit tables change.
    std::uint16_t singleUnit = 0;
    while (getUnitTable(singleUnit).size() >= 2)
        ++singleUnit;
    const Case cases[] = {
        {1, true, {u"Unit", u"Precision"}},
        {1, false, {u"Precision"}},
        // A quantity with a single unit offers nothing to choose.
        {singleUnit, true, {u"Precision"}},
    };
    for (const Case& c : cases) {
        // c refers into the array, so the pointer difference is the index of the case.
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        DimensionCtm dimension;
        dimension.initialize(c.quantity, c.withUnit, 0, 2);
        ParameterSet set;
        dimension.createParameterSet(ParameterCreationOptions(true, true), set, Iid::null());
        std::vector<std::u16string> identifiers;
        for (std::uint32_t index = 0; index < set.getParameterCount(); ++index)
            identifiers.push_back(set.getParameter(index)->getIdentifier());
        EXPECT_EQ(identifiers, c.identifiers) << c.quantity;
        // The cast gives null for a parameter of another type, and the assertion stops before it
        // is used.
        const auto* precision = dynamic_cast<UIntParameter*>(set.getParameter(u"Precision").get());
        ASSERT_NE(precision, nullptr);
        EXPECT_EQ(precision->getMaximum(), 14u);
    }
}

TEST(DimensionSettingsTest, ElementParametersFollowTheQuantities)
{
    // The parameters hold counted references to the element, so it must live on the heap.
    const SmartPointer<DimensionSettingsElement> element = makeSmartPointer<DimensionSettingsElement>();
    element->initialize();
    ParameterSet set;
    element->createParameterSet(ParameterCreationOptions(true, true), set, Iid::null());
    ASSERT_EQ(set.getParameterCount(), 3u);
    EXPECT_EQ(set.getParameter(0)->getIdentifier(), u"Angle");
    EXPECT_EQ(set.getParameter(1)->getIdentifier(), u"Length");
    EXPECT_EQ(set.getParameter(2)->getIdentifier(), u"Multiplier");

    const SmartPointer<Parameter> whole =
        element->createParameter(u"all", u"All", ParameterCreationOptions(true, true), u"", u"", u"", 1);
    EXPECT_EQ(whole->getTransferableDataBehavior(), 4);
}

TEST(DimensionSettingsTest, SummaryNamesUnitAndPrecision)
{
    DimensionCtm dimension;
    dimension.initialize(1, true, 13, 3);
    const SmartPointer<SummaryFormat> summary = dimension.getSummary();
    // The unit is written into the text itself, while %1 and %2 stand for arguments 0 and 1: the
    // list separator and the precision.
    EXPECT_EQ(summary->getFormatText(), markDeveloperText(u"Unit: mm%1 precision: %2"));
    ASSERT_EQ(summary->getArgumentCount(), 2u);
    EXPECT_EQ(summary->getArgument(0).getUid(), SummaryFormatListSeparator::uid);
    EXPECT_EQ(static_cast<const SummaryFormatParameter&>(summary->getArgument(1)).getKey(), u"Precision");
}

TEST(DimensionSettingsTest, ListElementShowsACountOfZero)
{
    SmartPointer<DimensionSettingsElement> element = makeSmartPointer<DimensionSettingsElement>();
    element->initialize();
    const DisplayName name = element->getDisplayName();
    EXPECT_EQ(name.getTypeText(), u"Dimension Settings");
    EXPECT_EQ(name.getName(), markDeveloperText(u"No name available"));
    // An element of this class reports a count of 0, a plain one -1. The two must stay distinct,
    // since 0 is a count that can be shown.
    EXPECT_EQ(name.getReferenceCount(), 0);

    const SmartPointer<Element> plain = kvr::test::newElement();
    EXPECT_EQ(plain->getDisplayName().getReferenceCount(), -1);
    EXPECT_EQ(plain->getName(), u"No name available");
}

TEST(DimensionSettingsTest, CollectionAddsInitializedDefaults)
{
    const SmartPointer<Collection> inner = kvr::test::makeReadyCollection(true);
    Array stored;
    // The inner collection is handed over inside an array under collectionKey, and fromArray()
    // must take it up before a default can be added.
    stored.addArray(CollectionFacade::collectionKey, inner, Iid::silent());
    DimensionSettingsCollection collection;
    collection.fromArray(stored, false);
    collection.addNewDefault(Iid::null());
    ASSERT_EQ(collection.getCount(), 1u);
    const SmartPointer<Element> element = collection.getDefaultElement();
    EXPECT_EQ(element->getUid(), DimensionSettingsElement::uid);
    // The type text and the name given to the new default are joined by the format: "Dimension
    // Settings" and "Item 1".
    EXPECT_EQ(DisplayNameFormat::typeAndName().format(element->getDisplayName()),
              markDeveloperText(u"Dimension Settings Item 1"));

    const auto copy = kvr::base::smartPointerDowncast<DimensionSettingsCollection>(collection.duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getElement(0)->getUid(), DimensionSettingsElement::uid);
    // The duplicate must own a separate element, so that editing one collection leaves the other
    // as it was.
    EXPECT_NE(copy->getElement(0), element);
}

} // namespace
