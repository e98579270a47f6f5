// Copy-and-paste payloads and message-box data.

#include "kvr/base/log/TransferableData.h"

#include "kvr/Exception.h"
#include "kvr/Namespaces.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"
#include "kvr/base/log/StorableLogItem.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/WString.h"
#include "kvr/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using testsupport::raisedBy;

// The message-box test compares a held item's message entry with the address of this one, so the
// item is recognised by its entry and not by its text.
KVR_MESSAGE(MSG_TestNote, 9201, u"Note", kvr::ns::NS_kvr_util);
KVR_LOG_NAME(FNC_testNote, kvr::ns::NS_kvr_util);
KVR_LOG_NAME(CLS_TestNoter, kvr::ns::NS_kvr_util);

// Wraps MSG_TestNote in a log item. The type defaults to error, so a caller that checks whether
// the type is carried over should pass another one, as the message-box test does with a warning.
kvr::LogItem note(std::int32_t type = kvr::LogTypeError)
{
    return kvr::LogItem(kvr::LogTextBase(&MSG_TestNote), KVR_SITE(FNC_testNote, CLS_TestNoter), type);
}

// A cloneable whose clone comes out as another class.
class BrokenCloneable : public kvr::Cloneable {
public:
    kvr::Uid getUid() const override { return 0x7F0003; }
    // Answers to its own class id and then defers to the base, so a query for a base class matches
    // as well.
    bool isOfType(kvr::Uid u) const override { return u == getUid() || Cloneable::isOfType(u); }

protected:
    // Returns a valid object of the wrong class. The copying setters have to notice the mismatch
    // and raise MSG_CloneNotImplemented, which the failed-copy test relies on.
    kvr::Cloneable* doClone() const override { return new kvr::LogDataWString(u"x"); }
};

// A stored object that can be copied.
class Sticker : public Storable {
public:
    static constexpr kvr::Uid uid = 0x7F0004;
    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid || Storable::isOfType(u); }
    // A sticker has no state of its own, so a duplicate can be told from its source by its address
    // alone.
    SmartPointer<Storable> duplicate() const override { return makeSmartPointer<Sticker>(*this); }
    // With no state there is nothing to store, so both array conversions are left empty.
    void addToArray(Array&) const override {}
    void fromArray(const Array&, bool) override {}
};

// One flag for each form a payload can be offered in. Comparing all five at once catches a form
// that was left behind as well as one that is missing, and a value-initialised Forms{} has every
// flag false.
struct Forms {
    bool text, storable, array, object, value;
    friend bool operator==(const Forms&, const Forms&) = default;
};

// Zero for the class or type leaves it open, so each flag tells whether the form is there at all.
// The false passed to hasArray() accepts arrays whose references have no base.
Forms formsOf(const TransferableData& data)
{
    return {data.hasText(), data.hasStorable(0), data.hasArray(0, false), data.hasObject(0, 0), data.hasValue(0)};
}

// Stands in the namespace of Forms so that gtest finds it by argument-dependent lookup and prints
// named flags when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Forms& f)
{
    return out << "text " << f.text << " storable " << f.storable << " array " << f.array << " object " << f.object
               << " value " << f.value;
}

