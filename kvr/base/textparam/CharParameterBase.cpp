/*
 * Holds what parameters of one character have in common: the length check on edited text, the
 * message for its failures and the storing of the case rule beside the general parameter data.
 * validateEditValue yields the codes that getValidationMessage explains, so a new code needs a
 * change in both.
 */
#include "kvr/base/textparam/CharParameterBase.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

CharParameterBase::CharParameterBase(const std::u16string& identifier, const std::u16string& name, bool editable,
                                     bool visible, const std::u16string& description, const std::u16string& help,
                                     const std::u16string& owner, std::unique_ptr<ValueType> defaultValue,
                                     std::int32_t characterCase, const SmartPointer<Array>& valueList)
    : Parameter(identifier, name, editable, visible, description, help, owner, std::move(defaultValue), valueList),
      CharacterCaseProperty(characterCase)
{
}

std::int32_t CharParameterBase::validateEditValue(const std::u16string& text) const
{
    if (text.empty())
        return EditTooSmall;
    // Counts UTF-16 units, so a character stored as a surrogate pair has size 2 and is refused as
    // too big.
    return text.size() == 1 ? EditAccepted : EditTooBig;
}

void CharParameterBase::getValidationMessage(std::int32_t code, std::u16string& message,
                                             ValidationMessageRecord& record, const LogNameEntry& className) const
{
    // EditAccepted is refused as well, since success has no message.
    if (code != EditTooSmall && code != EditTooBig)
        throw Exception(LogTextBase(&cat::MSG_InvalidArgument), KVR_SITE(cat::FNC_getValidationMessage, className));
    message = u"Exactly 1 character must be specified.";
    record = {2, 6, 0};
}

void CharParameterBase::addToArray(Array& array) const
{
    Parameter::addToArray(array);
    addCharacterCaseToArray(array);
}

void CharParameterBase::fromArray(const Array& array, bool notify)
{
    // Notification is held back until the case rule has been read too. A derived class with more
    // to read passes false in the same way and notifies at its own end.
    Parameter::fromArray(array, false);
    readCharacterCaseFromArray(array);
    if (notify)
        notifyChange({}, Iid::null());
}

} // namespace kvr::base
