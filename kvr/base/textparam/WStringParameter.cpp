/*
 * Moves wide text between editor and element, with trimming in both directions ahead of the case
 * rule and limit. Stored elements and defaults are held to the case rule and limit but are not
 * trimmed here. Because setDefaultWString applies no rule, the limit, case and reload paths each
 * correct the text before handing it over, and a new caller must do the same.
 */
#include "kvr/base/textparam/WStringParameter.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/WString.h"

namespace kvr::base {

namespace {

constexpr char16_t trimmingKey[] = u"trimming";

} // namespace

WStringParameter::WStringParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                                   bool visible, const std::u16string& description, const std::u16string& help,
                                   const std::u16string& owner, const std::u16string& defaultText,
                                   std::uint32_t limit, bool passwordMode, std::int32_t characterCase,
                                   const SmartPointer<Array>& valueList)
    : StringParameterBase(identifier, name, editable, visible, description, help, owner,
                          std::make_unique<WString>(defaultText), limit, passwordMode, characterCase, valueList)
{
}

WStringParameter::WStringParameter() : WStringParameter(u"", u"", true, true, u"", u"", u"", u"") {}

SmartPointer<Storable> WStringParameter::duplicate() const
{
    return makeSmartPointer<WStringParameter>(*this);
}

std::u16string WStringParameter::getDefaultWString() const
{
    return getDefaultValue().toWString();
}

void WStringParameter::setDefaultWString(const std::u16string& text, const Iid& originator)
{
    setDefaultValue(std::make_unique<WString>(text), originator);
}

std::u16string WStringParameter::editValueToWString(const Array& data, std::uint32_t index) const
{
    std::u16string text = data.getWString(index);
    // The trimmed text is local, so showing a value does not alter the element.
    if (trimming_.isActive())
        text = trimming_.trim(text);
    obeyRules(text);
    return text;
}

void WStringParameter::getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                                     ValidationMessageRecord& record) const
{
    getValidationMessage(code, message, record, cat::CLS_WStringParameter);
}

std::int32_t WStringParameter::wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index,
                                                  bool validate, const Iid& originator)
{
    // The untrimmed text is measured: with limit 3 and trailing blanks trimmed, u"abc " has four
    // units and is too long, although the trimmed text would fit.
    if (validate) {
        if (const std::int32_t code = this->validate(text); code != EditAccepted)
            return code;
    }
    // Trimming has to precede the cut. With limit 4 and leading blanks trimmed, u"  abcd" is kept
    // as u"abcd"; cut first, it would shrink to u"  ab" and end as u"ab".
    std::u16string value = trimming_.isActive() ? trimming_.trim(text) : text;
    obeyRules(value);
    data.setWString(index, value, originator);
    return EditAccepted;
}

void WStringParameter::checkValues(Array& data, const Iid& originator)
{
    Parameter::checkValues(data, originator);
    const auto index = static_cast<std::uint32_t>(getIndex(data));
    std::u16string text = data.getWString(index);
    if (obeyRules(text))
        data.setWString(index, text, originator);
}

void WStringParameter::applyLimitToDefault()
{
    // Only the length is tested, since a new limit cannot upset the case rule. Raising the limit
    // brings back nothing that was cut earlier.
    std::u16string text = getDefaultWString();
    if (cutToLimit(text))
        setDefaultWString(text, Iid::null());
}

void WStringParameter::onCharacterCaseChanged(const std::u16string& key, const Iid& originator)
{
    // The default is replaced before the key is reported, so listeners read the recased text.
    std::u16string text = getDefaultWString();
    if (applyCharacterCase(text))
        setDefaultWString(text, originator);
    notifyChange(key, originator);
}

void WStringParameter::addToArray(Array& array) const
{
    StringParameterBase::addToArray(array);
    // The trimmer gets a nested array, which keeps its keys apart from those of the parameter.
    array.addArray(trimmingKey, trimming_.toArray(), Iid::silent());
}

void WStringParameter::fromArray(const Array& array, bool notify)
{
    StringParameterBase::fromArray(array, false);
    // The key is tested before the nested array is dereferenced. Resetting the trimmer otherwise
    // keeps a rule from before the load from surviving it.
    if (array.contains(trimmingKey))
        trimming_.fromArray(*array.getArray(trimmingKey), false);
    else
        trimming_ = WStringTrimmer();
    // This must follow the base class read, which brings in the limit and case rule used here.
    std::u16string text = getDefaultWString();
    obeyRules(text);
    setDefaultWString(text, getIid());
    if (notify)
        notifyChange({}, Iid::null());
}

} // namespace kvr::base
