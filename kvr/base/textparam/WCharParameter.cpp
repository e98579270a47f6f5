/*
 * Binds the shared character helpers to char16_t: conversion, case correction and the default's
 * recasing and reloading are done by detail templates that receive this object. What the class
 * itself settles is the order: base class work first, then the default, and listeners last.
 */
#include "kvr/base/textparam/WCharParameter.h"

#include "kvr/base/textparam/CharParameterBase_p.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

WCharParameter::WCharParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                             bool visible, const std::u16string& description, const std::u16string& help,
                             const std::u16string& owner, char16_t defaultCharacter, std::int32_t characterCase,
                             const SmartPointer<Array>& valueList)
    : CharParameterBase(identifier, name, editable, visible, description, help, owner,
                        std::make_unique<WChar>(defaultCharacter), characterCase, valueList)
{
}

// A single character has no empty form, so the default here is a space.
WCharParameter::WCharParameter() : WCharParameter(u"", u"", true, true, u"", u"", u"", u' ') {}

SmartPointer<Storable> WCharParameter::duplicate() const
{
    return makeSmartPointer<WCharParameter>(*this);
}

std::u16string WCharParameter::editValueToWString(const Array& data, std::uint32_t index) const
{
    return detail::editValueToWString<char16_t>(*this, data, index);
}

void WCharParameter::getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                                  ValidationMessageRecord& record) const
{
    getValidationMessage(code, message, record, cat::CLS_WCharParameter);
}

std::int32_t WCharParameter::wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index,
                                               bool validate, const Iid& originator)
{
    return detail::wstringToEditValue<char16_t>(*this, text, data, index, validate, originator);
}

void WCharParameter::checkValues(Array& data, const Iid& originator)
{
    // The general check comes first, so the case correction works on the element as that check
    // left it.
    Parameter::checkValues(data, originator);
    detail::correctCase<char16_t>(*this, data, originator);
}

void WCharParameter::onCharacterCaseChanged(const std::u16string& key, const Iid& originator)
{
    // An empty pointer means there is no recased default to set; the old one stays and only the
    // key is reported.
    if (std::unique_ptr<ValueType> recased = detail::recasedDefault<char16_t>(*this))
        setDefaultValue(std::move(recased), originator);
    notifyChange(key, originator);
}

void WCharParameter::fromArray(const Array& array, bool notify)
{
    // The base class is told not to notify, because the default is not yet replaced. Listeners
    // then hear at most one report from this method's own notifyChange, after the default is in
    // place.
    CharParameterBase::fromArray(array, false);
    setDefaultValue(detail::storedDefault<char16_t>(*this, array), Iid::null());
    if (notify)
        notifyChange({}, Iid::null());
}

} // namespace kvr::base
