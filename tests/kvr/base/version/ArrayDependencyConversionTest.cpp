/*
 * Runs version transitions over arrays held in a dependency list and checks what the steps did and
 * which failures come out. The first test fills a list by hand and calls convert with a handler
 * whose listener may refuse. The tests in ops describe a document, put their lambdas into the step
 * variables and then call produce, which runs those steps, so the assignments have to come first.
 * Many lambdas capture test locals by reference and can only be run while their test is active.
 */
#include "kvr/base/version/ArrayDependencyList.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/version/ConversionHandler.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/base/version/VersionTransitionController.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

#include "support/DependencyDocument.h"
#include "support/Raises.h"

#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"
#include "support/ClosedRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::Vrm;
using testsupport::raisedMessageId;
using TransitionKind = VersionTransitionKind;

// Ties the table to the test array: both name this uid, and with differing values no transition
// would match the array.
constexpr std::int32_t T = 0x7C0001;
// Written by addMark during a conversion and read by the test afterwards; it has to be reset
// before each case.
bool controllerSeen = false;

// The element left behind proves that the step ran. The controller is noted here because it can
// only be observed during the conversion; once convert has ended the list no longer has one.
void addMark(VersionTransitionContext& context)
{
    controllerSeen = static_cast<bool>(context.getConverter()->getController());
    context.getArray()->addBool(u"converted", true, kvr::Iid::silent());
}

std::vector<VersionTransition> table = {{TransitionKind::Birth, T, {1, 5, 0, 30}, 1},
                                        {TransitionKind::Transition, T, {1, 6, 0, 5}, 1, addMark}};

// The local static is built on the first call, when table is already initialised, and lives until
// the program ends, so lists and handlers can hold its address.
const VersionTransitionRegistry& registry()
{
    static const kvr::test::ClosedRegistry instance(table);
    return instance.get();
}

// Turns down every event it receives by clearing the flag in the event itself.
struct Refuser {
    bool onEvent(ConversionEvent& event)
    {
        event.accepted = false;
        return true;
    }
};

TEST(ArrayDependencyConversion, TheHandlersDecisionGovernsTheConversion)
{
    struct Case {
        Vrm d;
        bool refuse;
        // Zero means that nothing was raised.
        int expectedMessage;
        bool converted;
    };
    const std::vector<Case> cases = {
        {{1, 5, 0, 20}, false, 0, true},
        {{1, 6, 0, 5}, false, 0, false},
        {{1, 7, 0, 0}, false, cat::MSG_IncompatibleDataVersion.id, false},
        {{1, 5, 0, 20}, true, cat::MSG_ConversionAborted.id, true},
    };
    for (const Case& c : cases) {
        // The index is the distance from the first element, which works only while c is a
        // reference into the vector and not a copy.
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        SmartPointer<ArrayDependencyList> list(new ArrayDependencyList());
        // The list and the handler are given the same registry, so both see the same transitions.
        list->setTransitionRegistry(&registry());
        SmartPointer<Array> array(new Array());
        list->addArray(1, ArrayDependencyItemType::Customizable, array, T, 0);
        list->getOrCreateDynamicItem(1);
        SmartPointer<ConversionHandler> handler(new ConversionHandler());
        handler->setRegistry(&registry());
        handler->setNoticeSeverity(0);
        // Declared after the handler and therefore destroyed before it; the listener must be
        // removed at the end of the pass, or the handler would keep a dangling pointer.
        Refuser refuser;
        if (c.refuse)
            handler->addListener(&refuser, &Refuser::onEvent);
        SmartPointer<LogSequence> log(new LogHistory(10));
        // Without this, the true left by the first case would fail the second, in which no step
        // runs.
        controllerSeen = false;
        EXPECT_EQ(raisedMessageId([&] {
                      list->convert(c.d, {1, 6, 0, 10}, handler, log, {});
                  }),
                  c.expectedMessage)
            << c.d.toWString().size();
        EXPECT_EQ(array->contains(u"converted"), c.converted);
        EXPECT_EQ(controllerSeen, c.converted);
        // The controller is gone whether convert returned or raised.
        EXPECT_FALSE(list->getController());
        if (c.refuse)
            handler->removeListener(&refuser, &Refuser::onEvent);
    }
}

