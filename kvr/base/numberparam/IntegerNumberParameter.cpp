/*
 * Holds what the integer parameters share whatever their value type: the number format, the digit
 * pattern, the message for unreadable text and the storing of both settings in an array. Reading
 * and writing the numbers themselves is left to the derived classes, which consult these settings.
 */
#include "kvr/base/numberparam/IntegerNumberParameter.h"

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

namespace {

constexpr char16_t formatKey[] = u"format";
constexpr char16_t numericFormatKey[] = u"numericFormat";

} // namespace

// The digit pattern is not a constructor argument; it starts empty, so decimal text is plain until
// setNumericFormat or fromArray supplies one.
IntegerNumberParameter::IntegerNumberParameter(const std::u16string& identifier, const std::u16string& name,
                                               bool editable, bool visible, const std::u16string& description,
                                               const std::u16string& help, const std::u16string& owner,
                                               const SmartPointer<Unit>& unit, std::int32_t format,
                                               std::unique_ptr<ValueType> defaultValue,
                                               const SmartPointer<Array>& valueList)
    : NumberParameter(identifier, name, editable, visible, description, help, owner, unit, std::move(defaultValue),
                      valueList),
      format_(format)
{
}

void IntegerNumberParameter::setNumericFormat(const std::u16string& pattern, const Iid& originator)
{
    // An equal pattern returns early, so listeners hear of real changes only.
    if (pattern == numericFormat_)
        return;
    numericFormat_ = pattern;
    notifyChange(numericFormatKey, originator);
}

void IntegerNumberParameter::getValidationFormatMessage(std::int32_t code, std::u16string& message,
                                                        ValidationMessageRecord& record,
                                                        const LogNameEntry& className)
{
    // Range codes belong to getValidationRangeMessage, so callers must sort out the code before
    // calling.
    if (code != EditInvalidFormat)
        throw Exception(LogTextBase(&cat::MSG_InvalidArgument),
                        KVR_SITE(cat::FNC_getValidationFormatMessage, className));
    message = u"The format of the specified value is invalid.";
    record = {2, 6, 0};
}

void IntegerNumberParameter::addToArray(Array& array) const
{
    NumberParameter::addToArray(array);
    array.addInt(formatKey, format_, Iid::null());
    array.addWString(numericFormatKey, numericFormat_, Iid::null());
}

void IntegerNumberParameter::fromArray(const Array& array, bool notify)
{
    // Silent, so that the one notification below comes after format and pattern are in place; its
    // empty name stands for no single key.
    NumberParameter::fromArray(array, false);
    format_ = array.getInt(formatKey, Decimal);
    numericFormat_ = array.getWString(numericFormatKey);
    if (notify)
        notifyChange(std::u16string(), getIid());
}

} // namespace kvr::base
