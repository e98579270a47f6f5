#include "kvr/base/custom/ContainerParameter.h"
#include "kvr/base/custom/CustomizableParameter.h"
#include "kvr/base/custom/PSetParameter.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/Messages.h"
#include "kvr/base/param/ParameterCreationOptions.h"

#include "support/ParameterTestSupport.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::test::TextParameter;
using testsupport::raisedBy;
using testsupport::raises;

using kvr::test::silent;
using kvr::test::nobody;

SmartPointer<Parameter> text(const std::u16string& identifier, const std::u16string& defaultText, bool editable = true)
{
    const auto parameter = makeSmartPointer<TextParameter>(identifier, std::make_unique<WString>(defaultText));
    if (!editable) {
        Array form;
        parameter->addToArray(form);
        form.setBool(u"editable", false, silent);
        parameter->fromArray(form, false);
    }
    return parameter;
}

// A set of the texts "a" (default "A") and "b" (default "B").
SmartPointer<ParameterSet> textSet()
{
    const auto set = makeSmartPointer<ParameterSet>();
    set->addParameter(text(u"a", u"A"), silent);
    set->addParameter(text(u"b", u"B"), silent);
    return set;
}

PSetParameter psetParameter(const SmartPointer<ParameterSet>& set, const SmartPointer<SummaryFormat>& format = {})
{
    return PSetParameter(u"nested", u"Nested", true, true, u"", u"", u"", set, TypeInfoList(), format);
}

// A settings object of two texts that makes a parameter for each; with `failAfterFirst`
// making the second one fails.
class Pair : public Customizable {
public:
    static constexpr kvr::Uid uid = 0x2fff1;
    explicit Pair(bool failAfterFirst = false, bool secondEditable = true)
        : failAfterFirst_(failAfterFirst), secondEditable_(secondEditable)
    {
        addWString(u"a", u"first", silent);
        addWString(u"b", u"second", silent);
        markChanged();
    }
    kvr::Uid getUid() const override { return uid; }
    std::u16string getTypeName() const override { return u"Pair"; }

    void createParameterSet(const ParameterCreationOptions&, ParameterSet& set, const kvr::Iid& originator) override
    {
        set.addParameter(text(u"a", u""), originator);
        if (failAfterFirst_)
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_FunctionNotImplemented),
                                 KVR_SITE(cat::FNC_createValues, cat::CLS_ContainerParameter));
        set.addParameter(text(u"b", u"", secondEditable_), originator);
    }
    SmartPointer<SummaryFormat> getSummary() const override
    {
        auto format = makeSmartPointer<SummaryFormat>(kvr::markDeveloperText(u"%1 & %2"));
        format->addParameter(u"a", 0).addParameter(u"b", 0);
        return format;
    }

private:
    bool failAfterFirst_;
    bool secondEditable_;
};

TEST(ContainerParameter, CreatesTheNestedValuesOnceFromTheNestedDefaults)
{
    PSetParameter parameter = psetParameter(textSet());
    Array data;
    parameter.createValues(data, silent);
    ASSERT_EQ(data.getSize(), 1u);
    const SmartPointer<Array> nested = data.getArray(u"nested");
    EXPECT_EQ(nested->getWString(u"a"), u"A");
    EXPECT_EQ(nested->getWString(u"b"), u"B");
    parameter.createValues(data, silent);
    EXPECT_EQ(data.getSize(), 1u);
    EXPECT_EQ(data.getArray(u"nested").get(), nested.get());

    PSetParameter withoutSet = psetParameter({});
    Array other;
    withoutSet.createValues(other, silent);
    EXPECT_EQ(other.getType(u"nested"), ValueTypeIds::Nil);
}

TEST(ContainerParameter, CheckingBindsTheNestedSetOrReplacesAnElementOfAnotherType)
{
    PSetParameter parameter = psetParameter(textSet());
    Array data;
    EXPECT_TRUE(raises([&] { parameter.checkValues(data, silent); }, cat::MSG_IdentifierDoesNotExist));

    const SmartPointer<ParameterSet> set = parameter.getParameterSet();
    set->createValues(*set->getValues(), silent);
    set->getValues()->setWString(0u, u"own", silent);
    data.addInt(u"before", 0, silent);
    data.addInt(u"nested", 5, silent);
    data.addInt(u"after", 0, silent);
    parameter.checkValues(data, silent);
    ASSERT_EQ(data.getSize(), 3u);
    EXPECT_EQ(data.getId(1), u"nested");
    EXPECT_EQ(data.getArray(1u).get(), set->getValues().get());
    EXPECT_EQ(data.getArray(1u)->getWString(u"a"), u"own");

    const SmartPointer<Array> own = makeSmartPointer<Array>();
    own->addWString(u"a", u"x", silent);
    own->addInt(u"b", 1, silent);
    data.setArray(u"nested", own, silent);
    parameter.checkValues(data, silent);
    EXPECT_EQ(parameter.getParameterSet()->getValues().get(), own.get()) << "bound to the element's array";
    EXPECT_EQ(own->getType(u"b"), ValueTypeIds::WString) << "and checked there";
}

