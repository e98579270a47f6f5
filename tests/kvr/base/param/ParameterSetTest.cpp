/*
 * Takes a ParameterSet through its uses: parameters are added and found by position or identifier,
 * an Array of values is filled or converted according to them, and the set is duplicated, stored
 * and read back. Much of it turns on who shares which object. The values array handed to a set is
 * held and converted in place, and a set read from an array shares its parameters with the source,
 * whereas duplicate makes new ones. Listeners receive events that carry a kind, a key and the
 * originator; setup steps use silent to stay out of the recorded events.
 */
#include "kvr/base/param/ParameterSet.h"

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

// Visibility is changed by way of the stored form: the parameter is written to an array, the one
// entry is replaced and the array is read back. The form has to be complete first, because
// fromArray takes the other properties from it as well.
SmartPointer<TextParameter> textParameter(const std::u16string& identifier, const std::u16string& defaultText,
                                          bool visible = true)
{
    auto parameter = makeSmartPointer<TextParameter>(identifier, std::make_unique<WString>(defaultText));
    if (!visible) {
        Array form;
        parameter->addToArray(form);
        form.setValue(u"visible", std::make_unique<Bool>(false), silent);
        parameter->fromArray(form, false);
    }
    return parameter;
}

// The default is a Double, so the Int values supplied in the tests below have to be converted when
// they are checked.
SmartPointer<Parameter> doubleParameter(const std::u16string& identifier, double value)
{
    return makeSmartPointer<TextParameter>(identifier, std::make_unique<Double>(value));
}

TEST(ParameterSet, ANewSetIsEmptyWithAnUntranslatedEmptyName)
{
    ParameterSet set;
    EXPECT_EQ(set.getIdentifier(), u"");
    // The empty name carries the mark of a developer text, so the raw name has to be compared with
    // the marked form; tr turns it into the plain empty text.
    EXPECT_EQ(set.getName(), kvr::markDeveloperText(u""));
    EXPECT_EQ(kvr::tr(set.getName()), u"");
    EXPECT_EQ(set.getParameterCount(), 0u);
    EXPECT_EQ(set.getVisibleParameterCount(), 0u);
    // A new set already has a values array, an empty one, and does not return null.
    ASSERT_TRUE(set.getValues());
    EXPECT_EQ(set.getValues()->getSize(), 0u);
    EXPECT_FALSE(set.hasDisplayData());
    EXPECT_TRUE(set.createIterator().isAtEnd());
    EXPECT_EQ(set.getUid(), 0x20008u);
    EXPECT_EQ(set.getTypeName(), u"ParameterSet");
}

TEST(ParameterSet, AddedParametersAreFoundByPositionAndIdentifier)
{
    ParameterSet set;
    ChangeEventRecorder events;
    // Listening starts before the first parameter is added, so that all four additions are
    // recorded.
    events.listen(set);
    const SmartPointer<TextParameter> a = textParameter(u"a", u"x");
    const SmartPointer<TextParameter> hidden = textParameter(u"hidden", u"y", false);
    set.addParameter(a, caller);
    set.addParameter(hidden, caller);
    // Identifiers must be unique unless they are empty: both nameless parameters are accepted,
    // while a second "a" is refused below. They can be reached by position.
    set.addParameter(textParameter(u"", u"1"), caller);
    set.addParameter(textParameter(u"", u"2"), caller);

    EXPECT_EQ(set.getParameterCount(), 4u);
    // The hidden parameter counts among the four but not among the visible three; lookup and
    // iteration find it all the same.
    EXPECT_EQ(set.getVisibleParameterCount(), 3u);
    EXPECT_EQ(set.getParameter(0), a);
    EXPECT_EQ(set.getParameter(u"hidden"), hidden);
    const ParameterSet& constSet = set;
    EXPECT_EQ(constSet.getParameter(u"a").get(), a.get());
    EXPECT_TRUE(raises([&] { set.getParameter(u"none"); }, kvr::base::cat::MSG_ItemNotFound));
    // Four parameters have the positions 0 to 3, so 4 is the first one out of range.
    EXPECT_TRUE(raises([&] { set.getParameter(4); }, kvr::base::cat::MSG_IndexOutOfRange));

    std::vector<Parameter*> walked;
    // The iterator visits the parameters in the order in which they were added.
    for (ParameterIterator it = set.createIterator(); !it.isAtEnd(); ++it)
        walked.push_back(it.getParameter().get());
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[1], hidden.get());

    ASSERT_EQ(events.records.size(), 4u);
    EXPECT_EQ(events.records[0].kind, ParameterSet::ParameterAdded);
    EXPECT_EQ(events.records[0].key, u"parameter");
    // The third text of the event is the identifier of the added parameter, empty for the nameless
    // ones.
    EXPECT_EQ(events.records[0].third, u"a");
    EXPECT_EQ(events.records[0].sender, set.getIid());
    EXPECT_EQ(events.records[0].originator, caller);
    EXPECT_EQ(events.records[3].third, u"");

    // A second parameter of one identifier is refused and changes nothing.
    events.records.clear();
    // The duplicate is detected before anything is stored or announced, so the set stays usable
    // after the exception.
    EXPECT_TRUE(raises([&] { set.addParameter(textParameter(u"a", u"z"), caller); }, kvr::base::cat::MSG_UnableToAdd));
    EXPECT_EQ(set.getParameterCount(), 4u);
    EXPECT_EQ(set.getParameter(u"a"), a);
    EXPECT_TRUE(events.records.empty());
}

