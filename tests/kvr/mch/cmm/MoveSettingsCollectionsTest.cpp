// The named move settings of the CMM: elements made by their collections carry the
// built-in defaults of the run-time settings, describe themselves for an editor, and
// the collections are never copied as a whole.

#include "kvr/mch/cmm/FocusSettings.h"
#include "kvr/mch/cmm/LinkSettings.h"
#include "kvr/mch/cmm/MoveSettings.h"
#include "kvr/mch/cmm/TouchSettingsElement.h"
#include "kvr/mch/cmm/VideoSettings.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/dev/LinkMoveSettings.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/geom/TargetStyles.h"
#include "kvr/math/GeometrySettings.h"

#include "support/ParameterRows.h"
#include "support/Raises.h"
#include "support/Originators.h"
#include "support/TextSupport.h"
#include "support/ArrayTestSupport.h"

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

using kvr::test::silent;

using kvr::test::utf8;

// The value at `path` ("key" or "nested key/key") of an element.
const ValueType& valueAt(const Array& element, const std::string& path)
{
    // The path is split at its first slash and the rest is handed to the next call:
    // "Distribution/Sphere/Number" looks up "Distribution", then "Sphere", then "Number". Without
    // a slash find() gives npos, and substr(0, npos) is the whole path, which makes it the last
    // key.
    const std::size_t slash = path.find('/');
    // The key is a named variable because the string_view passed on below only points to its
    // characters.
    const std::u16string key = kvr::StringConverter::fromUtf8(path.substr(0, slash));
    // The result is a reference to a value held by the element, so the caller has to keep the
    // element alive while using it.
    if (slash == std::string::npos)
        return *element.getValue(std::u16string_view(key));
    return valueAt(*element.getArray(std::u16string_view(key)), path.substr(slash + 1));
}

using kvr::test::keysOf;

// What is expected of one collection and of the elements it makes. `make` is a function rather
// than a finished collection, so that each use starts with a fresh one.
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
    // Built once, at the first call, and then handed out by reference. The lambdas convert to the
    // common base pointer so that four different classes fit one table. The keys stand in the
    // order in which the element holds them, since they are compared as a list.
    static const std::vector<CollectionCase> cases{
        {"Link", [] { return SmartPointer<CollectionFacade>(makeSmartPointer<LinkSettingsCollection>()); }, 0x80012,
         0x8000a, "LinkMoveSettingsElement", "Link Move Settings", {"tolerance", "Movement settings"}},
        {"Focus", [] { return SmartPointer<CollectionFacade>(makeSmartPointer<FocusSettingsCollection>()); }, 0x80010,
         0x80007, "FocusMoveSettingsElm", "Focus Settings", {"Range", "Style", "Movement settings"}},
        {"Video", [] { return SmartPointer<CollectionFacade>(makeSmartPointer<VideoSettingsCollection>()); }, 0x8000e,
         0x8000c, "VideoMoveSettingsElm", "Video Settings",
         {"Approach distance", "Use preferred direction", "Preferred direction", "Style", "Movement settings"}},
        {"Touch", [] { return SmartPointer<CollectionFacade>(makeSmartPointer<TouchSettingsCollection>()); }, 0x8000f,
         0x80009, "TouchSettingsElement", "Touch Settings",
         {"SafetyDistance", "MaterialDistance", "PreTouch", "Number", "TouchMovement", "BackOffMovement",
          "ClearanceMovement", "Distribution"}},
    };
    return cases;
}

