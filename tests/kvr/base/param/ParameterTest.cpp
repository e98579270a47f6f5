/*
 * Exercises the parameter base through TextParameter, a small concrete class from the test
 * support. Parameters are built with a default value, a value list, both or neither, and then
 * written to an Array and read back, changed under a listener, or used to create and check
 * elements of a data array. Elements belong to a parameter by identifier, so the names given to
 * both must agree. The originator passed to a setter decides whether a change is announced, which
 * is why set-up steps pass silent and the steps under test pass caller. Failures are checked by
 * the message entry they raise, not by text.
 */
#include "kvr/base/param/Parameter.h"

#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/log/LogFileData.h"
#include "kvr/base/data/ReferenceValue.h"
#include "kvr/base/data/Values.h"
#include "kvr/base/Messages.h"

#include "support/ArrayTestSupport.h"
#include "support/ParameterTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::Iid;
using kvr::test::caller;
using kvr::test::ChangeEventRecorder;
using kvr::test::silent;
using kvr::test::TextParameter;
using testsupport::raises;

// Builds a value list in which the element identifier is the text shown and the element value is
// what it stands for. The tests rely on the order too: Off with 0 comes first, so it stands in as
// the default when a parameter has none.
SmartPointer<Array> offOnList()
{
    auto list = makeSmartPointer<Array>();
    list->addInt(u"Off", 0, silent);
    list->addInt(u"On", 1, silent);
    return list;
}

// Collects the identifiers by index, so comparing the result with a vector checks the order of the
// keys as well as their presence.
std::vector<std::u16string> idsOf(const Array& array)
{
    std::vector<std::u16string> ids;
    for (std::uint32_t index = 0; index < array.getSize(); ++index)
        ids.push_back(array.getId(index));
    return ids;
}

TEST(Parameter, StoredFormWritesTheBaseKeysInOrderAndReadsThemBack)
{
    const std::vector<std::u16string> baseKeys = {u"identifier", u"name",   u"editable",
                                                  u"visible",    u"description", u"help",
                                                  u"owner",      u"transferableDataBehavior", u"detailOption"};
    // With neither default nor list, the form ends after the base keys. The keys default and
    // valuelist appear when there is something to store, as the second parameter shows.
    TextParameter bare(u"bare");
    Array bareForm;
    bare.addToArray(bareForm);
    EXPECT_EQ(idsOf(bareForm), baseKeys);

    SmartPointer<Array> list = offOnList();
    // The second argument of Int is the quantity, which has to survive the round trip together
    // with the type.
    TextParameter full(u"mode", std::make_unique<Int>(1, 3), list);
    full.setTransferableDataBehavior(6, false, silent);
    full.setDetailOption(2, silent);
    const SmartPointer<Array> form = full.toArray();
    EXPECT_EQ(form->getTypeUid(), Parameter::uid);
    std::vector<std::u16string> fullKeys = baseKeys;
    fullKeys.push_back(u"default");
    fullKeys.push_back(u"valuelist");
    EXPECT_EQ(idsOf(*form), fullKeys);
    // The list is stored as the same object, not as a copy. Its backward pointer stays null, so
    // putting it into the form does not make the form its parent.
    EXPECT_EQ(form->getArray(u"valuelist"), list);
    EXPECT_EQ(list->getBackwardPointer(), nullptr);
    // The default, unlike the list, is copied into the form, so the form can outlive the parameter
    // or be changed without touching it.
    EXPECT_NE(form->getValue(u"default"), &full.getDefaultValue());

    TextParameter read;
    read.fromArray(*form, false);
    EXPECT_EQ(read.getIdentifier(), u"mode");
    EXPECT_EQ(read.getName(), u"mode");
    EXPECT_EQ(read.getTransferableDataBehavior(), 6);
    EXPECT_EQ(read.getDetailOption(), 2);
    EXPECT_EQ(read.getValueList(), list);
    ASSERT_TRUE(read.hasDefaultValue());
    // Reading copies the default once more. The parameter must not hold a pointer into the array
    // it was read from.
    EXPECT_NE(&read.getDefaultValue(), form->getValue(u"default"));
    EXPECT_EQ(read.getDefaultValue().getType(), ValueTypeIds::Int);
    EXPECT_EQ(read.getDefaultValue().getQuantityId(), 3);

    // Keys that are missing take their defaults, and what the parameter held is dropped.
    Array onlyIdentifier;
    // The parameter is still filled from the read above, so defaults seen below prove that old
    // contents were reset and not just left as constructed. The name falls back to the identifier,
    // hence x for both.
    onlyIdentifier.addWString(u"identifier", u"x", silent);
    read.fromArray(onlyIdentifier, false);
    EXPECT_EQ(read.getIdentifier(), u"x");
    EXPECT_EQ(read.getName(), u"x");
    EXPECT_TRUE(read.isEditable());
    EXPECT_TRUE(read.isVisible());
    EXPECT_EQ(read.getDescription(), u"");
    EXPECT_EQ(read.getHelp(), u"");
    EXPECT_EQ(read.getOwner(), u"");
    EXPECT_EQ(read.getTransferableDataBehavior(), 1);
    EXPECT_EQ(read.getDetailOption(), 0);
    EXPECT_FALSE(read.hasDefaultValue());
    EXPECT_FALSE(read.hasValueList());
}

