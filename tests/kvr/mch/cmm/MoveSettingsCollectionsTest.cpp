// The named move settings of the CMM: elements made by their collections carry the
// built-in defaults of the run-time settings, describe themselves for an editor, and
// the collections are never copied as a whole.

#include "kvr/mch/cmm/LinkSettings.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/value/ValueType.h"
#include "kvr/dev/LinkMoveSettings.h"
#include "kvr/dev/MovementParametersCtm.h"

#include "support/FatalErrors.h"
#include "support/ParameterRows.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using namespace kvr::mch::cmm;
using kvr::test::ParameterRow;
using kvr::test::parameterRows;
using testsupport::raises;

const kvr::Iid silent = kvr::Iid::silent();

std::string utf8(const std::u16string& text) { return kvr::StringConverter::toUtf8(text); }

// The value at `path` ("key" or "nested key/key") of an element.
const ValueType& valueAt(const Array& element, const std::string& path)
{
    const std::size_t slash = path.find('/');
    const std::u16string key = kvr::StringConverter::fromUtf8(path.substr(0, slash));
    if (slash == std::string::npos)
        return *element.getValue(std::u16string_view(key));
    return valueAt(*element.getArray(std::u16string_view(key)), path.substr(slash + 1));
}

std::vector<std::string> keysOf(const Array& array)
{
    std::vector<std::string> keys;
    for (std::uint32_t index = 0; index < array.getSize(); ++index)
        keys.push_back(utf8(array.getId(index)));
    return keys;
}

struct CollectionCase {
    const char* name;
    std::function<SmartPointer<CollectionFacade>()> make;
    kvr::Uid collectionUid;
    kvr::Uid elementUid;
    const char* elementTypeName;
    const char* displayName;
    std::vector<std::string> keys;
};

const std::vector<CollectionCase>& collectionCases()
{
    static const std::vector<CollectionCase> cases{
        {"Link", [] { return SmartPointer<CollectionFacade>(makeSmartPointer<LinkSettingsCollection>()); }, 0x80012,
         0x8000a, "LinkMoveSettingsElement", "Link Move Settings", {"tolerance", "Movement settings"}},
    };
    return cases;
}

SmartPointer<Element> newElement(const char* collectionName)
{
    for (const CollectionCase& c : collectionCases())
        if (std::string(c.name) == collectionName)
            return c.make()->createElement();
    ADD_FAILURE() << "no collection " << collectionName;
    return {};
}

TEST(MoveSettingsCollections, IdentityKeysAndNoCopies)
{
    for (const CollectionCase& c : collectionCases()) {
        SCOPED_TRACE(c.name);
        const SmartPointer<CollectionFacade> collection = c.make();
        EXPECT_EQ(collection->getUid(), c.collectionUid);
        EXPECT_TRUE(collection->isOfType(CollectionFacade::uid));
        EXPECT_EQ(collection->getElementUid(), c.elementUid);
        EXPECT_EQ(utf8(collection->getElementTypeText()), c.displayName);
        EXPECT_FALSE(collection->canBeEmpty());
        EXPECT_TRUE(collection->supportsDefault());

        const SmartPointer<Element> element = collection->createElement();
        ASSERT_TRUE(element);
        EXPECT_EQ(element->getUid(), c.elementUid);
        EXPECT_EQ(utf8(element->getTypeName()), c.elementTypeName);
        EXPECT_EQ(utf8(element->getDisplayTypeText()), c.displayName);
        EXPECT_TRUE(element->isModified());
        EXPECT_EQ(keysOf(*element), c.keys);

        const SmartPointer<Array> copy = element->cloneWithReferences(false, false);
        EXPECT_EQ(copy->getUid(), c.elementUid);
        EXPECT_EQ(keysOf(*copy), c.keys);

        EXPECT_FALSE(collection->duplicate());
        EXPECT_TRUE(raises([&] { collection->clone(); }, cat::MSG_CloneNotImplemented));
    }
}

TEST(MoveSettingsCollections, NewElementsCarryTheRunTimeDefaults)
{
    const kvr::dev::LinkMoveSettings link;
    struct Row {
        const char* collection;
        std::string path;
        // The built-in default, and where the run-time settings keep it.
        double value;
        double runTimeValue;
        std::uint16_t quantity;
    };
    const std::vector<Row> rows{
        {"Link", "tolerance", 5.0, link.getBlendingTolerance(), QuantityPositiveLength},
        {"Link", "Movement settings/Velocity", 100.0, link.getMovementParameters().getVelocity(), QuantityVelocity},
        {"Link", "Movement settings/Acceleration", 150.0, link.getMovementParameters().getAcceleration(),
         QuantityAcceleration},
        {"Link", "Movement settings/Deceleration", 150.0, link.getMovementParameters().getDeceleration(),
         QuantityAcceleration},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.collection) + " " + row.path);
        const SmartPointer<Element> element = newElement(row.collection);
        ASSERT_TRUE(element);
        const ValueType& value = valueAt(*element, row.path);
        EXPECT_EQ(value.toDouble(true), row.value);
        EXPECT_EQ(row.runTimeValue, row.value);
        EXPECT_EQ(value.getQuantityId(), row.quantity);
    }
}

TEST(LinkMoveSettingsElement, ParametersAndMovement)
{
    auto element = makeSmartPointer<LinkMoveSettingsElement>();
    element->setDefaults();
    EXPECT_EQ(element->getMovementParameters()->getVelocity(), 100.0);
    EXPECT_TRUE(raises([&] { element->setDefaults(); }, cat::MSG_UnableToAdd, &cat::MSG_ElementAlreadyExists));

    ParameterSet set;
    element->createParameterSet(ParameterCreationOptions(true, false), set, silent);
    EXPECT_EQ(parameterRows(set),
              (std::vector<ParameterRow>{
                  {"tolerance", "Blending Tolerance", true, false, QuantityPositiveLength, 5.0, 0.0, 250.0},
                  {"Movement settings", "Movement Parameters", true, false, 0, 0, 0, 0},
              }));

    // Stored data decides what the nested element holds.
    auto stored = makeSmartPointer<LinkMoveSettingsElement>();
    ParameterSet none;
    EXPECT_TRUE(raises([&] { stored->createParameterSet(ParameterCreationOptions(true, true), none, silent); },
                       cat::MSG_ItemNotFound));
    stored->addArray(u"Movement settings", makeSmartPointer<Structured>(), silent);
    EXPECT_TRUE(kvr::test::raisesFatalDowncast([&] { stored->getMovementParameters(); },
                                                         u"SmartPointer downcast fails."));
}

} // namespace