// Finds the collection by its short name in the table and lets it make one element. The collection
// is only a temporary and is released on return, so the element has to stand on its own. An
// unknown name records a failure and gives an empty pointer, which callers must test before using
// it.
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
        // An element made by its collection counts as modified from the start, although nobody has
        // edited it yet.
        EXPECT_TRUE(element->isModified());
        EXPECT_EQ(keysOf(*element), c.keys);

        // A single element can be copied and keeps its class and keys; it is only the collection
        // below that refuses.
        const SmartPointer<Array> copy = element->cloneWithReferences(false, false);
        EXPECT_EQ(copy->getUid(), c.elementUid);
        EXPECT_EQ(keysOf(*copy), c.keys);

        // The two ways of copying a collection refuse differently: duplicate() returns an empty
        // pointer, which callers have to check, while clone() raises an error.
        EXPECT_FALSE(collection->duplicate());
        EXPECT_TRUE(raises([&] { collection->clone(); }, kvr::base::cat::MSG_CloneNotImplemented));
    }
}

TEST(MoveSettingsCollections, NewElementsCarryTheRunTimeDefaults)
{
    // Default-constructed run-time settings. Their values are the reference that the elements'
    // defaults have to agree with.
    const kvr::dev::LinkMoveSettings link;
    const FocusMoveSettings focus;
    const VideoMoveSettings video;
    const TouchSettings touch;
    // The literal `value` is compared with both sides separately, the element and the run-time
    // settings, so a failure shows which of the two has moved; comparing them only with each other
    // would miss a change made to both.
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
        {"Focus", "Range", 1.0, focus.getRange(), QuantityPositiveLength},
        {"Focus", "Movement settings/Velocity", 1.0, focus.getMovementParameters().getVelocity(), QuantityVelocity},
        {"Focus", "Movement settings/Acceleration", 200.0, focus.getMovementParameters().getAcceleration(),
         QuantityAcceleration},
        {"Focus", "Movement settings/Deceleration", 200.0, focus.getMovementParameters().getDeceleration(),
         QuantityAcceleration},
        {"Video", "Approach distance", 0.1, video.getSpatium(), QuantityPositiveLength},
        {"Video", "Use preferred direction", 0.0, video.isDirectional() ? 1.0 : 0.0, 0},
        {"Video", "Preferred direction/x", 1.0, video.getDirection().x, 0},
        {"Video", "Preferred direction/y", 0.0, video.getDirection().y, 0},
        {"Video", "Preferred direction/z", 0.0, video.getDirection().z, 0},
        {"Video", "Movement settings/Velocity", 20.0, video.getMovementParameters().getVelocity(), QuantityVelocity},
        {"Video", "Movement settings/Acceleration", 50.0, video.getMovementParameters().getAcceleration(),
         QuantityAcceleration},
        {"Video", "Movement settings/Deceleration", 50.0, video.getMovementParameters().getDeceleration(),
         QuantityAcceleration},
        {"Touch", "SafetyDistance", 2.5, touch.getSafetyDistance(), QuantityPositiveLength},
        {"Touch", "MaterialDistance", 2.5, touch.getMaterialDistance(), QuantityPositiveLength},
        {"Touch", "PreTouch", 0.0, touch.isPreTouch() ? 1.0 : 0.0, 0},
        {"Touch", "Number", 1.0, static_cast<double>(touch.getRepetitions()), 0},
        {"Touch", "TouchMovement/Velocity", 5.0, touch.getTouchMovement().getVelocity(), QuantityVelocity},
        {"Touch", "TouchMovement/Acceleration", 100.0, touch.getTouchMovement().getAcceleration(),
         QuantityAcceleration},
        {"Touch", "TouchMovement/Deceleration", 100.0, touch.getTouchMovement().getDeceleration(),
         QuantityAcceleration},
        {"Touch", "BackOffMovement/Velocity", 35.0, touch.getBackOffMovement().getVelocity(), QuantityVelocity},
        {"Touch", "BackOffMovement/Acceleration", 100.0, touch.getBackOffMovement().getAcceleration(),
         QuantityAcceleration},
        {"Touch", "BackOffMovement/Deceleration", 100.0, touch.getBackOffMovement().getDeceleration(),
         QuantityAcceleration},
        {"Touch", "ClearanceMovement/Selection", 0.0, 0.0, 0},
        {"Touch", "ClearanceMovement/Distance", 5.0, 5.0, QuantityPositiveLength},
        {"Touch", "Distribution/Sphere/Number", 4.0, 4.0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.collection) + " " + row.path);
        // The pointer is held in a variable for the whole pass, because `value` below refers into
        // the element.
        const SmartPointer<Element> element = newElement(row.collection);
        ASSERT_TRUE(element);
        const ValueType& value = valueAt(*element, row.path);
        // Exact equality is intended: the defaults are stored and read back without arithmetic, so
        // even 0.1 has to return as the same double.
        EXPECT_EQ(value.toDouble(true), row.value);
        EXPECT_EQ(row.runTimeValue, row.value);
        EXPECT_EQ(value.getQuantityId(), row.quantity);
    }
}

