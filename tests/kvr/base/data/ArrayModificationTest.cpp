/*
 * Pins down what modifying calls on an Array do: the resulting state, the hooks called, the
 * changes sent to listeners and the errors raised. HookedArray logs the hook calls and can make a
 * hook fail, while an ArrayChangeRecorder listens to what is sent; where a test needs a setup, it
 * is kept out of the recorded changes. A before hook runs ahead of the change and can stop it, the
 * after hook follows once the element is in place, and listeners hear of a completed call unless
 * its originator is silent. Later tests cover units, update() by identifier and the value class
 * chosen by add().
 */
#include "kvr/base/data/Array.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/Messages.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/base/data/WString.h"

#include "support/ArrayChangeRecorder.h"
#include "support/LogRecorder.h"
#include "support/ArrayTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::test::ArrayChangeRecorder;
using kvr::test::caller;
using kvr::test::nobody;
using kvr::test::silent;
using kvr::test::unitWithFactor;
using testsupport::raisedBy;
using testsupport::raises;
using Subject = ArrayChangeSubject;


// Array takes this message as a refusal: the call ends quietly, with -1 from the add methods,
// instead of raising. An exception with another message counts as a failure, as the cases further
// down show.
[[noreturn]] void veto()
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_VetoArrayChange), KVR_SITE(cat::FNC_setValue, cat::CLS_Array));
}

// Records its hooks; a test may make one of them act (veto, throw, modify).
class HookedArray : public Array {
public:
    std::vector<std::string> calls;
    // An empty action leaves the hook as a pure recorder. Actions can be set at any time, so a
    // test first fills the array and then arms the hook.
    std::function<void()> beforeAddAction;
    std::function<void()> beforeInsertAction;
    std::function<void()> beforeSetAction;

    void beforeAdd(std::uint32_t index, const ValueType&, const std::u16string* id, const kvr::Iid&) override
    {
        // Recorded before the action runs, so a hook that throws still leaves its entry. Only the
        // presence of an identifier is noted here, whereas beforeSet writes out the identifier
        // itself.
        calls.push_back("beforeAdd " + std::to_string(index) + (id ? " id" : ""));
        if (beforeAddAction)
            beforeAddAction();
    }
    void afterAdd(std::uint32_t index, const kvr::Iid&) override { calls.push_back("afterAdd " + std::to_string(index)); }
    void beforeInsert(std::uint32_t index, const ValueType&, const std::u16string* id, const kvr::Iid&) override
    {
        calls.push_back("beforeInsert " + std::to_string(index) + (id ? " id" : ""));
        if (beforeInsertAction)
            beforeInsertAction();
    }
    void afterInsert(std::uint32_t index, const kvr::Iid&) override
    {
        calls.push_back("afterInsert " + std::to_string(index));
    }
    void beforeSet(std::uint32_t index, const ValueType&, const std::u16string* id, const kvr::Iid&) override
    {
        // The identifier is the one passed to the setter: setValue with position 0 and no
        // identifier is recorded as "beforeSet 0", setInt(u"a", 6) as "beforeSet 0 a".
        calls.push_back("beforeSet " + std::to_string(index) + (id ? " " + kvr::StringConverter::toUtf8(*id) : ""));
        if (beforeSetAction)
            beforeSetAction();
    }
    void afterSet(std::uint32_t index, const kvr::Iid&) override { calls.push_back("afterSet " + std::to_string(index)); }
};