TEST(ContainerParameter, RefusesTextEditingAndValueLists)
{
    PSetParameter parameter = psetParameter(textSet());
    Array data;
    EXPECT_EQ(parameter.validateEditValue(u"anything"), 4);
    EXPECT_EQ(parameter.wstringToEditValue(u"x", data, 0, true, silent), 0);
    EXPECT_EQ(data.getSize(), 0u);
    std::u16string message;
    ValidationMessageRecord record{};
    EXPECT_TRUE(raises([&] { parameter.getEditValueValidationMessage(1, message, record); }, cat::MSG_InvalidArgument));
    EXPECT_TRUE(
        raises([&] { parameter.setValueList(makeSmartPointer<Array>(), silent); }, cat::MSG_FunctionNotImplemented));
}

TEST(ContainerParameter, StoredFormKeepsTheSetAndTheTypes)
{
    PSetParameter parameter(u"nested", u"Nested", true, true, u"", u"", u"", textSet(),
                            TypeInfoList(TypeInfo::forClass(Customizable::uid, ValueTypeIds::Array)), {});
    const SmartPointer<Array> form = parameter.toArray();
    PSetParameter read;
    read.fromArray(*form, false);
    EXPECT_EQ(read.getTypeInfo().getEntries(), parameter.getTypeInfo().getEntries());
    ASSERT_TRUE(read.isParameterSetAvailable());
    EXPECT_EQ(read.getParameterSet()->getParameterCount(), 2u);

    const TypeInfoList sharing = read.getTypeInfo();
    Array withoutSet;
    withoutSet.appendArray(*form, false, silent);
    withoutSet.remove(u"typeInfoList", silent);
    withoutSet.setValue(u"parameterSet", std::make_unique<Nil>(), silent);
    read.fromArray(withoutSet, false);
    EXPECT_TRUE(read.getTypeInfo().isEmpty());
    EXPECT_EQ(sharing.getCount(), 1u) << "a list that shared the body keeps its entries";
    EXPECT_FALSE(read.isParameterSetAvailable());
}

TEST(PSetParameter, CopiesShareTheSummaryFormatAndCopyTheSet)
{
    const auto format = makeSmartPointer<SummaryFormat>(kvr::markDeveloperText(u"%1/%2"));
    format->addParameter(u"a", 0).addParameter(u"b", 0);
    PSetParameter parameter = psetParameter(textSet(), format);
    const SmartPointer<PSetParameter> copy = smartDowncast<PSetParameter>(parameter.duplicate());
    Array data;
    EXPECT_EQ(copy->getSummaryFormat(data).get(), format.get());
    EXPECT_NE(copy->getParameterSet().get(), parameter.getParameterSet().get());
    EXPECT_EQ(psetParameter(textSet()).getSummaryFormat(data).get(), SummaryFormat::getEmpty().get());

    parameter.createValues(data, silent);
    parameter.checkValues(data, silent);
    EXPECT_EQ(parameter.getSummaryText(data), u"A/B");
}