TEST(LinkMoveSettingsElement, ParametersAndMovement)
{
    // Made directly and not by its collection, so the element is empty until setDefaults() adds
    // its members.
    auto element = makeSmartPointer<LinkMoveSettingsElement>();
    element->setDefaults();
    EXPECT_EQ(element->getMovementParameters()->getVelocity(), 100.0);
    // setDefaults() adds members and does not overwrite existing ones. It can therefore run only
    // once on an element; the second call fails because the key is already there.
    EXPECT_TRUE(raises([&] { element->setDefaults(); }, kvr::base::cat::MSG_UnableToAdd,
                       &kvr::base::cat::MSG_ElementAlreadyExists));

    ParameterSet set;
    // Both parameters take over the two flags of the options, true and false. The tolerance also
    // carries its default 5.0 and the bounds 0 and 250, while the nested movement settings have no
    // range of their own.
    element->createParameterSet(ParameterCreationOptions(true, false), set, silent);
    EXPECT_EQ(parameterRows(set),
              (std::vector<ParameterRow>{
                  {"tolerance", "Blending Tolerance", true, false, QuantityPositiveLength, 5.0, 0.0, 250.0},
                  {"Movement settings", "Movement Parameters", true, false, 0, 0, 0, 0},
              }));

    // Stored data decides what the nested element holds.
    auto stored = makeSmartPointer<LinkMoveSettingsElement>();
    ParameterSet none;
    // Without setDefaults() or stored data there is no member to build a parameter from, and the
    // call raises an error instead of filling in defaults.
    EXPECT_TRUE(raises([&] { stored->createParameterSet(ParameterCreationOptions(true, true), none, silent); },
                       kvr::base::cat::MSG_ItemNotFound));
    // The key is right but the class is a plain Structured. getMovementParameters() checks the
    // class of what it finds and raises an error, so a caller never receives an object of the
    // wrong type.
    stored->addArray(u"Movement settings", makeSmartPointer<Structured>(), silent);
    EXPECT_TRUE(testsupport::raises([&] { stored->getMovementParameters(); }, kvr::base::cat::MSG_IncompatibleTypes));
}

TEST(MoveSettingsCollections, StylesAreCopiesOfTheRunTimeOnes)
{
    const FocusMoveSettings focus;
    const SmartPointer<Element> focusElement = FocusSettingsCollection().createElement();
    const SmartPointer<Array> focusStyle = focusElement->getArray(u"Style");
    EXPECT_EQ(focusStyle->getUid(), kvr::geom::trg::FocusStyle::uid);
    // The element must not refer to the style inside the run-time settings: an edit of the named
    // element would otherwise change those settings too. The comparison after it shows that the
    // separate object has equal content.
    EXPECT_NE(focusStyle.get(), static_cast<Array*>(&focus.getStyle()));
    EXPECT_EQ(focusStyle->compare(focus.getStyle(), false, true, ArrayCompareMode::ByPositionAndIdentifier), 0);

    const VideoMoveSettings video;
    const SmartPointer<Element> videoElement = VideoSettingsCollection().createElement();
    const SmartPointer<Array> nominalStyle = videoElement->getArray(u"Style");
    // Video elements hold a NominalStyle where focus elements hold a FocusStyle, both under the
    // key "Style"; the key alone does not tell the class.
    EXPECT_EQ(nominalStyle->getUid(), kvr::geom::trg::NominalStyle::uid);
    EXPECT_EQ(nominalStyle->compare(video.getStyle(), false, true, ArrayCompareMode::ByPositionAndIdentifier), 0);
    EXPECT_EQ(videoElement->getArray(u"Preferred direction")->getUid(), kvr::math::Direction3DCtm::uid);
}