TEST(ArrayModification, AVetoKeepsTheOldStateAndFreesTheNewValue)
{
    // The sanitizer's leak check sees a vetoed value that is not freed.
    SmartPointer<HookedArray> array(new HookedArray);
    ArrayChangeRecorder changes;
    changes.listen(*array);
    // Added before the hooks are armed, so that there is an element whose old state can be
    // checked; its own changes are then dropped from the recorder.
    array->addInt(u"a", 1, caller);
    changes.clear();
    array->beforeAddAction = veto;
    array->beforeInsertAction = veto;
    array->beforeSetAction = veto;

    // A vetoed add gives -1 in place of a position and does not raise, so a caller has to look at
    // the result.
    EXPECT_EQ(array->addInt(u"b", 2, caller), -1);
    EXPECT_EQ(array->addElement(std::make_unique<WString>(u"text"), caller), -1);
    array->insertValue(0, std::make_unique<Int>(3), u"c", caller);
    array->setValue(0, std::make_unique<Int>(4), caller);
    array->setValue(0, std::make_unique<Int>(5), u"d", caller);
    array->setInt(u"a", 6, caller);

    EXPECT_EQ(array->getSize(), 1u);
    EXPECT_EQ(array->getInt(u"a"), 1);
    EXPECT_FALSE(array->contains(u"b"));
    EXPECT_FALSE(array->contains(u"d"));
    EXPECT_EQ(changes.size(), 0u) << "a vetoed change is never reported";
    // The entry "afterAdd 0" belongs to the first, accepted add. The six vetoed calls each show a
    // before hook without its after hook.
    EXPECT_EQ(array->calls, (std::vector<std::string>{"beforeAdd 0 id", "afterAdd 0", "beforeAdd 1 id", "beforeAdd 1", "beforeInsert 0 id",
                                                      "beforeSet 0", "beforeSet 0 d", "beforeSet 0 a"}));
}

TEST(ArrayModification, HooksAndChangesComeInTheirOrder)
{
    SmartPointer<HookedArray> array(new HookedArray);
    ArrayChangeRecorder changes;
    changes.listen(*array);

    array->addInt(u"a", 1, caller);
    array->insertValue(0, std::make_unique<Int>(2), u"b", caller);
    // The insertion moved "a" from position 0 to 1, so this call replaces the value of "a" and
    // renames it to "c". That is why it sends two changes, Value and then Id.
    array->setValue(1, std::make_unique<Int>(3), u"c", caller);
    EXPECT_EQ(array->calls, (std::vector<std::string>{"beforeAdd 0 id", "afterAdd 0", "beforeInsert 0 id",
                                                      "afterInsert 0", "beforeSet 1 c", "afterSet 1"}));
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Add, Subject::Size, Subject::Insert, Subject::Size,
                                                        Subject::Value, Subject::Id}));
    EXPECT_EQ(changes[2].index1, 0);
    EXPECT_EQ(changes[2].path, u"b");
    EXPECT_EQ(changes[4].path, u"a") << "the value change names the element as it was";
    EXPECT_EQ(changes[5].id1, u"a");
    EXPECT_EQ(changes[5].id2, u"c");
    // Sender and originator are the same for the whole series, the follow-up Size and Id changes
    // included.
    for (const auto& record : changes.records()) {
        EXPECT_EQ(record.originator, caller);
        EXPECT_EQ(record.sender, array->getIid());
    }
}

TEST(ArrayModification, TheSilentOriginatorCallsHooksButSendsNothing)
{
    SmartPointer<HookedArray> array(new HookedArray);
    ArrayChangeRecorder changes;
    changes.listen(*array);

    // The contents go from a=1 to a=1, 2 and then, with the insertion, to 0, a=1, 2. Hence
    // setInt(u"a") reaches position 1, and setIdAt(2) names the last element.
    array->addInt(u"a", 1, silent);
    array->addInt(2, silent);
    array->insertValue(0, std::make_unique<Int>(0), silent);
    array->setInt(u"a", 3, silent);
    array->setIdAt(2, u"b", silent);
    array->swap(0, 2, silent);
    array->setQuantityId(0, 1, silent);
    array->setFlags(0, 0, silent);
    array->setType(0, ValueTypeIds::Double, silent);
    array->setCurrent(0u, silent);
    array->setTypeConversionMode(TypeConversionMode::Strict, silent);
    array->remove(u"a", silent);
    array->clear(silent);

    EXPECT_EQ(changes.size(), 0u);
    // Only adding, inserting and setting a value leave entries. Renaming, swapping, changing
    // attributes, removing and clearing call none of these hooks.
    EXPECT_EQ(array->calls,
              (std::vector<std::string>{"beforeAdd 0 id", "afterAdd 0", "beforeAdd 1", "afterAdd 1", "beforeInsert 0",
                                        "afterInsert 0", "beforeSet 1 a", "afterSet 1"}));
}