TEST(TransferableData, EachSetOperationReplacesTheWholePayload)
{
    // The setters below capture these three by reference and use them in several cases, so they
    // have to outlive both loops.
    const auto array = makeSmartPointer<Array>();
    const auto storable = makeSmartPointer<LogHistory>(1);
    const StorableLogItem object;
    struct Case {
        const char* what;
        std::function<void(DefaultTransferableData&)> set;
        Forms forms;
        std::u16string text;
    };
    // Text is present in every row, and a value also offers what it holds: an ArrayValue counts as
    // array and value, a StorableValue as storable and value. An Int of 7 set with an empty text
    // supplies "7" itself, while a given text such as "seven" wins over it.
    const Case cases[] = {
        {"text", [](auto& d) { d.setText(u"abc"); }, {true, false, false, false, false}, u"abc"},
        {"storable", [&](auto& d) { d.setStorable(storable, u"t"); }, {true, true, false, false, false}, u"t"},
        {"object", [&](auto& d) { d.setObjectCopy(object, u"o"); }, {true, false, false, true, false}, u"o"},
        {"array", [&](auto& d) { d.setArray(array, u"x"); }, {true, false, true, false, false}, u"x"},
        {"array with object", [&](auto& d) { d.setArrayWithObject(array, kvr::cloneAs(object), u"y"); },
         {true, false, true, true, false}, u"y"},
        {"integer value", [](auto& d) { d.setValue(std::make_unique<Int>(7), u""); },
         {true, false, false, false, true}, u"7"},
        {"named integer value", [](auto& d) { d.setValue(std::make_unique<Int>(7), u"seven"); },
         {true, false, false, false, true}, u"seven"},
        {"array value", [&](auto& d) { d.setValue(std::make_unique<ArrayValue>(array), u"a"); },
         {true, false, true, false, true}, u"a"},
        {"storable value with object",
         [&](auto& d) { d.setValueWithObject(std::make_unique<StorableValue>(storable), kvr::cloneAs(object), u"s"); },
         {true, true, false, true, true}, u"s"},
    };
    // Each case after payloads that hold other forms, so that whatever survives shows.
    const std::function<void(DefaultTransferableData&)> before[] = {
        [&](auto& d) { d.setValueWithObject(std::make_unique<StorableValue>(storable), kvr::cloneAs(object), u"old"); },
        [&](auto& d) { d.setArrayWithObject(array, kvr::cloneAs(object), u"old"); },
    };
    for (const auto& prepare : before) {
        // The index is the distance from the first element. This works only because the loop
        // variable is a reference into the array; a copy would have an unrelated address.
        SCOPED_TRACE("case " + std::to_string(&prepare - &before[0]));
        for (const Case& c : cases) {
            SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
            DefaultTransferableData data;
            // The first preparation leaves a storable, an object and a value, the second an array
            // and an object. Between them each form except plain text is there to be cleared, and
            // the text "old" must give way too.
            prepare(data);
            c.set(data);
            EXPECT_EQ(formsOf(data), c.forms) << c.what;
            EXPECT_EQ(data.getText(), c.text) << c.what;

            // After a reset no form is offered, and asking for the text gives an empty string
            // instead of an error.
            data.reset();
            EXPECT_EQ(formsOf(data), (Forms{})) << c.what;
            EXPECT_EQ(data.getText(), u"");
        }
    }
}

TEST(TransferableData, QueriesAnswerByClassAndType)
{
    DefaultTransferableData data;
    const auto sticker = makeSmartPointer<Sticker>();
    data.setValueWithObject(std::make_unique<StorableValue>(sticker), std::make_unique<StorableLogItem>(), u"");
    // A class query also accepts a base class: the held Sticker answers to Storable::uid through
    // isOfType(), but not to the unrelated LogSummary.
    EXPECT_TRUE(data.hasStorable(Storable::uid));
    EXPECT_FALSE(data.hasStorable(LogSummary::uid));
    EXPECT_EQ(data.getStorableUid(), Sticker::uid);
    EXPECT_EQ(data.getStorable(), sticker);
    EXPECT_TRUE(data.hasObject(kvr::LogItemBase::uid));
    // Two classes are alternatives. The object is not of class 0x7F0000, but the second id
    // matches. A zero in second place adds no alternative, so the next query fails, although zero
    // in both places accepts any object.
    EXPECT_TRUE(data.hasObject(0x7F0000, StorableLogItem::uid));
    EXPECT_FALSE(data.hasObject(0x7F0000, 0));
    EXPECT_EQ(data.getObjectUid(), StorableLogItem::uid);
    EXPECT_TRUE(data.hasValue(ValueTypeIds::Storable));
    EXPECT_FALSE(data.hasValue(ValueTypeIds::Int));
    // One matching entry in the list is enough: Int does not fit the stored value, but the class
    // of the sticker does. With Int alone the value is refused.
    EXPECT_TRUE(data.acceptsValue({TypeInfo(ValueTypeIds::Int), TypeInfo::forClass(Sticker::uid, 161)}));
    EXPECT_FALSE(data.acceptsValue({TypeInfo(ValueTypeIds::Int)}));

    // Copies are the caller's.
    const std::unique_ptr<kvr::Cloneable> copy = data.getObjectCopy();
    EXPECT_EQ(copy->getUid(), StorableLogItem::uid);
    const std::unique_ptr<ValueType> value = data.getValueCopy();
    // Copying the value duplicates the storable inside it, so the class is the same while the
    // object is not the original sticker.
    EXPECT_EQ(value->getStorable()->getUid(), Sticker::uid);
    EXPECT_NE(value->getStorable(), sticker);

    DefaultTransferableData empty;
    // Without a payload the copies are null and the class ids are 0, so callers can ask first and
    // test the result.
    EXPECT_EQ(empty.getObjectCopy(), nullptr);
    EXPECT_EQ(empty.getValueCopy(), nullptr);
    EXPECT_EQ(empty.getStorableUid(), 0u);
    EXPECT_EQ(empty.getObjectUid(), 0u);
    // Zero accepts any class, but there must still be an object to accept.
    EXPECT_FALSE(empty.hasObject(0));
    EXPECT_FALSE(empty.acceptsValue({TypeInfo(ValueTypeIds::Int)}));
}