TEST(CustomizableParameter, DescribesASettingsObjectThroughItsParameterSet)
{
    const SmartPointer<Customizable> pair(new Pair);
    const SmartPointer<Parameter> made =
        pair->createParameter(u"pair", u"Pair", ParameterCreationOptions(true, true), u"", u"", u"", 4);
    ASSERT_EQ(made->getUid(), CustomizableParameter::uid);
    auto& parameter = static_cast<CustomizableParameter&>(*made);
    EXPECT_EQ(parameter.getTransferableDataBehavior(), 4);
    const SmartPointer<ParameterSet> set = parameter.getParameterSet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getParameter(0u)->getTransferableDataBehavior(), 1);
    EXPECT_EQ(set->getIdentifier(), u"196593");
    EXPECT_EQ(set->getName(), u"Pair");
    EXPECT_EQ(set->getValues().get(), pair.get());
    EXPECT_EQ(parameter.getTypeInfo().getEntries(), std::vector<TypeInfo>{pair->getTypeInfo()});
    EXPECT_FALSE(parameter.hasDefaultValue());

    Array data;
    EXPECT_TRUE(raises([&] { parameter.createValues(data, silent); }, cat::MSG_FunctionNotImplemented));
    data.addArray(u"pair", pair, silent);
    parameter.createValues(data, silent);
    EXPECT_EQ(data.getSize(), 1u);
    EXPECT_EQ(parameter.editValueToWString(data, 0), u"first & second");

    const SmartPointer<Customizable> failing(new Pair(true));
    const CustomizableParameter partial(u"p", u"P", ParameterCreationOptions(true, true), u"", u"", u"", failing);
    EXPECT_EQ(partial.getParameterSet()->getParameterCount(), 1u) << "what was made before the failure";
}

TEST(CustomizableParameter, IsEditableWhileOneOfItsChildrenIs)
{
    struct Case {
        SmartPointer<Customizable> object;
        std::int32_t state;
    };
    const ParameterCreationOptions options(true, true);
    const Case cases[] = {
        {SmartPointer<Customizable>(new Pair(false, false)), 2},
        {SmartPointer<Customizable>(new Customizable), 1},
        {SmartPointer<Customizable>(), 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("case " + std::to_string(&row - &cases[0]));
        const CustomizableParameter parameter(u"p", u"P", options, u"", u"", u"", row.object);
        EXPECT_EQ(parameter.getEditableState(), row.state);
        EXPECT_TRUE(parameter.isEditable());
    }

    CustomizableParameter noneEditable(u"p", u"P", options, u"", u"", u"", SmartPointer<Customizable>(new Pair));
    for (std::uint32_t i = 0; i < 2; ++i) {
        const SmartPointer<Parameter> child = noneEditable.getParameterSet()->getParameter(i);
        Array form;
        child->addToArray(form);
        form.setBool(u"editable", false, silent);
        child->fromArray(form, false);
    }
    EXPECT_EQ(noneEditable.getEditableState(), 0);
    EXPECT_FALSE(noneEditable.isEditable());
    noneEditable.setEditableFollowsChildren(false, silent);
    EXPECT_TRUE(noneEditable.isEditable());

    const CustomizableParameter readOnly(u"p", u"P", ParameterCreationOptions(false, true), u"", u"", u"", {});
    EXPECT_FALSE(readOnly.isEditable());
}

TEST(CustomizableParameter, SummaryFormatFailuresAreWrapped)
{
    const CustomizableParameter parameter(u"p", u"P", ParameterCreationOptions(true, true), u"", u"", u"",
                                          SmartPointer<Customizable>(new Pair));
    Array data;
    data.addNil(u"p", silent);
    EXPECT_EQ(parameter.getSummaryFormat(data).get(), SummaryFormat::getEmpty().get());
    EXPECT_EQ(parameter.getSummaryFormat(data)->getArgumentCount(), 0u);

    data.setArray(u"p", makeSmartPointer<Array>(), silent);
    const auto e = raisedBy([&] { parameter.getSummaryFormat(data); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getMessageEntry()->id, cat::MSG_ErrorGettingSummaryFormat.id);
    ASSERT_NE(e->getCause(), nullptr);
    EXPECT_EQ(e->getCause()->getMessageEntry()->id, cat::MSG_ValueIsNotACustomizable.id);

    Array without;
    EXPECT_TRUE(raises([&] { parameter.getSummaryFormat(without); }, cat::MSG_ErrorGettingSummaryFormat));
}

TEST(CustomizableParameter, StoredFormKeepsTheFollowingRule)
{
    CustomizableParameter parameter(u"p", u"P", ParameterCreationOptions(true, true), u"", u"", u"",
                                    SmartPointer<Customizable>(new Pair));
    parameter.setEditableFollowsChildren(false, silent);
    const SmartPointer<Array> form = parameter.toArray();
    CustomizableParameter read;
    EXPECT_TRUE(read.getEditableFollowsChildren());
    kvr::test::ChangeEventRecorder recorder;
    recorder.listen(read);
    read.fromArray(*form, true);
    EXPECT_FALSE(read.getEditableFollowsChildren());
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].key, u"");
    EXPECT_EQ(recorder.records[0].originator, read.getIid());
}

} // namespace