TEST(ParameterSet, AStoredObjectThatIsNoParameterIsAnInternalError)
{
    ParameterSet set;
    Array form;
    // Writing the empty set first supplies the "parameters" array. getArray returns the array
    // inside the form, so the object added to it is part of what the set reads.
    set.addToArray(form);
    form.getArray(u"parameters")->addStorable(u"log", makeSmartPointer<LogFileData>(), silent);
    // Reading does not look at the types of the stored objects. The mistake surfaces when an
    // element is fetched as a Parameter, by index or through the iterator.
    set.fromArray(form, false);
    EXPECT_THROW(set.getParameter(0), kvr::FatalException);
    EXPECT_THROW(set.createIterator().getParameter(), kvr::FatalException);
}

TEST(ParameterSet, IdentifierAndNameChangesAreAnnounced)
{
    struct Case {
        std::u16string identifier, name;
        std::u16string newIdentifier;
        bool alsoName;
        std::vector<std::u16string> keys;
    };
    // Identifier and name are compared separately, and each is reported if it really changes. In
    // the third case the identifier stays "a" while the name moves from "n" to "a", so the name
    // alone is reported; in the fourth both already match.
    const Case cases[] = {
        {u"a", u"n", u"b", false, {u"identifier"}},
        {u"a", u"n", u"b", true, {u"identifier", u"name"}},
        {u"a", u"n", u"a", true, {u"name"}},
        {u"a", u"a", u"a", true, {}},
        {u"a", u"n", u"a", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        ParameterSet set;
        // The starting state is set silently and before listening, so the recorder sees nothing
        // but the call under test.
        set.setIdentifier(c.identifier, false, silent);
        set.setName(c.name, silent);
        ChangeEventRecorder events;
        events.listen(set);
        set.setIdentifier(c.newIdentifier, c.alsoName, caller);
        EXPECT_EQ(events.keys(), c.keys);
        EXPECT_EQ(set.getIdentifier(), c.newIdentifier);
        EXPECT_EQ(set.getName(), c.alsoName ? c.newIdentifier : c.name);
        for (const auto& record : events.records) {
            // Events are sent after the change and carry the new identifier. The old one travels
            // in the third text of the identifier event, which a listener needs to find entries
            // filed under it.
            EXPECT_EQ(record.identifier, c.newIdentifier);
            EXPECT_EQ(record.kind, record.key == u"identifier" ? ParameterSet::IdentifierChanged
                                                              : ParameterSet::NameChanged);
            EXPECT_EQ(record.third, record.key == u"identifier" ? c.identifier : u"");
        }
    }
}

TEST(ParameterSet, SetValuesChecksBeforeItAnnounces)
{
    ParameterSet set;
    set.addParameter(doubleParameter(u"d", 1.5), silent);
    auto values = makeSmartPointer<Array>();
    values->addInt(u"d", 4, silent);

    // The listener shares the array with the set and notes the element's type at the moment of the
    // event. Looking at the type after setValues had returned could not show whether conversion or
    // announcement came first.
    struct Listener {
        SmartPointer<Array> values;
        std::vector<std::int32_t> typesSeen;
        bool onChange(ChangeEvent& event)
        {
            EXPECT_EQ(event.getIndex(), ParameterSet::ValuesChanged);
            EXPECT_EQ(event.getText(1), u"values");
            typesSeen.push_back(values->getType(0));
            return true;
        }
    } listener{values, {}};
    set.addListener(&listener, &Listener::onChange);

    // The Int 4 has become a Double by the time the event arrives. Setting the same array again is
    // announced again, and it still shows a Double because the first call converted the array
    // itself.
    set.setValues(values, true, caller);
    set.setValues(values, false, caller);
    EXPECT_EQ(set.getValues(), values);
    EXPECT_EQ(listener.typesSeen, (std::vector<std::int32_t>{ValueTypeIds::Double, ValueTypeIds::Double}));

    // Without the check nothing is converted.
    auto unchecked = makeSmartPointer<Array>();
    unchecked->addInt(u"d", 4, silent);
    // The listener must look at the new array before setValues is called, as the event arrives
    // during that call.
    listener.values = unchecked;
    set.setValues(unchecked, false, caller);
    EXPECT_EQ(listener.typesSeen.back(), ValueTypeIds::Int);
    // checkValues without an array works on the one the set holds, so the change is visible
    // through unchecked.
    set.checkValues(caller);
    EXPECT_EQ(unchecked->getType(0), ValueTypeIds::Double);
}

TEST(ParameterSet, CreateValuesSkipsReferencesAndStopsAtTheFirstFailure)
{
    ParameterSet set;
    set.addParameter(doubleParameter(u"a", 1.0), silent);
    set.addParameter(doubleParameter(u"ref", 2.0), silent);
    set.addParameter(doubleParameter(u"c", 3.0), silent);
    Array values;
    // The reference is already there when the values are created. It is left alone, and just "a"
    // and "c" are added, which makes three elements.
    values.addElement(std::make_unique<ReferenceValue>(), u"ref", silent);
    set.createValues(values, caller);
    ASSERT_EQ(values.getSize(), 3u);
    EXPECT_EQ(values.getType(u"ref"), ValueTypeIds::Reference);
    EXPECT_EQ(values.getDouble(u"a"), 1.0);
    EXPECT_EQ(values.getDouble(u"c"), 3.0);

    // checkValues skips the reference too, and a missing element ends the walk.
    ParameterSet checked;
    // The order of the parameters matters: "a" comes before the missing one and "c" after it.
    checked.addParameter(doubleParameter(u"ref", 2.0), silent);
    checked.addParameter(doubleParameter(u"a", 1.0), silent);
    checked.addParameter(doubleParameter(u"missing", 1.0), silent);
    checked.addParameter(doubleParameter(u"c", 1.0), silent);
    Array partial;
    partial.addElement(std::make_unique<ReferenceValue>(), u"ref", silent);
    partial.addInt(u"a", 5, silent);
    partial.addInt(u"c", 6, silent);
    EXPECT_TRUE(raises([&] { checked.checkValues(partial, caller); }, kvr::base::cat::MSG_IdentifierDoesNotExist));
    // The walk follows the parameters and nothing is rolled back: "a" has been converted when the
    // exception is raised, "c" has not been reached. After a failure the array may be partly
    // converted.
    EXPECT_EQ(partial.getType(u"a"), ValueTypeIds::Double);
    EXPECT_EQ(partial.getType(u"c"), ValueTypeIds::Int);

    ParameterSet noDefault;
    // A parameter without a default gives createValues nothing to add, so it raises an exception.
    noDefault.addParameter(makeSmartPointer<TextParameter>(u"n"), silent);
    EXPECT_TRUE(raises([&] { noDefault.createValues(values, caller); }, kvr::base::cat::MSG_NoDefaultValueAvailable));
}

TEST(ParameterSet, DuplicateCopiesEveryParameterAndStartsWithoutValues)
{
    ParameterSet set;
    set.setIdentifier(u"set", true, silent);
    const SmartPointer<TextParameter> a = textParameter(u"a", u"x");
    set.addParameter(a, silent);
    set.addParameter(textParameter(u"", u"y"), silent);
    // The set is given filled values so that the empty array of the duplicate means something.
    auto values = makeSmartPointer<Array>();
    set.createValues(*values, silent);
    set.setValues(values, false, silent);

    const SmartPointer<Storable> copy = set.duplicate();
    // The cast to a reference throws if the duplicate is not a ParameterSet, which would fail the
    // test at this point.
    auto& duplicate = dynamic_cast<ParameterSet&>(*copy);
    // The copy has an identity of its own, so events of the two sets can be told apart.
    EXPECT_NE(duplicate.getIid(), set.getIid());
    EXPECT_EQ(duplicate.getIdentifier(), u"set");
    EXPECT_EQ(duplicate.getName(), u"set");
    EXPECT_EQ(duplicate.getValues()->getSize(), 0u);
    ASSERT_EQ(duplicate.getParameterCount(), 2u);
    const SmartPointer<Parameter> copied = duplicate.getParameter(u"a");
    EXPECT_NE(copied, a);
    EXPECT_NE(duplicate.getParameter(1), set.getParameter(1));
    // Changing the copied parameter must not show in the source: new pointers alone would not
    // prove that their contents are separate.
    copied->setDetailOption(7, silent);
    EXPECT_EQ(a->getDetailOption(), 0);
}

TEST(ParameterSet, StoredFormCarriesIdentifierNameAndTheParameterArray)
{
    ParameterSet set;
    set.setIdentifier(u"set", false, silent);
    set.setName(u"Set name", silent);
    set.addParameter(textParameter(u"a", u"x"), silent);
    const SmartPointer<Array> form = set.toArray();
    EXPECT_EQ(form->getTypeUid(), ParameterSet::uid);
    // Exactly three entries are stored; the values are not part of the form.
    ASSERT_EQ(form->getSize(), 3u);
    EXPECT_EQ(form->getId(0), u"identifier");
    EXPECT_EQ(form->getId(1), u"name");
    EXPECT_EQ(form->getId(2), u"parameters");

    ParameterSet read;
    ChangeEventRecorder events;
    events.listen(read);
    read.fromArray(*form, true);
    EXPECT_EQ(read.getIdentifier(), u"set");
    EXPECT_EQ(read.getName(), u"Set name");
    EXPECT_EQ(read.getParameterCount(), 1u);
    // The form carries the parameters themselves, so both sets now hold the same object and a
    // change through one is seen through the other. Use duplicate where separate parameters are
    // needed.
    EXPECT_EQ(read.getParameter(0), set.getParameter(0));
    // Reading with true sends a single event for the whole set, with kind -1, an empty key and the
    // null originator.
    ASSERT_EQ(events.records.size(), 1u);
    EXPECT_EQ(events.records[0].kind, -1);
    EXPECT_EQ(events.records[0].key, u"");
    EXPECT_EQ(events.records[0].originator, Iid::null());

    Array onlyIdentifier;
    onlyIdentifier.addWString(u"identifier", u"only", silent);
    // A missing name is taken from the identifier, and missing parameters leave the set empty. The
    // first set keeps its parameter, so reading must not clear a list that the two might share.
    read.fromArray(onlyIdentifier, false);
    EXPECT_EQ(read.getName(), u"only");
    EXPECT_EQ(read.getParameterCount(), 0u);
    EXPECT_EQ(set.getParameterCount(), 1u);
    EXPECT_EQ(events.records.size(), 1u);
}

TEST(ParameterSet, ConverterChangesAndTransferBehaviourReachEveryParameter)
{
    struct Converter : DisplayDataConverter {
        SmartPointer<Array> convert(const Array&) const override { return makeSmartPointer<Array>(); }
    };
    ParameterSet set;
    set.addParameter(textParameter(u"a", u"x"), silent);
    set.addParameter(textParameter(u"b", u"y"), silent);
    ChangeEventRecorder events;
    events.listen(set);
    const SmartPointer<DisplayDataConverter> converter(new Converter);
    set.setDisplayDataConverter(converter, caller);
    // Setting the converter it already has is not reported; setting it and removing it with
    // nullptr give the two events expected.
    set.setDisplayDataConverter(converter, caller);
    EXPECT_EQ(set.getDisplayDataConverter(), converter);
    // A converter alone does not produce display data.
    EXPECT_FALSE(set.hasDisplayData());
    set.setDisplayDataConverter(nullptr, caller);
    EXPECT_EQ(events.records.size(), 2u);
    EXPECT_EQ(events.records[0].kind, ParameterSet::DisplayDataConverterChanged);
    EXPECT_EQ(events.records[0].key, u"displayDataConverter");

    // The set passes the behaviour on to the parameters it holds at the time of the call.
    set.setTransferableDataBehavior(4, true, silent);
    EXPECT_EQ(set.getParameter(0)->getTransferableDataBehavior(), 4);
    EXPECT_EQ(set.getParameter(1)->getTransferableDataBehavior(), 4);
}

} // namespace