TEST(ArrayModification, ANullOriginatorIsReportedLikeAnyOther)
{
    SmartPointer<Array> array(new Array);
    ArrayChangeRecorder changes;
    changes.listen(*array);
    array->addInt(7, nobody);
    ASSERT_EQ(changes.size(), 2u);
    // A null originator differs from the silent one: the change is sent, and its text just has no
    // Originator part. The element has no identifier, so the path uses its position.
    EXPECT_EQ(changes[0].text, u"ArrayChange, Subject = Add, Index1 = 0, CompositeNotification, Sender = " +
                                   array->getIid().toWString() + u", Path = L\"[0]\"");
    EXPECT_EQ(changes[1].text,
              u"ArrayChange, Subject = Size, CompositeNotification, Sender = " + array->getIid().toWString());
}

TEST(ArrayModification, FailuresBeforeTheElementIsInPlaceChangeNothing)
{
    struct Case {
        const char* name;
        // Takes the array as an argument because each case runs on a fresh one.
        std::function<void(HookedArray&)> call;
        const kvr::MessageEntry* message;
        const kvr::MessageEntry* cause; // null: no cause
    };
    // The array under test holds a=1 at position 0 and b="text" at position 1, so position 2 is
    // one past the end. insertValue and setValue both refuse it, with different messages. The name
    // [0] stands for a position and is not an identifier, so remove() does not find it.
    const Case cases[] = {
        {"add with a present identifier", [](HookedArray& a) { a.addInt(u"a", 9, caller); }, &cat::MSG_UnableToAdd,
         &cat::MSG_ElementAlreadyExists},
        {"hook fails in add",
         [](HookedArray& a) {
             // A kvr exception that is not a veto stops the add and is kept as the cause of
             // MSG_UnableToAdd.
             a.beforeAddAction = [] { throw kvr::Exception(kvr::LogTextBase(&cat::MSG_IncompatibleTypes),
                                                           KVR_SITE(cat::FNC_addElement, cat::CLS_Array)); };
             a.addInt(9, caller);
         },
         &cat::MSG_UnableToAdd, &cat::MSG_IncompatibleTypes},
        {"insert at the end", [](HookedArray& a) { a.insertValue(2, std::make_unique<Int>(9), caller); },
         &cat::MSG_UnableToInsert, nullptr},
        {"insert with a present identifier",
         [](HookedArray& a) { a.insertValue(0, std::make_unique<Int>(9), u"b", caller); }, &cat::MSG_UnableToInsert,
         nullptr},
        {"set at the end", [](HookedArray& a) { a.setValue(2, std::make_unique<Int>(9), caller); },
         &cat::MSG_IndexOutOfRange, nullptr},
        {"set with another element's identifier",
         [](HookedArray& a) { a.setValue(0, std::make_unique<Int>(9), u"b", caller); }, &cat::MSG_UnableToSet, nullptr},
        {"set a missing identifier", [](HookedArray& a) { a.setInt(u"z", 9, caller); }, &cat::MSG_ItemNotFound,
         nullptr},
        {"rename to another element's identifier", [](HookedArray& a) { a.setIdAt(0, u"b", caller); },
         &cat::MSG_UnableToSet, nullptr},
        {"remove a missing identifier", [](HookedArray& a) { a.remove(u"[0]", caller); }, &cat::MSG_ItemNotFound,
         nullptr},
        {"quantity of a text", [](HookedArray& a) { a.setQuantityId(u"b", 1, caller); },
         &cat::MSG_ValueNotQuantifiable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPointer<HookedArray> array(new HookedArray);
        // The setup is silent and comes before the recorder is attached, so a recorded change
        // could only stem from the failing call.
        array->addInt(u"a", 1, silent);
        array->addWString(u"b", u"text", silent);
        ArrayChangeRecorder changes;
        changes.listen(*array);
        array->calls.clear();

        const auto e = raisedBy([&] { c.call(*array); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->getMessageEntry(), c.message) << kvr::StringConverter::toUtf8(e->getReason());
        EXPECT_EQ(e->getCause() ? e->getCause()->getMessageEntry() : nullptr, c.cause);
        // Whatever stage refused the call, both elements and their number must be as before, and
        // no listener may have heard of it.
        EXPECT_EQ(array->getSize(), 2u);
        EXPECT_EQ(array->getInt(u"a"), 1);
        EXPECT_EQ(array->getWString(u"b"), u"text");
        EXPECT_EQ(changes.size(), 0u);
    }
}

TEST(ArrayModification, OtherExceptionsFromHooksAreLoggedAndPassUnchanged)
{
    kvr::test::LogRecorder log;
    SmartPointer<HookedArray> array(new HookedArray);
    array->addInt(u"a", 1, silent);
    // std::runtime_error is no kvr exception, so it does not become the cause of another one: the
    // array logs its own message as an error and lets the original exception through.
    array->beforeAddAction = [] { throw std::runtime_error("add"); };
    array->beforeInsertAction = [] { throw std::runtime_error("insert"); };
    array->beforeSetAction = [] { throw std::runtime_error("set"); };

    EXPECT_THROW(array->addInt(2, caller), std::runtime_error);
    EXPECT_THROW(array->insertValue(0, std::make_unique<Int>(3), caller), std::runtime_error);
    EXPECT_THROW(array->setInt(u"a", 4, caller), std::runtime_error);
    // One entry per failed call, in call order, each with the message of the kind of modification
    // that failed.
    EXPECT_EQ(log.messageIds(),
              (std::vector<int>{cat::MSG_UnableToAdd.id, cat::MSG_UnableToInsert.id, cat::MSG_UnableToSet.id}));
    for (const auto& item : log.items())
        EXPECT_EQ(item->getType(), kvr::LogTypeError);
    EXPECT_EQ(array->getSize(), 1u);
    EXPECT_EQ(array->getInt(u"a"), 1);
}

TEST(ArrayModification, DuplicateIdentifiersAreAcceptedOnceUniquenessIsGivenUp)
{
    SmartPointer<HookedArray> array(new HookedArray);
    array->addInt(u"a", 1, silent);
    array->calls.clear();
    EXPECT_TRUE(raises([&] { array->addInt(u"a", 2, silent); }, cat::MSG_UnableToAdd));
    // A hook must therefore not take its call as proof that the element will be added.
    EXPECT_EQ(array->calls, std::vector<std::string>{"beforeAdd 1 id"}) << "the hook ran before the test";

    // Lifts the uniqueness rule for this array from here on, for adding, inserting and setting
    // alike.
    array->allowDuplicateIds();
    EXPECT_EQ(array->addInt(u"a", 2, silent), 1);
    array->insertValue(0, std::make_unique<Int>(3), u"a", silent);
    array->setValue(2, std::make_unique<Int>(4), u"a", silent);
    array->setIdAt(0, u"a", silent);
    EXPECT_EQ(array->getSize(), 3u);
    for (std::uint32_t position = 0; position < 3; ++position)
        EXPECT_EQ(array->getId(position), u"a");
}

TEST(ArrayModification, IdentifierChangesNameTheElementAsItWas)
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"a", 1, silent);
    array->addInt(2, silent);
    ArrayChangeRecorder changes;
    changes.listen(*array);

    array->setIdAt(0, u"a", caller);
    EXPECT_EQ(changes.size(), 0u) << "the same identifier changes nothing";

    array->setIdAt(1, u"b", caller);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].subject, Subject::Id);
    EXPECT_EQ(changes[0].index1, 1);
    // Null tells that the element had no identifier before; its path then falls back to the
    // position.
    EXPECT_EQ(changes[0].id1, std::nullopt);
    EXPECT_EQ(changes[0].id2, u"b");
    EXPECT_EQ(changes[0].path, u"[1]");

    // setId finds the element by its old identifier; afterwards only the new one leads to it.
    array->setId(u"a", u"c", caller);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].id1, u"a");
    EXPECT_EQ(changes[1].path, u"a");
    EXPECT_EQ(array->getInt(u"c"), 1);
    EXPECT_FALSE(array->contains(u"a"));

    // An element keeps its own identifier when its value is set with it.
    array->setValue(0, std::make_unique<Int>(5), u"c", caller);
    EXPECT_EQ(array->getInt(u"c"), 5);
}

