/*
 * Binds the shared single-character conversions to char and adds the order in which this parameter
 * applies them. The case rule is applied to edited text, to checked values and to the default,
 * both when the rule changes and when the parameter is read from an array. Each of these steps
 * relies on the rule being in place before the character is recased.
 */
#include "kvr/base/textparam/CharParameter.h"

#include "kvr/base/textparam/CharParameterBase_p.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

CharParameter::CharParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                             bool visible, const std::u16string& description, const std::u16string& help,
                             const std::u16string& owner, char defaultCharacter, std::int32_t characterCase,
                             const SmartPointer<Array>& valueList)
    : CharParameterBase(identifier, name, editable, visible, description, help, owner,
                        std::make_unique<Char>(defaultCharacter), characterCase, valueList)
{
}

CharParameter::CharParameter() : CharParameter(u"", u"", true, true, u"", u"", u"", ' ') {}

SmartPointer<Storable> CharParameter::duplicate() const
{
    return makeSmartPointer<CharParameter>(*this);
}

std::u16string CharParameter::editValueToWString(const Array& data, std::uint32_t index) const
{
    return detail::editValueToWString<char>(*this, data, index);
}

void CharParameter::getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                                  ValidationMessageRecord& record) const
{
    // The class entry makes an invalid code raise its error under this class's name.
    getValidationMessage(code, message, record, cat::CLS_CharParameter);
}

std::int32_t CharParameter::wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index,
                                               bool validate, const Iid& originator)
{
    return detail::wstringToEditValue<char>(*this, text, data, index, validate, originator);
}

void CharParameter::checkValues(Array& data, const Iid& originator)
{
    // The general check comes first, so the case correction works on the value that it leaves.
    Parameter::checkValues(data, originator);
    detail::correctCase<char>(*this, data, originator);
}

void CharParameter::onCharacterCaseChanged(const std::u16string& key, const Iid& originator)
{
    // Null means that the default already obeys the new rule, and it is then left untouched.
    if (std::unique_ptr<ValueType> recased = detail::recasedDefault<char>(*this))
        setDefaultValue(std::move(recased), originator);
    // Comes after the default has been adjusted, so the change is announced with rule and default
    // in agreement.
    notifyChange(key, originator);
}

void CharParameter::fromArray(const Array& array, bool notify)
{
    // Passes false because the default is still to be read; a notification from the base would
    // come too early.
    CharParameterBase::fromArray(array, false);
    // Must follow the base call, which reads the case rule that storedDefault applies.
    setDefaultValue(detail::storedDefault<char>(*this, array), Iid::null());
    if (notify)
        notifyChange({}, getIid());
}

} // namespace kvr::base
