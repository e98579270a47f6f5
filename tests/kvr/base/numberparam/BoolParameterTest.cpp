/*
 * Checks a parameter that edits a boolean through a list of two choices, and a separator that
 * takes a place in a parameter set without owning a value. An Array plays the edited data, whose
 * entries are found by index or by the parameter's identifier. The boolean parameter takes its
 * texts from its value list, which parameters of one built-in style share until one is duplicated.
 * Stored forms go out through toArray() and back through fromArray(), and a recorder has to listen
 * before the read to catch its change event.
 */
#include "kvr/base/numberparam/BoolParameter.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/param/SeparatorParameter.h"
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
using testsupport::raises;

// The identifier "flag" is what ties the parameter to an entry in the data when no index is given.
BoolParameter styled(std::int32_t style, bool defaultValue)
{
    return BoolParameter(style, defaultValue, u"flag", u"Flag", true, true, u"", u"", u"");
}

TEST(BoolParameter, IsEditedThroughItsTwoChoices)
{
    const BoolParameter parameter = styled(BoolParameter::NoYes, true);
    EXPECT_TRUE(parameter.getDefaultValue().toBool(false));
    EXPECT_EQ(parameter.getDefaultValue().getType(), ValueTypeIds::Bool);
    Array data;
    data.addBool(u"flag", false, silent);
    data.addBool(u"other", true, silent);
    // Index -1 looks the entry up by the identifier "flag", which is false and gives "No". Index 1
    // takes the second entry whatever its identifier, so "other" gives "Yes".
    EXPECT_EQ(parameter.valueToWString(data, -1), u"No");
    EXPECT_EQ(parameter.valueToWString(data, 1), u"Yes");
    EXPECT_EQ(parameter.validate(u"Yes"), 0);
    // Choices are matched exactly, including case; a text that is not in the list gives code 5.
    EXPECT_EQ(parameter.validate(u"yes"), 5);

    const BoolParameter own(u"own", u"Own", true, true, u"", u"", u"", u"off", u"on", false);
    EXPECT_EQ(own.valueToWString(data, 1), u"on");
    EXPECT_EQ(own.getValueList()->getSize(), 2u);
    // The list holds false first and true second, in line with the order of the two texts passed
    // in.
    EXPECT_FALSE(own.getValueList()->getBool(0u));
    EXPECT_TRUE(own.getValueList()->getBool(1u));

    const BoolParameter catalogue;
    // A default-constructed parameter has lower-case texts, unlike the "False" and "True" of the
    // FalseTrue style.
    EXPECT_EQ(catalogue.valueToWString(data, 0), u"false");
    EXPECT_FALSE(catalogue.getDefaultValue().toBool(false));
    EXPECT_TRUE(catalogue.isEditable());
    EXPECT_TRUE(catalogue.isVisible());
}

TEST(BoolParameter, WithoutAListItsOwnTextConversionsAreRefused)
{
    // Style 2 brings no value list, and without one there are no texts to convert to or from.
    BoolParameter parameter = styled(2, false);
    EXPECT_FALSE(parameter.hasValueList());
    Array data;
    data.addBool(u"flag", false, silent);
    std::u16string message;
    ValidationMessageRecord record{};
    // Showing, validating, explaining a code and writing all depend on the list, so each has to
    // raise the same message.
    const std::function<void()> calls[] = {
        [&] { parameter.valueToWString(data, -1); },
        [&] { parameter.validate(u"No"); },
        [&] { parameter.getEditValueValidationMessage(5, message, record); },
        [&] { parameter.wstringToEditValue(u"No", data, 0, true, caller); },
    };
    for (const auto& call : calls)
        EXPECT_TRUE(raises(call, kvr::base::cat::MSG_ValueListNotPresent));
    EXPECT_FALSE(data.getBool(0u));
}

TEST(BoolParameter, StylesShareOneListUntilCopied)
{
    const BoolParameter first = styled(BoolParameter::NoYes, false);
    const BoolParameter second = styled(BoolParameter::NoYes, true);
    // The pointers are compared, not the contents: one list serves the whole style, whatever the
    // default value.
    EXPECT_EQ(first.getValueList(), second.getValueList());
    EXPECT_NE(styled(BoolParameter::FalseTrue, false).getValueList(), first.getValueList());
    const BoolParameter own1(u"a", u"A", true, true, u"", u"", u"", u"off", u"on", false);
    const BoolParameter own2(u"a", u"A", true, true, u"", u"", u"", u"off", u"on", false);
    // Custom texts get a list for each parameter, even when the texts are equal.
    EXPECT_NE(own1.getValueList(), own2.getValueList());

    const SmartPointer<Storable> copy = first.duplicate();
    auto& duplicate = dynamic_cast<BoolParameter&>(*copy);
    EXPECT_NE(duplicate.getValueList(), first.getValueList());
    // Renames a choice in the duplicate only. Had the duplicate kept the shared list, "Nein" would
    // show up in every parameter of the style.
    duplicate.getValueList()->setIdAt(0, u"Nein", silent);
    EXPECT_EQ(second.getValueList()->getId(0), u"No");
}