TEST(ArrayModification, RemovalOfTheCurrentElementReportsCurrentFirst)
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"a", 1, silent);
    array->addInt(u"b", 2, silent);
    array->setCurrent(u"b", silent);
    ArrayChangeRecorder changes;
    changes.listen(*array);

    // Removing the current element also clears the mark, which counts as a change of its own and
    // is sent ahead of Remove and Size.
    array->remove(1u, caller);
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Current, Subject::Remove, Subject::Size}));
    EXPECT_EQ(changes[1].index1, 1) << "a removed element keeps its last position";
    EXPECT_EQ(changes[1].id1, u"b");
    EXPECT_FALSE(array->hasCurrent());

    changes.clear();
    // Four calls, two changes: "a" becomes current, [0] names the same element, the first
    // clearCurrent() takes the mark away and the second finds none.
    array->setCurrent(u"a", caller);
    array->setCurrent(u"[0]", caller);
    array->clearCurrent(caller);
    array->clearCurrent(caller);
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Current, Subject::Current}))
        << "only real changes of the current element are reported";

    changes.clear();
    // clear() keeps the same order as remove(): a marked element brings a Current change first.
    array->setCurrent(0u, silent);
    array->clear(caller);
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Current, Subject::Clear, Subject::Size}));
    EXPECT_EQ(array->getSize(), 0u);
    EXPECT_FALSE(array->contains(u"a"));
}