TEST(Parameter, PropertyChangesAreAnnouncedOnceAndOnlyWhenSomethingChanged)
{
    TextParameter parameter(u"p", std::make_unique<Int>(1));
    ChangeEventRecorder events;
    events.listen(parameter);

    // 1 and 0 are the values a fresh parameter already has, so neither call is a change and
    // neither may produce an event.
    parameter.setTransferableDataBehavior(1, true, caller);
    parameter.setDetailOption(0, caller);
    const ValueType* current = &parameter.getDefaultValue();
    // Hands the parameter the very object it already owns. The setter has to notice this and keep
    // the object: deleting the old value first would leave it holding a dangling pointer.
    parameter.setDefaultValue(std::unique_ptr<ValueType>(const_cast<ValueType*>(current)), caller);
    EXPECT_TRUE(events.records.empty());
    EXPECT_EQ(&parameter.getDefaultValue(), current);

    parameter.setTransferableDataBehavior(3, false, caller);
    // A null originator is still announced. Silence comes from the special silent originator, not
    // from the lack of one.
    parameter.setDetailOption(4, Iid::null());
    parameter.setDefaultValue(std::make_unique<Int>(2), caller);
    const SmartPointer<Array> list = offOnList();
    parameter.setValueList(list, caller);
    // Setting the same list object again is no change, so these five calls give four events.
    parameter.setValueList(list, caller);
    // Must be an ASSERT, because records are accessed by index further down.
    ASSERT_EQ(events.keys(), (std::vector<std::u16string>{u"transferableDataBehavior", u"detailOption", u"default",
                                                          u"valuelist"}));
    for (const auto& record : events.records) {
        EXPECT_EQ(record.sender, parameter.getIid());
        EXPECT_EQ(record.kind, -1);
        EXPECT_EQ(record.identifier, u"p");
        EXPECT_TRUE(record.third.empty());
    }
    EXPECT_EQ(events.records[1].originator, Iid::null());
    EXPECT_EQ(events.records[2].originator, caller);

    // The silent originator changes the value without a word.
    events.records.clear();
    parameter.setTransferableDataBehavior(9, false, silent);
    // A null default is allowed and removes the value, after which hasDefaultValue answers false.
    parameter.setDefaultValue(nullptr, silent);
    EXPECT_EQ(parameter.getTransferableDataBehavior(), 9);
    EXPECT_FALSE(parameter.hasDefaultValue());
    EXPECT_TRUE(events.records.empty());

    // Reading announces that anything may have changed.
    Array form;
    parameter.addToArray(form);
    // The flag decides about the announcement: true posts a single event with an empty key and a
    // null originator, false posts none. Two reads therefore leave one record.
    parameter.fromArray(form, true);
    parameter.fromArray(form, false);
    ASSERT_EQ(events.records.size(), 1u);
    EXPECT_EQ(events.records[0].key, u"");
    EXPECT_EQ(events.records[0].originator, Iid::null());
}

TEST(Parameter, DefaultValueAndTypeComeFromTheDefaultElseFromTheValueList)
{
    TextParameter withDefault(u"d", std::make_unique<Double>(2.5, 1));
    EXPECT_EQ(withDefault.getDefaultValue().toDouble(false), 2.5);
    EXPECT_TRUE(withDefault.getTypeInfo().contains(TypeInfo(ValueTypeIds::Double, 1)));

    // Without a default the first list element is used, here Off with the value 0, and the type
    // information comes from the list as well.
    TextParameter listOnly(u"l", nullptr, offOnList());
    EXPECT_EQ(listOnly.getDefaultValue().toInt(false), 0);
    EXPECT_TRUE(listOnly.getTypeInfo().contains(TypeInfo(ValueTypeIds::Int, 0)));
    // The list stands in for the default only where it is read, not where values are made.
    Array data;
    EXPECT_TRUE(raises([&] { listOnly.createValues(data, caller); }, kvr::base::cat::MSG_NoDefaultValueAvailable));
    EXPECT_TRUE(raises([&] { listOnly.checkValues(data, caller); }, kvr::base::cat::MSG_NoDefaultValueAvailable));

    // With neither source the two getters fail with different messages, so callers can tell a
    // missing value from missing type information.
    TextParameter neither(u"n");
    EXPECT_TRUE(raises([&] { neither.getDefaultValue(); }, kvr::base::cat::MSG_FunctionNotImplemented));
    EXPECT_TRUE(raises([&] { neither.getTypeInfo(); }, kvr::base::cat::MSG_TypeInformationUnavailable));

    // An empty list still counts as a list. The getter goes on to its first element and fails on
    // the index, not with the message for a missing default.
    TextParameter emptyList(u"e", nullptr, makeSmartPointer<Array>());
    EXPECT_TRUE(raises([&] { emptyList.getDefaultValue(); }, kvr::base::cat::MSG_IndexOutOfRange));
}