// --- the element operations of conversion functions ------------------------------------

namespace ops {

using namespace dependencytest;
using Kind = ArrayDependencyItemType;

// The step runs on the root (key 1) only.
Step onRoot(std::function<void(VersionTransitionContext&)> step)
{
    // The step is captured by value, since the parameter is gone when the returned function is
    // called. Items with other keys pass through unchanged.
    return [step](VersionTransitionContext& context) {
        if (context.getItemKey() == 1)
            step(context);
    };
}

// The class has to be on the array beforehand, because the context's add operations take only a
// path and an array.
SmartPointer<Array> arrayOfClass(kvr::Uid uid)
{
    SmartPointer<Array> array(new Array);
    array->setTypeUid(uid);
    return array;
}

// The element must exist and hold a Point: neither the pointer nor the cast is checked.
std::int32_t xOf(const Array& array, std::u16string_view id)
{
    return static_cast<const Point&>(*array.getStorable(id)).x;
}

// One conversion moves p out of list, renames list and changes p's own value, while a reference in
// the root points at p by its old path.
TEST(ArrayDependencyConverter, AMovedElementKeepsItsValueFlagsAndLinks)
{
    Document doc;
    doc.define(1, Kind::Customizable, Settings::uid);
    doc.define(2, Kind::Array, 0, 1);
    doc.define(3, Kind::Storable, Point::uid, 2).addInt(u"x", 6, silent);
    doc.nest(1, u"list", 2);
    doc.nest(2, u"p", 3, 0x10);
    doc.refer(1, u"ref", 1, u"list.p", TypeInfo::forClass(Point::uid, Array::valueType));
    doc.finish(1, oldVersion);
    settingsStep = onRoot([](VersionTransitionContext& context) {
        context.moveStorableElement(ItemPath(u"list.p"), ItemPath(u"moved"));
    });
    pointStep = [](VersionTransitionContext& context) {
        // Adding instead of setting reveals a repeated run: 6 becomes 106 once, but would become
        // 206 if the move made the step run twice.
        context.getArray()->setInt(u"x", context.getArray()->getInt(u"x") + 100, silent);
    };
    // Within one array a move renames and puts the element at the end.
    settingsLaterStep = onRoot([](VersionTransitionContext& context) {
        context.moveElement(ItemPath(u"list"), ItemPath(u"zlist"));
    });

    const SmartPointer<Array> root = doc.produce();

    // The first move appends moved, the second takes list away and appends it as zlist, which
    // leaves ref, moved, zlist.
    ASSERT_EQ(root->getSize(), 3u);
    EXPECT_EQ(root->getId(0), u"ref");
    EXPECT_EQ(root->getId(1), u"moved");
    EXPECT_EQ(root->getId(2), u"zlist");
    EXPECT_EQ(xOf(*root, u"moved"), 106);
    // Index 1 is moved, and 0x10 is the flag value its element had inside list.
    EXPECT_EQ(root->getFlags(1), 0x10);
    EXPECT_EQ(root->getArray(u"zlist")->getSize(), 0u);
    const Reference& reference = *static_cast<const ReferenceValue&>(*root->getValue(u"ref")).getReference();
    ASSERT_TRUE(reference.isLinked());
    ItemPath path;
    // The path is worked out from the linked item's present place, so it shows that the link
    // followed the move and not merely that some text was rewritten.
    reference.getLinkedItem()->determineInternalPath(path, nullptr);
    EXPECT_EQ(path.toWString(), u"moved");
}

// Key 2 is held by a alone and takes key 3 with it. Key 4 has two holders and survives the loss of
// one.
TEST(ArrayDependencyConverter, RemovingTheLastHolderDropsTheObjectAndWhatIsNestedInIt)
{
    Document doc;
    doc.define(1, Kind::Customizable, Settings::uid);
    doc.define(2, Kind::Customizable, Settings::uid, 1);
    doc.define(3, Kind::Storable, Point::uid, 2).addInt(u"x", 1, silent);
    doc.define(4, Kind::Storable, Point::uid, 1).addInt(u"x", 2, silent);
    doc.nest(1, u"a", 2);
    doc.nest(2, u"p", 3);
    doc.nest(1, u"shared1", 4);
    doc.nest(1, u"shared2", 4);
    doc.finish(1, oldVersion);
    std::vector<std::uint32_t> settingsSeen, pointsSeen;
    settingsStep = [&](VersionTransitionContext& context) {
        // Recorded before anything is removed, so the root itself appears in the list.
        settingsSeen.push_back(context.getItemKey());
        if (context.getItemKey() == 1) {
            context.removeElement(ItemPath(u"a"));
            context.removeElement(ItemPath(u"shared1"));
        }
    };
    pointStep = [&](VersionTransitionContext& context) { pointsSeen.push_back(context.getItemKey()); };

    const SmartPointer<Array> root = doc.produce();

    // Key 2 has the same class as the root but never reaches the step: the root's step comes first
    // and has dropped it by then. Key 3 is missing from the points for the same reason.
    EXPECT_EQ(settingsSeen, std::vector<std::uint32_t>({1}));
    EXPECT_EQ(pointsSeen, std::vector<std::uint32_t>({4}));
    EXPECT_FALSE(root->contains(u"a"));
    EXPECT_FALSE(root->contains(u"shared1"));
    EXPECT_EQ(xOf(*root, u"shared2"), 2);
}

TEST(ArrayDependencyConverter, ACopyHoldsTheSameFinalObject)
{
    Document doc;
    doc.define(1, Kind::Customizable, Settings::uid);
    doc.define(2, Kind::Storable, Point::uid, 1).addInt(u"x", 3, silent);
    doc.nest(1, u"p", 2);
    doc.finish(1, oldVersion);
    settingsStep = onRoot([](VersionTransitionContext& context) {
        context.copyElement(ItemPath(u"p"), ItemPath(u"copy"));
    });

    const SmartPointer<Array> root = doc.produce();

    // Checked first, because two null pointers would also compare equal below.
    ASSERT_TRUE(root->getStorable(u"copy"));
    EXPECT_EQ(root->getStorable(u"copy"), root->getStorable(u"p"));
}

TEST(ArrayDependencyConverter, AddedObjectsTakeOnlyTheLaterTransitions)
{
    Document doc;
    doc.define(1, Kind::Customizable, Settings::uid);
    doc.finish(1, oldVersion);
    // Plain pointers are enough for comparing identity: the document and the local smart pointers
    // keep the arrays alive, so no address can be reused.
    std::vector<Array*> early, late;
    SmartPointer<Array> added = arrayOfClass(Settings::uid);
    SmartPointer<Array> plain = arrayOfClass(Settings::uid);
    SmartPointer<Array> point = arrayOfClass(Point::uid);
    point->addInt(u"x", 1, silent);
    // Three ways of adding: new joins the remaining conversion, plain is stored as it is, and the
    // point goes into an array that was itself just added.
    settingsStep = [&](VersionTransitionContext& context) {
        early.push_back(context.getArray().get());
        if (context.getItemKey() == 1) {
            context.addElement(ItemPath(u"new"), added);
            context.addCurrentElement(ItemPath(u"plain"), plain);
            // The path leads through new, so this has to follow the call that adds it.
            context.addStorableElement(ItemPath(u"new.point"), point);
        }
    };
    pointStep = [](VersionTransitionContext& context) {
        context.getArray()->setInt(u"x", context.getArray()->getInt(u"x") + 100, silent);
    };
    settingsLaterStep = [&](VersionTransitionContext& context) { late.push_back(context.getArray().get()); };

    const SmartPointer<Array> root = doc.produce();

    // The added arrays have the settings class too, yet the step that adds them is not run on
    // them.
    EXPECT_EQ(early, std::vector<Array*>({doc.arrays.at(1).get()}));
    // The later step reaches added but not plain, which was added as a current element.
    EXPECT_EQ(late, std::vector<Array*>({doc.arrays.at(1).get(), added.get()}));
    // The added settings object is made; the plain array stays one.
    const SmartPointer<Array> made = root->getArray(u"new");
    EXPECT_NE(dynamic_cast<Settings*>(made.get()), nullptr);
    // 1 + 100: the point's step is still applied to a point added during the settings step.
    EXPECT_EQ(xOf(*made, u"point"), 101);
    EXPECT_EQ(root->getArray(u"plain"), plain);
}

TEST(ArrayDependencyConverter, ReadsElementsAndChangesTheirClass)
{
    Document doc;
    doc.define(1, Kind::Customizable, Settings::uid);
    doc.define(2, Kind::Array, 0, 1);
    doc.nest(1, u"child", 2);
    doc.finish(1, oldVersion);
    std::vector<Array*> late;
    settingsStep = onRoot([&](VersionTransitionContext& context) {
        const SmartPointer<Array> child = context.getCurrentElement(ItemPath(u"child"));
        EXPECT_EQ(child, doc.arrays.at(2));
        EXPECT_EQ(context.getElement(ItemPath(u"child")), child);
        // The empty path is the converted array itself, also for the root no element holds.
        EXPECT_EQ(context.getElement(ItemPath()), context.getArray());
        // The child was read as a plain array. With the new class it is picked up by the later
        // settings step and finally made into a settings object.
        context.changeElementUid(Settings::uid, ItemPath(u"child"));
    });
    settingsLaterStep = [&](VersionTransitionContext& context) { late.push_back(context.getArray().get()); };

    const SmartPointer<Array> root = doc.produce();

    // The same array that was read as key 2 is the one converted, not a replacement.
    EXPECT_EQ(late, std::vector<Array*>({doc.arrays.at(1).get(), doc.arrays.at(2).get()}));
    EXPECT_NE(dynamic_cast<Settings*>(root->getArray(u"child").get()), nullptr);
}

// Each step fails inside produce, which wraps the failure; the specific message is therefore
// looked for in the cause.
TEST(ArrayDependencyConverter, OperationsThatFindNothingFail)
{
    struct Case {
        const char* name;
        std::function<void(VersionTransitionContext&)> step;
        int cause;
    };
    const std::vector<Case> cases = {
        {"a path that leads nowhere",
         [](VersionTransitionContext& context) { context.getElement(ItemPath(u"none.x")); }, cat::MSG_PathNotFound.id},
        {"an array nested without the list",
         [](VersionTransitionContext& context) {
             // Added straight to the array, so the dependency list has no item for it and the
             // context cannot remove it.
             context.getArray()->addArray(u"direct", SmartPointer<Array>(new Array), silent);
             context.removeCurrentElement(ItemPath(u"direct"));
         },
         cat::MSG_ArrayHasNoDependencyItem.id},
        {"a name that is taken",
         [](VersionTransitionContext& context) {
             context.getArray()->addInt(u"taken", 1, silent);
             // Added through the context, so that other does have an item and the move can fail
             // only because of the taken name.
             context.addCurrentElement(ItemPath(u"other"), SmartPointer<Array>(new Array));
             context.moveCurrentElement(ItemPath(u"other"), ItemPath(u"taken"));
         },
         cat::MSG_ElementAlreadyExists.id},
    };
    for (const Case& c : cases) {
        Document doc;
        doc.define(1, Kind::Customizable, Settings::uid);
        doc.finish(1, oldVersion);
        settingsStep = c.step;
        const auto failure = testsupport::raisedBy([&] { doc.produce(); });
        // Has to stop the test on failure, as the next lines dereference the result.
        ASSERT_TRUE(failure) << c.name;
        ASSERT_NE(failure->getCause(), nullptr) << c.name;
        EXPECT_EQ(failure->getCause()->getMessageEntry()->id, c.cause) << c.name;
    }

    // A context that belongs to no conversion fails directly, with nothing wrapped around the
    // exception.
    VersionTransitionContext empty;
    EXPECT_THROW(empty.getElement(ItemPath(u"x")), kvr::FatalException);
}

} // namespace ops

} // namespace
