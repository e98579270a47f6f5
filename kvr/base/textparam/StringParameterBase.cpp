/*
 * Holds the limit and password flag, reports their changes, measures editor texts and saves or
 * loads the settings. The default text has a type known only to the derived classes, so setLimit
 * reaches it through applyLimitToDefault. After a load the derived fromArray has to fit the
 * default to the new rules itself.
 */
#include "kvr/base/textparam/StringParameterBase.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

namespace {

// These names serve both as array keys and as the keys given to notifyChange, so respelling one
// affects saved arrays and listeners alike.
constexpr char16_t limitKey[] = u"limit";
constexpr char16_t passwordModeKey[] = u"passwordMode";

} // namespace

StringParameterBase::StringParameterBase(const std::u16string& identifier, const std::u16string& name, bool editable,
                                         bool visible, const std::u16string& description, const std::u16string& help,
                                         const std::u16string& owner, std::unique_ptr<ValueType> defaultValue,
                                         std::uint32_t limit, bool passwordMode, std::int32_t characterCase,
                                         const SmartPointer<Array>& valueList)
    : Parameter(identifier, name, editable, visible, description, help, owner, std::move(defaultValue), valueList),
      CharacterCaseProperty(characterCase), limit_(limit), passwordMode_(passwordMode)
{
}

void StringParameterBase::setLimit(std::uint32_t limit, const Iid& originator)
{
    if (limit == limit_)
        return;
    // The limit is stored first because listeners and applyLimitToDefault both read it. A listener
    // to this key can still find the uncut default, which is shortened only afterwards.
    limit_ = limit;
    notifyChange(limitKey, originator);
    applyLimitToDefault();
}

void StringParameterBase::setPasswordMode(bool passwordMode, const Iid& originator)
{
    if (passwordMode == passwordMode_)
        return;
    passwordMode_ = passwordMode;
    notifyChange(passwordModeKey, originator);
}

std::int32_t StringParameterBase::validateEditValue(const std::u16string& text) const
{
    // A text exactly as long as the limit passes: with limit 5, five code units are accepted and
    // six give EditTooBig. A surrogate pair counts as two.
    return text.size() > limit_ ? EditTooBig : EditAccepted;
}

void StringParameterBase::getValidationMessage(std::int32_t code, std::u16string& message,
                                               ValidationMessageRecord& record, const LogNameEntry& className) const
{
    if (code != EditTooBig)
        throw Exception(LogTextBase(&cat::MSG_InvalidArgument), KVR_SITE(cat::FNC_getValidationMessage, className));
    // The text names the limit in force now, so the message should be fetched before the limit
    // changes again.
    message = markDeveloperText(StringConverter::formatString(
        tr(u"The length of the string exceeds the maximum of %1 characters."), StringConverter::uintToWString(limit_)));
    record = {2, 6, 0};
}

void StringParameterBase::addToArray(Array& array) const
{
    Parameter::addToArray(array);
    addCharacterCaseToArray(array);
    array.addUInt(limitKey, limit_, Iid::silent());
    array.addBool(passwordModeKey, passwordMode_, Iid::silent());
}

void StringParameterBase::fromArray(const Array& array, bool notify)
{
    Parameter::fromArray(array, false);
    readCharacterCaseFromArray(array);
    // The fields are set directly, not through the setters, so no single key is reported and the
    // default is not cut here.
    limit_ = array.getUInt(limitKey, noLimit);
    passwordMode_ = array.getBool(passwordModeKey, false);
    // The empty key reports the reload as a whole.
    if (notify)
        notifyChange({}, Iid::null());
}

} // namespace kvr::base
