/*
 * Keeps the default and element texts of a narrow-text parameter within its case rule and limit.
 * Editor text enters through wstringToEditValue, is narrowed, passed through obeyRules and stored;
 * editValueToWString goes the other way. In this file a default changes after construction by way
 * of setDefaultString, so the limit, case and reload paths share its rules. The rules must be in
 * place before that call, because it reads the current ones.
 */
#include "kvr/base/textparam/StringParameter.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/String.h"

namespace kvr::base {

StringParameter::StringParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                                 bool visible, const std::u16string& description, const std::u16string& help,
                                 const std::u16string& owner, const std::string& defaultText, std::uint32_t limit,
                                 bool passwordMode, std::int32_t characterCase, const SmartPointer<Array>& valueList)
    : StringParameterBase(identifier, name, editable, visible, description, help, owner,
                          std::make_unique<String>(defaultText), limit, passwordMode, characterCase, valueList)
{
}

StringParameter::StringParameter() : StringParameter(u"", u"", true, true, u"", u"", u"", "") {}

SmartPointer<Storable> StringParameter::duplicate() const
{
    return makeSmartPointer<StringParameter>(*this);
}

std::string StringParameter::getDefaultString() const
{
    return getDefaultValue().toString();
}

void StringParameter::setDefaultString(const std::string& text, const Iid& originator)
{
    std::string value = text;
    obeyRules(value);
    setDefaultValue(std::make_unique<String>(std::move(value)), originator);
}

std::u16string StringParameter::editValueToWString(const Array& data, std::uint32_t index) const
{
    std::string text = data.getString(index);
    // The rules work on a local copy, so an element that is too long is shown cut while the array
    // keeps it whole.
    obeyRules(text);
    return StringConverter::toWString(text);
}

void StringParameter::getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                                    ValidationMessageRecord& record) const
{
    getValidationMessage(code, message, record, cat::CLS_StringParameter);
}

std::int32_t StringParameter::wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index,
                                                 bool validate, const Iid& originator)
{
    // A refused text returns before the array is touched. Without validation nothing is refused:
    // with limit 3, u"abcd" is stored as "abc".
    if (validate) {
        if (const std::int32_t code = this->validate(text); code != EditAccepted)
            return code;
    }
    std::string value = StringConverter::wstringToSingleByteString(text);
    obeyRules(value);
    data.setString(index, value, originator);
    return EditAccepted;
}

void StringParameter::checkValues(Array& data, const Iid& originator)
{
    // The general check runs first, so the text read below is the one it left in the element.
    Parameter::checkValues(data, originator);
    const auto index = static_cast<std::uint32_t>(getIndex(data));
    std::string text = data.getString(index);
    if (obeyRules(text))
        data.setString(index, text, originator);
}

void StringParameter::applyLimitToDefault()
{
    // setLimit has stored the new limit by now. The change carries the null id, not the originator
    // given to setLimit.
    std::string text = getDefaultString();
    if (cutToLimit(text))
        setDefaultString(text, Iid::null());
}

void StringParameter::onCharacterCaseChanged(const std::u16string& key, const Iid& originator)
{
    // The default is recased before the key is reported, so a listener to the key already reads
    // the new text. The key is reported even when no letter changed.
    std::string text = getDefaultString();
    if (applyCharacterCase(text))
        setDefaultString(text, originator);
    notifyChange(key, originator);
}

void StringParameter::fromArray(const Array& array, bool notify)
{
    StringParameterBase::fromArray(array, false);
    // Writing the default back to itself applies the limit and case rule just read: a stored
    // "abcdef" with limit 4 becomes "abcd".
    setDefaultString(getDefaultString(), Iid::null());
    if (notify)
        notifyChange({}, getIid());
}

} // namespace kvr::base