TEST(TransferableData, CopiesAreDeepAndAFailedCopyChangesNothing)
{
    auto nested = makeSmartPointer<Array>();
    nested->addInt(u"n", 1, kvr::Iid::silent());
    auto array = makeSmartPointer<Array>();
    // The outer array refers to the same nested array as the local variable, so the later setInt()
    // changes the source through both.
    array->addArray(u"nested", nested, kvr::Iid::silent());

    DefaultTransferableData data;
    data.setArrayCopy(*array, u"copy", false);
    // Changed after the copy was taken. The payload must still read 1, which it does only if the
    // nested array was copied along with the outer one.
    nested->setInt(u"n", 2, kvr::Iid::silent());
    EXPECT_NE(data.getArray(), array);
    EXPECT_EQ(data.getArray()->getArray(u"nested")->getInt(u"n"), 1);

    // This copy is taken after the change and therefore reads 2. That also proves the change did
    // reach the source, so the 1 above came from a separate copy.
    data.setValueCopy(ArrayValue(array), u"value", false);
    EXPECT_EQ(data.getArray()->getArray(u"nested")->getInt(u"n"), 2);
    EXPECT_NE(data.getArray(), array);

    EXPECT_TRUE(testsupport::raises([&] { data.setObjectCopy(BrokenCloneable(), u"broken"); },
                                    kvr::cat::MSG_CloneNotImplemented));
    // Here the array could be copied and only the object fails. The payload must not end up half
    // replaced, with the new array beside the old text.
    EXPECT_TRUE(testsupport::raises([&] { data.setArrayCopyWithObject(*array, BrokenCloneable(), u"broken", false); },
                                    kvr::cat::MSG_CloneNotImplemented));
    // What setValueCopy() left is still complete after both failures. The setters therefore have
    // to finish their copies before they let go of the old payload.
    EXPECT_EQ(formsOf(data), (Forms{true, false, true, false, true}));
    EXPECT_EQ(data.getText(), u"value");
}

TEST(MessageBoxData, IconsFollowTheLogType)
{
    // Indexed by the numeric log type, so the order of the rows matters. The last row, index 13,
    // stands for the first number past the known types.
    const std::uint32_t expected[] = {
        MessageBoxData::IconInfo,     // Undefined
        MessageBoxData::IconInfo,     // Info
        MessageBoxData::IconNone,     // Trace
        MessageBoxData::IconNone,     // Development
        MessageBoxData::IconExclamation,
        MessageBoxData::IconCritical, // Failure
        MessageBoxData::IconCritical, // Error
        MessageBoxData::IconFatal,    // Fatal Error
        MessageBoxData::IconFatal,    // Internal Error
        MessageBoxData::IconNone,     // Jump
        MessageBoxData::IconNone,     // Profile
        MessageBoxData::IconNone,     // DebugOnly
        MessageBoxData::IconInfo,     // Diagnostic
        MessageBoxData::IconCritical, // unknown
    };
    // The bound has to equal the number of rows above; a new log type needs both changed.
    for (std::int32_t type = 0; type < 14; ++type)
        EXPECT_EQ(MessageBoxData::iconForLogItemType(type), expected[type]) << type;
    // A negative type is treated like an unknown one and must not be used as an index.
    EXPECT_EQ(MessageBoxData::iconForLogItemType(-1), MessageBoxData::IconCritical);

    // Indexed by icon number. Number 0 has no name, and 6 lies past the last icon; both give null.
    const char16_t* names[] = {nullptr, u"Info", u"Exclamation", u"Question", u"Critical", u"Fatal", nullptr};
    for (std::uint32_t icon = 0; icon < 7; ++icon) {
        const char16_t* name = MessageBoxData::iconName(icon);
        // Rows without a name are split off first, because a std::u16string must not be
        // constructed from a null pointer.
        if (names[icon])
            EXPECT_EQ(std::u16string(name), names[icon]);
        else
            EXPECT_EQ(name, nullptr) << icon;
    }
}