TEST(MoveSettingsCollections, ParameterRanges)
{
    const ParameterCreationOptions options(true, true);
    ParameterSet video;
    VideoSettingsCollection().createElement()->createParameterSet(options, video, silent);
    const std::vector<ParameterRow> videoRows = parameterRows(video);
    // An ASSERT, because the next check reads the first row.
    ASSERT_EQ(videoRows.size(), 5u);
    // The default 0.1 is also the lower bound, so the approach distance can be raised from its
    // default but not lowered.
    EXPECT_EQ(videoRows[0],
              (ParameterRow{"Approach distance", "Approach Distance", true, true, QuantityPositiveLength, 0.1, 0.1, 100.0}));
    std::vector<std::string> names;
    // Key, name and description are joined with "|", so one comparison covers all three texts of
    // every parameter and their order. The last entry ends in "|" because the movement settings
    // have no description.
    for (std::uint32_t index = 0; index < video.getParameterCount(); ++index)
        names.push_back(utf8(video.getParameter(index)->getIdentifier()) + "|" +
                        utf8(video.getParameter(index)->getName()) + "|" +
                        utf8(video.getParameter(index)->getDescription()));
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Approach distance|Approach Distance|The approach distance.",
                         "Use preferred direction|Use Preferred Direction|Specifies whether the preferred direction is used.",
                         "Preferred direction|Preferred Direction|The preferred direction.", "Style|Style|The style.",
                         "Movement settings|Movement Parameters|"}));

    ParameterSet focus;
    FocusSettingsCollection().createElement()->createParameterSet(options, focus, silent);
    // The parameters appear as range, movement settings, style, while the element stores the style
    // before the movement settings. Anything that pairs the two has to go by key and not by index.
    EXPECT_EQ(parameterRows(focus),
              (std::vector<ParameterRow>{
                  {"Range", "Range", true, true, QuantityPositiveLength, 1.0, 0.25, 25.0},
                  {"Movement settings", "Movement Parameters", true, true, 0, 0, 0, 0},
                  {"Style", "Style", true, true, 0, 0, 0, 0},
              }));
    EXPECT_EQ(utf8(focus.getParameter(0)->getDescription()), "Whole distance, i.e. before and after the target point.");
    // The bounds are available only on the number parameter. The pointer cast gives null for
    // another class, which the ASSERT catches before the bounds are read.
    const auto* range = dynamic_cast<const DoubleParameter*>(focus.getParameter(0).get());
    ASSERT_NE(range, nullptr);
    // One value on each side of the range 0.25 to 25: 0.2 falls below the minimum and 30.0 above
    // the maximum.
    for (double outside : {0.2, 30.0})
        EXPECT_TRUE(outside < range->getMinimum() || outside > range->getMaximum()) << outside;

    // Nested records of another class make the stored data unreadable.
    auto odd = makeSmartPointer<FocusMoveSettingsElm>();
    // The defaults come first so that every key is present; the error expected below can then come
    // only from the class of the style.
    odd->setDefaults();
    // The replaced style is of the class that video elements use. It sits under a valid key, yet a
    // focus element does not accept it, and building the parameters fails instead of leaving the
    // style out.
    odd->setArray(u"Style", makeSmartPointer<kvr::geom::trg::NominalStyle>(), silent);
    ParameterSet none;
    EXPECT_TRUE(testsupport::raises([&] { odd->createParameterSet(options, none, silent); },
                                    kvr::base::cat::MSG_IncompatibleTypes));
}

} // namespace