TEST(ArrayModification, SwapExchangesTwoElementsAndReportsOnce)
{
    SmartPointer<Array> array(new Array);
    for (const char16_t* id : {u"a", u"b", u"c", u"d"})
        array->addWString(id, id, silent);
    ArrayChangeRecorder changes;
    changes.listen(*array);

    // Swapping a position with itself returns false and is not reported.
    EXPECT_FALSE(array->swap(2, 2, caller));
    EXPECT_EQ(changes.size(), 0u);
    EXPECT_TRUE(array->swap(0, 3, caller));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].subject, Subject::Swap);
    EXPECT_EQ(changes[0].index1, 0);
    EXPECT_EQ(changes[0].index2, 3);
    EXPECT_EQ(changes[0].path, u"a") << "named after the element that moved to the second position";
    EXPECT_EQ(array->getWString(0u), u"d");
    // Lookup by identifier has to follow the swap: "a" went from position 0 to 3.
    EXPECT_EQ(array->getIndex(u"a"), 3u);
    EXPECT_TRUE(raises([&] { array->swap(0, 4, caller); }, cat::MSG_IndexOutOfRange));
}

TEST(ArrayModification, AttributeSettersReportTheirChanges)
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"n", 7, silent);
    ArrayChangeRecorder changes;
    changes.listen(*array);

    // The setter returns the previous quantity. It is 0 here and again in the next call, since
    // this one sets the 0 that was there already.
    EXPECT_EQ(array->setQuantityId(u"n", 0, caller), 0) << "an unchanged quantity is still reported";
    EXPECT_EQ(array->setQuantityId(0, 3, caller), 0);
    array->setFlags(0, ValueType::defaultFlags, caller);
    // Four flag calls give two changes. This one sets 5, and the setUsed call with false takes it
    // down to 1; the other two find the flags already as requested.
    array->setFlags(0, 5, caller);
    array->setUsed(u"n", true, caller);
    array->setUsed(u"n", false, caller);
    // Setting the type the element already has returns that type and sends nothing. The next call
    // returns Int as well, because that is the type before the conversion.
    EXPECT_EQ(array->setType(0, ValueTypeIds::Int, caller), ValueTypeIds::Int);
    EXPECT_EQ(array->setType(0, ValueTypeIds::Double, caller), ValueTypeIds::Int);
    // Returns the mode that was in force: first Convert, the mode of a new array, then Forced,
    // where nothing changes and nothing is sent.
    EXPECT_EQ(array->setTypeConversionMode(TypeConversionMode::Forced, caller), TypeConversionMode::Convert);
    EXPECT_EQ(array->setTypeConversionMode(TypeConversionMode::Forced, caller), TypeConversionMode::Forced);
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Quantity, Subject::Quantity, Subject::Flags,
                                                        Subject::Flags, Subject::Type, Subject::TypeConversionMode}));
    EXPECT_EQ(array->getType(0u), ValueTypeIds::Double);
    EXPECT_EQ(array->getDouble(u"n"), 7.0);
    EXPECT_EQ(array->getQuantityId(0), 3) << "the conversion keeps the quantity";
    EXPECT_EQ(array->getFlags(0), 1);
}