TEST(BoolParameter, StoredFormIsTheParametersWithTheListItself)
{
    const BoolParameter parameter = styled(BoolParameter::FalseTrue, true);
    const SmartPointer<Array> form = parameter.toArray();
    EXPECT_EQ(form->getTypeUid(), BoolParameter::uid);
    EXPECT_EQ(form->getType(u"default"), ValueTypeIds::Bool);
    const SmartPointer<Array> list = form->getArray(u"valuelist");
    ASSERT_EQ(list->getSize(), 2u);
    EXPECT_EQ(list->getId(0), u"False");
    EXPECT_EQ(list->getId(1), u"True");
    // The list is written after all other entries, so it is the last one in the form.
    EXPECT_EQ(form->getId(form->getSize() - 1), u"valuelist");
    // The shared list is not left hanging in the array it was written into.
    EXPECT_EQ(list->getBackwardPointer(), nullptr);

    BoolParameter read;
    ChangeEventRecorder events;
    events.listen(read);
    read.fromArray(*form, true);
    // Reading takes over the array found in the form instead of copying it, so later changes to
    // the form's list reach the parameter.
    EXPECT_EQ(read.getValueList(), list);
    EXPECT_TRUE(read.getDefaultValue().toBool(false));
    ASSERT_EQ(events.records.size(), 1u);
    // The event carries a null originator, whereas a separator read the same way names itself.
    EXPECT_EQ(events.records[0].originator, Iid::null());
}

TEST(SeparatorParameter, DescribesNoValue)
{
    SeparatorParameter named(u"sep", u"Section", true);
    SeparatorParameter unnamed(u"", u"", false);
    EXPECT_TRUE(named.isSeparator());
    EXPECT_FALSE(named.isEditable());
    EXPECT_FALSE(named.hasEmptyName());
    EXPECT_TRUE(unnamed.hasEmptyName());
    EXPECT_FALSE(unnamed.isVisible());
    EXPECT_TRUE(named.getTypeInfo().toArray()->getSize() == 0);
    // There is no default to return, so asking for one raises an error; callers have to check
    // isSeparator() first.
    EXPECT_TRUE(raises([&] { named.getDefaultValue(); }, kvr::base::cat::MSG_FunctionNotImplemented));

    Array data;
    data.addInt(u"sep", 4, silent);
    EXPECT_EQ(named.editValueToWString(data, 0), u"");
    EXPECT_EQ(named.validateEditValue(u"anything"), 0);
    // Code 0 does not mean that something was stored: "7" is accepted and ignored, and the entry
    // stays at 4.
    EXPECT_EQ(named.wstringToEditValue(u"7", data, 0, true, caller), 0);
    EXPECT_EQ(data.getInt(0u), 4);
    std::u16string message;
    // Filled beforehand so that any write to the record would show.
    ValidationMessageRecord record{7, 8, 9};
    named.getEditValueValidationMessage(42, message, record);
    EXPECT_EQ(message, u"Should not happen");
    EXPECT_EQ(record, (ValidationMessageRecord{7, 8, 9}));

    // In a set its values are left alone.
    ParameterSet set;
    set.addParameter(SmartPointer<Parameter>(new SeparatorParameter(u"sep", u"Section", true)), silent);
    set.addParameter(SmartPointer<Parameter>(new SeparatorParameter(u"", u"", true)), silent);
    set.addParameter(SmartPointer<Parameter>(new BoolParameter(BoolParameter::NoYes, true, u"b", u"B", true, true,
                                                               u"", u"", u"")),
                     silent);
    Array values;
    // An entry that happens to share the separator's identifier. It must be neither converted nor
    // removed.
    values.addWString(u"sep", u"text", silent);
    set.createValues(values, caller);
    set.checkValues(values, caller);
    // The text that was there plus the value created for "b", which takes its default of true;
    // neither separator adds an entry.
    ASSERT_EQ(values.getSize(), 2u);
    EXPECT_EQ(values.getWString(u"sep"), u"text");
    EXPECT_TRUE(values.getBool(u"b"));
    // Separators do count as visible parameters, so two of them and the boolean make 3.
    EXPECT_EQ(set.getVisibleParameterCount(), 3u);
}

TEST(SeparatorParameter, ReadsTheParametersFormAndAnnouncesItselfAsOriginator)
{
    const SeparatorParameter original(u"sep", u"Section", false);
    const SmartPointer<Array> form = original.toArray();
    EXPECT_EQ(form->getTypeUid(), SeparatorParameter::uid);
    EXPECT_EQ(form->getSize(), 9u);
    SeparatorParameter read;
    ChangeEventRecorder events;
    events.listen(read);
    read.fromArray(*form, true);
    EXPECT_EQ(read.getName(), u"Section");
    EXPECT_FALSE(read.isVisible());
    // The default-constructed target is not editable, and reading the form does not change that.
    EXPECT_FALSE(read.isEditable());
    ASSERT_EQ(events.records.size(), 1u);
    // The separator passes its own id as originator, so a listener can tell which object announced
    // the change.
    EXPECT_EQ(events.records[0].originator, read.getIid());
    const SmartPointer<Storable> copy = read.duplicate();
    EXPECT_EQ(copy->getUid(), SeparatorParameter::uid);
}

} // namespace
