#include "kvr/base/numberparam/BoolParameter.h"

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/Bool.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

namespace {

SmartPointer<Array> makeValueList(const std::u16string& falseText, const std::u16string& trueText)
{
    auto list = makeSmartPointer<Array>();
    list->reserve(2);
    list->addBool(falseText, false, Iid::silent());
    list->addBool(trueText, true, Iid::silent());
    return list;
}

[[noreturn]] void throwValueListNotPresent(const LogNameEntry& function)
{
    throw Exception(LogTextBase(&cat::MSG_ValueListNotPresent), KVR_SITE(function, cat::CLS_BoolParameter));
}

} // namespace

BoolParameter::BoolParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                             bool visible, const std::u16string& description, const std::u16string& help,
                             const std::u16string& owner, const std::u16string& falseText,
                             const std::u16string& trueText, bool defaultValue)
    : Parameter(identifier, name, editable, visible, description, help, owner, std::make_unique<Bool>(defaultValue),
                {})
{
    setValueList(makeValueList(falseText, trueText), Iid::silent());
}

BoolParameter::BoolParameter(std::int32_t style, bool defaultValue, const std::u16string& identifier,
                             const std::u16string& name, bool editable, bool visible,
                             const std::u16string& description, const std::u16string& help,
                             const std::u16string& owner)
    : Parameter(identifier, name, editable, visible, description, help, owner, std::make_unique<Bool>(defaultValue),
                {})
{
    if (const SmartPointer<Array> list = getSharedValueList(style))
        setValueList(list, Iid::silent());
}

BoolParameter::BoolParameter() : BoolParameter(u"", u"", true, true, u"", u"", u"", u"false", u"true", false) {}

SmartPointer<Storable> BoolParameter::duplicate() const
{
    return makeSmartPointer<BoolParameter>(*this);
}

SmartPointer<Array> BoolParameter::getSharedValueList(std::int32_t style)
{
    // Kept until the process ends, beyond every parameter that might still share them.
    static const auto* noYes = new SmartPointer<Array>(makeValueList(u"No", u"Yes"));
    static const auto* falseTrue = new SmartPointer<Array>(makeValueList(u"False", u"True"));
    if (style == NoYes)
        return *noYes;
    if (style == FalseTrue)
        return *falseTrue;
    return {};
}

std::u16string BoolParameter::editValueToWString(const Array&, std::uint32_t) const
{
    throwValueListNotPresent(cat::FNC_editValueToWString);
}

std::int32_t BoolParameter::validateEditValue(const std::u16string&) const
{
    throwValueListNotPresent(cat::FNC_validateEditValue);
}

void BoolParameter::getEditValueValidationMessage(std::int32_t, std::u16string&, ValidationMessageRecord&) const
{
    throwValueListNotPresent(cat::FNC_getEditValueValidationMessage);
}

std::int32_t BoolParameter::wstringToEditValue(const std::u16string&, Array&, std::uint32_t, bool, const Iid&)
{
    throwValueListNotPresent(cat::FNC_wstringToEditValue);
}

} // namespace kvr::base