TEST(Parameter, CreateValuesAddsTheMissingElementAndChecksIt)
{
    TextParameter parameter(u"length", std::make_unique<Double>(7.0, 1));
    Array data;
    // An unrelated element comes first, to show that the new one is appended at index 1 and that
    // the array is not rebuilt.
    data.addInt(u"before", 1, silent);
    parameter.createValues(data, caller);
    ASSERT_EQ(data.getSize(), 2u);
    EXPECT_EQ(data.getId(1), u"length");
    EXPECT_EQ(data.getDouble(1), 7.0);
    EXPECT_EQ(data.getQuantityId(1), 1);
    EXPECT_NE(data.getValue(1), &parameter.getDefaultValue());

    // Puts an Int without the quantity under the parameter's identifier. The second createValues
    // must find it and convert it in place: the 3 becomes Double 3.0 with quantity 1, and neither
    // a third element nor the default 7.0 appears.
    data.setValue(1, std::make_unique<Int>(3), u"length", silent);
    parameter.createValues(data, caller);
    ASSERT_EQ(data.getSize(), 2u);
    EXPECT_EQ(data.getType(1), ValueTypeIds::Double);
    EXPECT_EQ(data.getDouble(1), 3.0);
    EXPECT_EQ(data.getQuantityId(1), 1);
}

TEST(Parameter, CheckValuesBringsTheElementToTheDefaultsType)
{
    // One starting element and the state expected after checkValues. For the reference case the
    // value is not compared, so its 0 has no meaning.
    struct Case {
        const char* name;
        std::function<void(Array&)> fill;
        std::int32_t type;
        double value;
    };
    // The default is Double 7.0 with quantity 2. Int 4 can be converted and keeps its number as
    // 4.0, while abc cannot and gives way to 7.0. A Double of 5.0 keeps its number and just
    // receives the quantity.
    const Case cases[] = {
        {"convertible in place", [](Array& a) { a.addInt(u"x", 4, silent); }, ValueTypeIds::Double, 4.0},
        {"text that is no number is replaced",
         [](Array& a) { a.addWString(u"x", u"abc", silent); }, ValueTypeIds::Double, 7.0},
        {"right type, wrong quantity", [](Array& a) { a.addDouble(u"x", 5.0, silent); }, ValueTypeIds::Double, 5.0},
        {"reference left alone", [](Array& a) { a.addElement(std::make_unique<ReferenceValue>(), u"x", silent); },
         ValueTypeIds::Reference, 0},
    };
    // Once in the middle of the array and once as its last element.
    for (const Case& c : cases)
        for (const bool last : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (last ? ", last" : ", middle"));
            TextParameter parameter(u"x", std::make_unique<Double>(7.0, 2));
            Array data;
            data.addInt(u"first", 1, silent);
            c.fill(data);
            if (!last)
                data.addInt(u"last", 1, silent);
            parameter.checkValues(data, caller);
            // The size must stay the same, since a replacement that removed and appended the
            // element would change the position of x whenever another element follows it.
            ASSERT_EQ(data.getSize(), last ? 2u : 3u);
            EXPECT_EQ(data.getId(1), u"x");
            EXPECT_EQ(data.getType(1), c.type);
            if (c.type == ValueTypeIds::Double) {
                EXPECT_EQ(data.getDouble(1), c.value);
                EXPECT_EQ(data.getQuantityId(1), 2);
            }
        }

    // Unlike createValues, checkValues does not add a missing element. It raises an error, so
    // values have to be created before they are checked.
    TextParameter missing(u"missing", std::make_unique<Double>(1.0));
    Array data;
    data.addWString(u"other", u"abc", silent);
    EXPECT_TRUE(raises([&] { missing.checkValues(data, caller); }, kvr::base::cat::MSG_IdentifierDoesNotExist));
}