TEST(ArrayModification, IntegersGivenInAUnitMustStayIntegersInTheDefaultUnit)
{
    // Values are stored in the default unit, which here is a thousandth of the unit with factor
    // 1.0: 1 becomes 1000 with meter, and 1 * 0.0254 * 1000 = 25.4 with inch.
    const SmartPointer<Unit> inch = unitWithFactor(1, 0.0254);
    const SmartPointer<Unit> meter = unitWithFactor(1, 1.0);

    SmartPointer<Array> array(new Array);
    array->addUInt(u"n", 0, silent);
    ArrayChangeRecorder changes;
    changes.listen(*array);

    // 25.4 is no whole number, so the setter raises and leaves the element alone, with the failed
    // conversion as the cause.
    const auto e = raisedBy([&] { array->setUInt(0, 1, *inch, caller); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getMessageEntry(), &cat::MSG_IncompatibleConversionResult);
    EXPECT_EQ(e->getFunctionEntry(), &cat::FNC_setUInt);
    EXPECT_NE(e->getCause(), nullptr);
    EXPECT_EQ(array->getUInt(u"n"), 0u);
    EXPECT_EQ(changes.size(), 0u);

    array->setUInt(0, 1, *meter, caller);
    EXPECT_EQ(array->getUInt(u"n"), 1000u);
    // Besides the value, the element takes over the quantity of the unit.
    EXPECT_EQ(array->getQuantityId(0), 1);
    EXPECT_EQ(array->getType(0u), ValueTypeIds::UInt);
    EXPECT_TRUE(raises([&] { array->setShort(0, 100, *meter, caller); }, cat::MSG_IncompatibleConversionResult))
        << "100000 does not fit a short";
    // A double may keep its fraction: 2 * 25.4 = 50.8.
    array->setDouble(u"n", 2.0, *inch, caller);
    EXPECT_DOUBLE_EQ(array->getDouble(u"n"), 50.8);
}

// --- update ------------------------------------------------------------------------------------

using kvr::test::arrayOf;

std::u16string contents(const Array& array)
{
    std::u16string text;
    for (std::uint32_t position = 0; position < array.getSize(); ++position) {
        // Elements without an identifier show as "-", and each entry ends in a space, so a=1
        // followed by an unnamed 3 gives "a=1 -=3 ".
        text.append(array.hasId(position) ? array.getId(position) : u"-");
        text.append(u"=").append(array.getWString(position)).append(u" ");
    }
    return text;
}

TEST(ArrayModification, UpdateMergesByIdentifier)
{
    struct Case {
        const char* name;
        SmartPointer<Array> target;
        SmartPointer<Array> updates;
        // Lets updates that match no element be appended, unnamed ones included.
        bool add;
        // Removes the elements whose identifier does not occur in the updates.
        bool remove;
        // Skips updates that match no element instead of raising.
        bool ignore;
        std::u16string result;
        // The return value of update(): replaced, added and removed elements together.
        std::uint32_t count;
        const kvr::MessageEntry* failure;
    };
    // In the second case a and b are removed and c is replaced, which makes 3. In the unmatched
    // case a is already 10 when b raises, and c stays 3: update() works through the list and does
    // not take back what it has done.
    const Case cases[] = {
        {"values replaced", arrayOf({{u"a", 1}, {u"b", 2}}), arrayOf({{u"b", 20}}), false, false, false,
         u"a=1 b=20 ", 1, nullptr},
        {"removed, also adjacent ones", arrayOf({{u"a", 1}, {u"b", 2}, {u"c", 3}}), arrayOf({{u"c", 30}}), false, true,
         false, u"c=30 ", 3, nullptr},
        {"added", arrayOf({{u"a", 1}}), arrayOf({{u"b", 2}, {nullptr, 3}}), true, false, false, u"a=1 b=2 -=3 ", 2,
         nullptr},
        {"ignored", arrayOf({{u"a", 1}}), arrayOf({{u"b", 2}, {nullptr, 3}, {u"a", 10}}), false, false, true,
         u"a=10 ", 1, nullptr},
        {"unmatched", arrayOf({{u"a", 1}, {u"c", 3}}), arrayOf({{u"a", 10}, {u"b", 2}, {u"c", 30}}), false, false,
         false, u"a=10 c=3 ", 0, &cat::MSG_UpdatesDoNotMatch},
        {"without identifier", arrayOf({{u"a", 1}}), arrayOf({{nullptr, 2}}), false, false, false, u"a=1 ", 0,
         &cat::MSG_UnableToUpdateElementWithoutIdentifier},
        {"removal needs identifiers", arrayOf({{nullptr, 1}}), arrayOf({{u"a", 2}}), false, true, false, u"-=1 ", 0,
         &cat::MSG_ElementHasNoIdentifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrayChangeRecorder changes;
        changes.listen(*c.target);
        if (c.failure) {
            EXPECT_TRUE(raises([&] { c.target->update(*c.updates, c.add, c.remove, c.ignore, caller); }, *c.failure));
        } else {
            EXPECT_EQ(c.target->update(*c.updates, c.add, c.remove, c.ignore, caller), c.count);
            ASSERT_FALSE(changes.records().empty());
            // The Update change is the last one, after any changes for single elements.
            EXPECT_EQ(changes.records().back().subject, Subject::Update);
        }
        EXPECT_EQ(contents(*c.target), c.result);
        // Runs for the failing cases too, whose changes up to the error must keep the same rules.
        for (const auto& record : changes.records()) {
            EXPECT_NE(record.subject, Subject::Value) << "replaced values are reported by the Update change only";
            if (record.subject == Subject::Remove) {
                EXPECT_EQ(record.originator, nobody) << "removals are the array's own doing";
            }
        }
    }
}

TEST(ArrayModification, UpdateConvertsValuesOfAnotherTypeByTheMode)
{
    struct Case {
        TypeConversionMode mode;
        double update;
        // One number carries both outcomes; a message id is negated so that it cannot be mistaken
        // for a value.
        std::int32_t result; // the failure message id when negative
    };
    // Strict refuses even 2.0, which an Int could hold. Convert accepts 2.0 but not 2.5, where the
    // fraction would be lost. Forced takes 2.5 as 2.
    const Case cases[] = {
        {TypeConversionMode::Strict, 2.0, -cat::MSG_CanNotConvert.id},
        {TypeConversionMode::Convert, 2.0, 2},
        {TypeConversionMode::Convert, 2.5, -cat::MSG_CanNotConvert.id},
        {TypeConversionMode::Forced, 2.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        Array target;
        target.addInt(u"a", 1, silent);
        // The mode of the target decides; the array of updates is left at its default.
        target.setTypeConversionMode(c.mode, silent);
        Array updates;
        updates.addDouble(u"a", c.update, silent);
        if (c.result < 0) {
            EXPECT_EQ(testsupport::raisedMessageId([&] { target.update(updates, false, false, false, caller); }),
                      -c.result);
            EXPECT_EQ(target.getType(0u), ValueTypeIds::Int);
        } else {
            EXPECT_EQ(target.update(updates, false, false, false, caller), 1u);
            EXPECT_EQ(target.getType(0u), ValueTypeIds::Int) << "the element keeps its type";
            EXPECT_EQ(target.getInt(u"a"), c.result);
        }
    }
}

} // namespace

namespace {

TEST(ArrayModification, TheAddFamilyPicksTheValueClassByArgumentType)
{
    Array array;
    struct Row {
        std::int32_t position;
        ValueTypeId type;
    };
    // Depends on overloads for the single argument types: without one for const char*, a text
    // literal would turn into a bool, since C++ prefers that conversion to building a std::string.
    // Likewise char and short would be promoted to int.
    const Row rows[] = {
        {array.add(true, silent), ValueTypeIds::Bool},
        {array.add('c', silent), ValueTypeIds::Char},
        {array.add(static_cast<unsigned char>(200), silent), ValueTypeIds::UChar},
        {array.add(u'w', silent), ValueTypeIds::WChar},
        {array.add(static_cast<short>(-3), silent), ValueTypeIds::Short},
        {array.add(-4, silent), ValueTypeIds::Int},
        {array.add(5u, silent), ValueTypeIds::UInt},
        {array.add(1.5f, silent), ValueTypeIds::Float},
        {array.add(2.5, silent), ValueTypeIds::Double},
        {array.add("narrow", silent), ValueTypeIds::String},
        {array.add(std::string("narrow"), silent), ValueTypeIds::String},
        {array.add(u"wide", silent), ValueTypeIds::WString},
        {array.add(std::u16string(u"wide"), silent), ValueTypeIds::WString},
        {array.add(std::make_unique<Double>(1.0), silent), ValueTypeIds::Double},
        {array.add(u"b", false, silent), ValueTypeIds::Bool},
        {array.add(u"i", 6, silent), ValueTypeIds::Int},
        {array.add(u"u", 7u, silent), ValueTypeIds::UInt},
        {array.add(u"d", 3.5, silent), ValueTypeIds::Double},
        {array.add(u"s", "text", silent), ValueTypeIds::String},
        {array.add(u"w", u"text", silent), ValueTypeIds::WString},
        {array.add(u"v", std::make_unique<Int>(8), silent), ValueTypeIds::Int},
    };
    // The position is signed, with -1 for a veto; a plain Array vetoes nothing here, so the cast
    // keeps the value.
    for (const Row& row : rows)
        EXPECT_EQ(array.getType(static_cast<std::uint32_t>(row.position)), row.type) << row.position;
    // 200 lies beyond the range of a signed 8-bit char, so this also shows that the sign did not
    // get in the way.
    EXPECT_EQ(array.getUChar(2u), 200);
    EXPECT_EQ(array.getWString(u"w"), u"text");
    EXPECT_EQ(array.getString(u"s"), "text");
    EXPECT_EQ(array.getInt(u"v"), 8);
}

} // namespace