TEST(MessageBoxData, DetailsHoldACopyOfTheReportedItem)
{
    kvr::LogItem item = note(kvr::LogTypeWarning);
    const auto box = makeSmartPointer<MessageBoxData>(u"Title", u"Text", item, MessageBoxData::IconExclamation, 1, 2,
                                                      0, 2);
    EXPECT_EQ(box->getTitle(), u"Title");
    EXPECT_EQ(box->getText(), u"Text");
    EXPECT_EQ(box->getIcon(), MessageBoxData::IconExclamation);
    EXPECT_EQ(box->getButton2(), 2u);
    EXPECT_EQ(box->getDefaultButton(), 2u);
    // Fatal on failure, since the lines below dereference the details.
    ASSERT_TRUE(box->hasDetailData());
    const SmartPointer<LogHistory> details = box->getDetailData();
    EXPECT_EQ(details->getCapacity(), MessageBoxData::detailCapacity);
    ASSERT_EQ(details->size(), 1u);
    // The iterator is a temporary that is gone after this statement, while the reference is used
    // further on. The item must therefore belong to the history, which details keeps alive.
    const kvr::LogItemBase& held = details->createIterator(true, nullptr)->current();
    // A different address with the same type and message entry shows that the box holds its own
    // copy, independent of the caller's item.
    EXPECT_NE(&held, &item);
    EXPECT_EQ(held.getType(), kvr::LogTypeWarning);
    EXPECT_EQ(held.getMessageEntry(), &MSG_TestNote);
}

} // namespace

namespace {

using kvr::base::Array;
using kvr::base::DefaultTransferableData;
using kvr::base::ItemPath;
using kvr::base::Reference;
using kvr::base::ReferenceValue;
using kvr::base::SmartPointer;

TEST(TransferableData, AReferenceValueLeavesAnUnlinkedCopyOfItsReference)
{
    SmartPointer<Array> tree(new Array);
    tree->addInt(u"target", 3, kvr::Iid::silent());
    Reference reference(tree.get());
    reference.setPath(ItemPath(u"target"));
    // Resolves the path "target" against the base array. The value is built from the reference
    // afterwards and starts out linked, which the test needs in order to see the link go.
    ASSERT_TRUE(reference.getItem());
    auto value = std::make_unique<ReferenceValue>(reference);
    // Taken before the value is moved away. The move hands over the pointer and not the object, so
    // this reference stays usable while the payload owns the value.
    Reference& held = *value->getReference();
    ASSERT_TRUE(held.isLinked());

    DefaultTransferableData data;
    // An earlier array payload, so that the check on hasArray() shows setValue() dropping it.
    data.setArray(tree, u"old");
    data.setValue(std::move(value), u"ref");
    EXPECT_TRUE(data.hasValue(ReferenceValue::typeId));
    EXPECT_FALSE(data.hasArray(0, false));
    EXPECT_EQ(data.getText(), u"ref");
    ASSERT_TRUE(data.hasObject(Reference::uid));
    // Setting the value unlinks the very reference it holds, but keeps its path, so the target
    // could be looked up again.
    EXPECT_FALSE(held.isLinked());
    EXPECT_EQ(held.getPath().toWString(), u"target");
    const auto copy = kvr::downcast<Reference>(data.getObjectCopy());
    EXPECT_FALSE(copy->isLinked());
    EXPECT_EQ(copy->getPath().toWString(), u"target");
    // The base survives the copy as well. The cast brings the array pointer to the type getBase()
    // is compared in.
    EXPECT_EQ(copy->getBase(), static_cast<kvr::base::LinkParentBase*>(tree.get()));
    // Only the test's own reference still holds the target.
    EXPECT_EQ(tree->getElementLinkCount(u"target"), 1u);
}

TEST(TransferableData, RequiringBasesLooksAtReferencesAtAnyDepth)
{
    SmartPointer<Array> outside(new Array);
    outside->addInt(u"x", 1, kvr::Iid::silent());
    SmartPointer<Array> inner(new Array);
    // This reference has a base but no path. The base alone decides whether the check passes.
    inner->addReference(u"based", Reference(outside.get()), kvr::Iid::silent());
    SmartPointer<Array> deeper(new Array);
    inner->addArray(u"deeper", deeper, kvr::Iid::silent());
    SmartPointer<Array> array(new Array);
    array->addArray(u"inner", inner, kvr::Iid::silent());
    array->addInt(u"n", 1, kvr::Iid::silent());

    DefaultTransferableData data;
    data.setArray(array, u"");
    // Both levels are searched: the one reference found has a base, and plain entries such as the
    // integer do not count.
    EXPECT_TRUE(data.hasArray(0, true));
    // Added after setArray(), and still seen, because the payload shares the array. One reference
    // without a base, two levels down through inner and deeper, is enough to fail the strict
    // query.
    deeper->addReference(u"baseless", Reference(), kvr::Iid::silent());
    EXPECT_TRUE(data.hasArray(0, false));
    EXPECT_FALSE(data.hasArray(0, true));
    // A class the array does not belong to is refused even when bases are not required.
    EXPECT_FALSE(data.hasArray(0x7F0001, false));
}

} // namespace