TEST(Parameter, CheckValuesRefusesAStoredObjectOfAnotherClass)
{
    // The default holds a stored object, and its class is what later elements are measured
    // against.
    TextParameter parameter(u"s",
                            std::make_unique<StorableValue>(SmartPointer<Storable>(makeSmartPointer<TextParameter>())));
    Array data;
    // Another object of the same class with a different identifier passes: the class counts, not
    // the contents.
    data.addStorable(u"s", makeSmartPointer<TextParameter>(u"other"), silent);
    EXPECT_NO_THROW(parameter.checkValues(data, caller));
    // LogFileData is storable too, so the value type still matches and the class of the object
    // inside is what makes the check fail.
    data.setValue(0, std::make_unique<StorableValue>(SmartPointer<Storable>(makeSmartPointer<LogFileData>())), u"s",
                  silent);
    EXPECT_TRUE(raises([&] { parameter.checkValues(data, caller); }, kvr::base::cat::MSG_TypesDoNotMatch));
}

TEST(Parameter, ValueListMapsValuesToTextsAndChecksTextsExactly)
{
    TextParameter parameter(u"mode", std::make_unique<Int>(0), offOnList());
    Array data;
    data.addInt(u"other", 0, silent);
    data.addInt(u"mode", 1, silent);
    data.addDouble(u"double", 1.0, silent);
    // Index -1 means that the element is looked up by the parameter's own identifier. That finds
    // mode with the value 1, hence On. An explicit index is taken as given, whatever the element
    // is called, so index 0 gives Off.
    EXPECT_EQ(parameter.valueToWString(data, -1), u"On");
    EXPECT_EQ(parameter.valueToWString(data, 0), u"Off");
    // The Double 1.0 is not matched with the list's Int 1, although the numbers are equal.
    EXPECT_TRUE(raises([&] { parameter.valueToWString(data, 2); }, kvr::base::cat::MSG_ValueIsNotInList));

    // Returns 0 for an accepted text and 5 for one that is not in the list. Letter case counts,
    // and the empty text gets no special treatment.
    EXPECT_EQ(parameter.validate(u"On"), 0);
    EXPECT_EQ(parameter.validate(u"on"), 5);
    EXPECT_EQ(parameter.validate(u""), 5);

    // Without a list the class's own text form and check apply.
    TextParameter plain(u"text", std::make_unique<WString>(u"a"));
    Array texts;
    texts.addWString(u"text", u"hello", silent);
    EXPECT_EQ(plain.valueToWString(texts, -1), u"hello");
    // This 1 comes from the check of TextParameter itself, which refuses an empty text. A list
    // replaces that check, which is why the empty text gave 5 above.
    EXPECT_EQ(plain.validate(u""), 1);
    EXPECT_EQ(plain.validate(u"x"), 0);
}

TEST(Parameter, ValueListTextsAreComparedWithTheirTranslations)
{
    // The translation table is shared by the whole program. It has to be reset at the end, or
    // later tests that expect On to be valid would get 5.
    kvr::setTranslation(u"Test", u"ts", kvr::Vrmbc());
    kvr::addTranslation(u"On", u"An");
    TextParameter parameter(u"mode", std::make_unique<Int>(0), offOnList());
    EXPECT_EQ(parameter.validate(u"An"), 0);
    // Once a text has a translation, the original is no longer accepted as input.
    EXPECT_EQ(parameter.validate(u"On"), 5);
    kvr::resetTranslation();
}

TEST(Parameter, DuplicateHasItsOwnIdentityDefaultAndValueList)
{
    TextParameter original(u"mode", std::make_unique<Int>(0), offOnList());
    ChangeEventRecorder events;
    events.listen(original);
    // The copy must share nothing that can be changed: it gets a new Iid, its own default object
    // and its own list.
    const SmartPointer<Storable> copy = original.duplicate();
    auto& duplicate = dynamic_cast<TextParameter&>(*copy);
    EXPECT_NE(duplicate.getIid(), original.getIid());
    EXPECT_EQ(duplicate.getIdentifier(), u"mode");
    EXPECT_NE(&duplicate.getDefaultValue(), &original.getDefaultValue());
    ASSERT_NE(duplicate.getValueList(), original.getValueList());
    // Adding a third entry to the copy's list is the actual proof of separation, as the original
    // must still count 2.
    duplicate.getValueList()->addInt(u"Auto", 2, silent);
    EXPECT_EQ(original.getValueList()->getSize(), 2u);
    // The recorder listens to the original. Listeners are not carried over, so a change of the
    // copy stays unheard.
    duplicate.setDetailOption(5, caller);
    EXPECT_TRUE(events.records.empty());
}

} // namespace
