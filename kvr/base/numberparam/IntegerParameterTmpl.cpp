/*
 * Implements text editing for six integer parameter classes with one template. Text is trimmed,
 * freed of the unit symbol, read as decimal or hexadecimal and converted to the default unit;
 * formatting takes the opposite way. Limits are held in the default unit and compared after the
 * conversion. Whatever depends on the value type goes through ValueOps, and whatever depends on
 * the parameter class through logClass. The template's members are defined here and instantiated
 * at the end, so a further integer type needs a specialization of both helpers and an
 * instantiation.
 */
#include "kvr/base/numberparam/IntegerParameterTmpl.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/numberparam/IntParameter.h"
#include "kvr/base/numberparam/LongParameter.h"
#include "kvr/base/numberparam/ShortParameter.h"
#include "kvr/base/numberparam/UCharParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/numberparam/ULongParameter.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/base/data/ValueConverter.h"

namespace kvr::base {

namespace {

// The log class of each parameter, for its validation messages.
template <class Parameter>
const LogNameEntry& logClass();
// The general template is declared but has no body, so a parameter class without its own
// specialization breaks the build instead of logging under another class's name.
template <>
const LogNameEntry& logClass<ShortParameter>()
{
    return cat::CLS_ShortParameter;
}
template <>
const LogNameEntry& logClass<IntParameter>()
{
    return cat::CLS_IntParameter;
}
template <>
const LogNameEntry& logClass<LongParameter>()
{
    return cat::CLS_LongParameter;
}
template <>
const LogNameEntry& logClass<UCharParameter>()
{
    return cat::CLS_UCharParameter;
}
template <>
const LogNameEntry& logClass<UIntParameter>()
{
    return cat::CLS_UIntParameter;
}
template <>
const LogNameEntry& logClass<ULongParameter>()
{
    return cat::CLS_ULongParameter;
}

// What differs between the value types: the array's typed getter, the value's
// unforced conversion, the truncating conversion from double and the text readers.
template <class Value>
struct ValueOps;

// The conversions in fromValue are unforced, while those in fromDouble are forced: the first
// serves values handed in from outside, the second the results of unit conversions.
template <>
struct ValueOps<Short> {
    static std::int16_t read(const Array& array, std::uint32_t index) { return array.getShort(index); }
    static std::int16_t fromValue(const ValueType& value) { return value.toShort(false); }
    static std::int16_t fromDouble(double value) { return ValueConverter::doubleToShort(value, true); }
    static std::int16_t parseDecimal(const std::u16string& text) { return StringConverter::wstringToShort(text); }
    static std::int16_t parseHex(const std::u16string& text)
    {
        // The digits are read as a 16-bit pattern and the cast turns it into a signed number:
        // "7FFF" gives 32767, "8000" gives -32768 and "FFFF" gives -1.
        return static_cast<std::int16_t>(StringConverter::hexStringToUShort(text));
    }
};

template <>
struct ValueOps<Int> {
    static std::int32_t read(const Array& array, std::uint32_t index) { return array.getInt(index); }
    static std::int32_t fromValue(const ValueType& value) { return value.toInt(false); }
    static std::int32_t fromDouble(double value) { return ValueConverter::doubleToInt(value, true); }
    static std::int32_t parseDecimal(const std::u16string& text) { return StringConverter::wstringToInt(text); }
    static std::int32_t parseHex(const std::u16string& text)
    {
        // The same reinterpretation at 32 bits: "FFFFFFFF" becomes -1 and "80000000" becomes
        // -2147483648.
        return static_cast<std::int32_t>(StringConverter::hexWStringToInt(text));
    }
};

// Long is 32 bits wide here, like Int, and so shares its hexadecimal reader. It still needs its
// own specialization because the array getter, the value conversion and the decimal reader are
// chosen by type.
template <>
struct ValueOps<Long> {
    static std::int32_t read(const Array& array, std::uint32_t index) { return array.getLong(index); }
    static std::int32_t fromValue(const ValueType& value) { return value.toLong(false); }
    static std::int32_t fromDouble(double value) { return ValueConverter::doubleToLong(value, true); }
    static std::int32_t parseDecimal(const std::u16string& text) { return StringConverter::wstringToLong(text); }
    static std::int32_t parseHex(const std::u16string& text)
    {
        return static_cast<std::int32_t>(StringConverter::hexWStringToInt(text));
    }
};

// The unsigned types need no cast after reading hexadecimal digits, as the bit pattern is the
// value: "FF" is 255.
template <>
struct ValueOps<UChar> {
    static std::uint8_t read(const Array& array, std::uint32_t index) { return array.getUChar(index); }
    static std::uint8_t fromValue(const ValueType& value) { return value.toUChar(false); }
    static std::uint8_t fromDouble(double value) { return ValueConverter::doubleToUChar(value, true); }
    static std::uint8_t parseDecimal(const std::u16string& text) { return StringConverter::wstringToUChar(text); }
    static std::uint8_t parseHex(const std::u16string& text) { return StringConverter::hexStringToUChar(text); }
};

template <>
struct ValueOps<UInt> {
    static std::uint32_t read(const Array& array, std::uint32_t index) { return array.getUInt(index); }
    static std::uint32_t fromValue(const ValueType& value) { return value.toUInt(false); }
    static std::uint32_t fromDouble(double value) { return ValueConverter::doubleToUInt(value, true); }
    static std::uint32_t parseDecimal(const std::u16string& text) { return StringConverter::wstringToUInt(text); }
    static std::uint32_t parseHex(const std::u16string& text) { return StringConverter::hexWStringToInt(text); }
};

// Also 32 bits wide, so the largest value is 4294967295, as for UInt.
template <>
struct ValueOps<ULong> {
    static std::uint32_t read(const Array& array, std::uint32_t index) { return array.getULong(index); }
    static std::uint32_t fromValue(const ValueType& value) { return value.toULong(false); }
    static std::uint32_t fromDouble(double value) { return ValueConverter::doubleToULong(value, true); }
    static std::uint32_t parseDecimal(const std::u16string& text) { return StringConverter::wstringToULong(text); }
    static std::uint32_t parseHex(const std::u16string& text) { return StringConverter::hexWStringToInt(text); }
};

// Translates a reader's exception into an edit code by comparing the address of its message entry,
// not the message text. Any other entry counts as a format failure, so a new kind of range error
// in the readers would have to be added here to be reported as one.
std::int32_t codeOfReadingFailure(const Exception& e)
{
    if (e.getMessageEntry() == &kvr::cat::MSG_NumberTooBig)
        return EditTooBig;
    if (e.getMessageEntry() == &kvr::cat::MSG_NumberTooSmall)
        return EditTooSmall;
    return EditInvalidFormat;
}

bool endsWith(const std::u16string& text, const std::u16string& end)
{
    // The length is compared first because the subtraction would wrap around for a text shorter
    // than the ending. An empty ending matches every text, and removing it then changes nothing.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// Unlike DoubleParameter, a missing unit is not replaced by a neutral one: the parameter stays
// without a unit and its default value gets quantity 0.
template <class Derived, class ValueClass>
IntegerParameterTmpl<Derived, ValueClass>::IntegerParameterTmpl(
    const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
    const std::u16string& description, const std::u16string& help, const std::u16string& owner,
    const SmartPointer<Unit>& unit, std::int32_t format, Scalar defaultValue, Scalar minimum, Scalar maximum,
    const SmartPointer<Array>& valueList)
    : IntegerNumberParameter(identifier, name, editable, visible, description, help, owner, unit, format,
                             std::make_unique<Value>(defaultValue, unit ? unit->getQuantityId() : 0),
                             valueList),
      minimum_(minimum), maximum_(maximum)
{
}

template <class Derived, class ValueClass>
SmartPointer<Storable> IntegerParameterTmpl<Derived, ValueClass>::duplicate() const
{
    // The cast relies on Derived being the class that inherits from this instantiation. It makes
    // the copy a complete object of the concrete parameter class.
    return makeSmartPointer<Derived>(static_cast<const Derived&>(*this));
}

// Both limits are inclusive, and the value must already be in the default unit. No tolerance is
// needed, as integers compare exactly.
template <class Derived, class ValueClass>
std::int32_t IntegerParameterTmpl<Derived, ValueClass>::checkRange(Scalar value) const
{
    if (value < minimum_)
        return EditTooSmall;
    if (value > maximum_)
        return EditTooBig;
    return EditAccepted;
}

// Turns text into a number in the default unit without looking at the limits. The caller's value
// is assigned only after every step has succeeded, so a reading failure leaves it as it was.
template <class Derived, class ValueClass>
std::int32_t IntegerParameterTmpl<Derived, ValueClass>::parseEditValue(const std::u16string& text,
                                                                       std::int32_t format, bool stripUnit,
                                                                       Scalar& value) const
{
    std::u16string rest = StringConverter::trim(text, true, true, u' ');
    // The symbol is optional in the input: it is cut off when the text ends with it, and a bare
    // number is read as being in the parameter's unit. This has to come before the hexadecimal
    // marks are handled, because formatEditValue writes the symbol after the "H".
    if (stripUnit && hasUnit()) {
        const std::u16string symbol = getUnitSymbol();
        if (endsWith(rest, symbol))
            rest.resize(rest.size() - symbol.size());
    }
    Scalar read;
    try {
        if (format == Decimal) {
            read = ValueOps<Value>::parseDecimal(rest);
        } else {
            // The marks do not have to agree with the format: in each hexadecimal form "1F",
            // "0x1F" and "1FH" all read as 31. At most one mark is removed, and the comparison is
            // case-sensitive, so "0X1F" and "1Fh" reach the reader unchanged.
            if (rest.starts_with(u"0x"))
                rest.erase(0, 2);
            else if (rest.ends_with(u'H'))
                rest.pop_back();
            read = ValueOps<Value>::parseHex(rest);
        }
    } catch (const Exception& e) {
        // The readers report bad input by throwing; here it becomes a return code, so that wrong
        // typing is an ordinary result for the caller.
        return codeOfReadingFailure(e);
    }
    // A double holds every 32-bit integer exactly, so nothing is lost on the way into the
    // conversion. The result is truncated to the integer type: 2.9 in the default unit becomes 2.
    if (const SmartPointer<Unit> unit = getUnit())
        read = ValueOps<Value>::fromDouble(UnitManager::toDefaultUnit(static_cast<double>(read), *unit));
    value = read;
    return EditAccepted;
}

template <class Derived, class ValueClass>
std::int32_t IntegerParameterTmpl<Derived, ValueClass>::validateEditValue(const std::u16string& text) const
{
    // Only the code is wanted here; the number read is thrown away.
    Scalar scratch{};
    return validateEditValue(text, scratch, getFormat(), true);
}

template <class Derived, class ValueClass>
std::int32_t IntegerParameterTmpl<Derived, ValueClass>::validateEditValue(const std::u16string& text, Scalar& value,
                                                                          std::int32_t format, bool stripUnit) const
{
    // A reading failure takes precedence and leaves value untouched. When only the range check
    // fails, value already holds the number that was read. EditTooBig and EditTooSmall can come
    // from either step, so the code alone does not tell whether value was set.
    const std::int32_t code = parseEditValue(text, format, stripUnit, value);
    return code != EditAccepted ? code : checkRange(value);
}

template <class Derived, class ValueClass>
std::int32_t IntegerParameterTmpl<Derived, ValueClass>::wstringToEditValue(const std::u16string& text, Array& data,
                                                                           std::uint32_t index, bool validate,
                                                                           const Iid& originator)
{
    Scalar value{};
    std::int32_t code = parseEditValue(text, getFormat(), true, value);
    if (code == EditAccepted && !validate)
        code = checkRange(value);
    // A refused text returns before the array is touched, so the element keeps its old value.
    if (code != EditAccepted)
        return code;
    // The number is in the default unit already: stored with that unit, the element
    // takes the unit's quantity.
    const std::uint16_t quantityId = hasUnit() ? getQuantityId() : 0;
    data.setValue(index, std::make_unique<Value>(value, quantityId), originator);
    return EditAccepted;
}

template <class Derived, class ValueClass>
std::u16string IntegerParameterTmpl<Derived, ValueClass>::formatEditValue(Scalar value, std::int32_t format,
                                                                          bool appendUnit,
                                                                          bool useNumericFormat) const
{
    // The conversion comes before the choice of format, so hexadecimal digits too show the number
    // in the parameter's unit. The result is truncated: where the conversion gives 1.5, the text
    // shows 1.
    if (const SmartPointer<Unit> unit = getUnit())
        value = ValueOps<Value>::fromDouble(UnitManager::convert(static_cast<double>(value), *getDefaultUnit(), *unit));
    std::u16string text;
    switch (format) {
    case Decimal:
        // 64 bits hold the signed and the unsigned types alike, so a ULong of 4294967295 is not
        // written as a negative number.
        text = StringConverter::int64ToWString(value);
        // The pattern works on the finished decimal text and applies to this format only; the
        // other cases ignore useNumericFormat.
        if (useNumericFormat && !getNumericFormat().empty())
            text = StringConverter::integerNumberToNumericFormattedWString(text, getNumericFormat());
        break;
    case Hexadecimal:
        text = StringConverter::uintToHexWString(value);
        break;
    case HexadecimalWithSuffix:
        text = StringConverter::uintToHexWString(value) + u"H";
        break;
    case HexadecimalWithPrefix:
        text = u"0x" + StringConverter::uintToHexWString(value);
        break;
    default:
        text = StringConverter::int64ToWString(value);
        break;
    }
    // The symbol comes last, behind a possible "H", which is the order parseEditValue undoes.
    if (appendUnit)
        text += getUnitSymbol();
    return text;
}

template <class Derived, class ValueClass>
std::u16string IntegerParameterTmpl<Derived, ValueClass>::editValueToWString(const Array& data,
                                                                             std::uint32_t index) const
{
    // Uses the typed getter of the array, whereas formatValue accepts a value object of any type
    // and converts it.
    return formatEditValue(ValueOps<Value>::read(data, index), getFormat(), true, true);
}

template <class Derived, class ValueClass>
std::u16string IntegerParameterTmpl<Derived, ValueClass>::formatValue(const ValueType& value, std::int32_t format,
                                                                      bool appendUnit, bool useNumericFormat) const
{
    return formatEditValue(ValueOps<Value>::fromValue(value), format, appendUnit, useNumericFormat);
}

template <class Derived, class ValueClass>
void IntegerParameterTmpl<Derived, ValueClass>::getEditValueValidationMessage(std::int32_t code,
                                                                              std::u16string& message,
                                                                              ValidationMessageRecord& record) const
{
    // The format message has a fixed text and needs no limits, so it is settled before they are
    // formatted. Codes other than this one go on to the range message.
    if (code == EditInvalidFormat) {
        getValidationFormatMessage(code, message, record, logClass<Derived>());
        return;
    }
    // A limit at the end of the type's range restricts nothing and is passed as an empty text.
    // Other limits are written with the parameter's own format, pattern and unit, so that they
    // look like the values being edited.
    const std::u16string minimumText =
        minimum_ != lowest ? formatEditValue(minimum_, getFormat(), true, true) : std::u16string();
    const std::u16string maximumText =
        maximum_ < highest ? formatEditValue(maximum_, getFormat(), true, true) : std::u16string();
    getValidationRangeMessage(code, message, record, minimumText, maximumText, logClass<Derived>());
}

template <class Derived, class ValueClass>
void IntegerParameterTmpl<Derived, ValueClass>::changeMinimum(Scalar value, const Iid& originator)
{
    if (value == minimum_)
        return;
    // Stored before the notification, so a listener that reads the limit back gets the new one. An
    // equal value has already returned without notifying.
    minimum_ = value;
    notifyChange(minimumKey, originator);
}

template <class Derived, class ValueClass>
void IntegerParameterTmpl<Derived, ValueClass>::changeMaximum(Scalar value, const Iid& originator)
{
    if (value == maximum_)
        return;
    maximum_ = value;
    notifyChange(maximumKey, originator);
}

template <class Derived, class ValueClass>
void IntegerParameterTmpl<Derived, ValueClass>::addToArray(Array& array) const
{
    IntegerNumberParameter::addToArray(array);
    // The limits are stored as objects of the parameter's own value type, which is the type the
    // getter in fromArray asks for. They carry no unit, as they are in the default unit by
    // convention.
    array.addElement(std::make_unique<Value>(minimum_), minimumKey, Iid::null());
    array.addElement(std::make_unique<Value>(maximum_), maximumKey, Iid::null());
}

template <class Derived, class ValueClass>
void IntegerParameterTmpl<Derived, ValueClass>::fromArray(const Array& array, bool notify)
{
    // The base classes load silently, so that listeners never see the new format together with the
    // old limits.
    IntegerNumberParameter::fromArray(array, false);
    // The getter by index has no default to fall back on, so the key is looked up first. A missing
    // limit becomes the end of the type's range, which means no limit.
    minimum_ = array.contains(minimumKey) ? ValueOps<Value>::read(array, array.getIndex(minimumKey)) : lowest;
    maximum_ = array.contains(maximumKey) ? ValueOps<Value>::read(array, array.getIndex(maximumKey)) : highest;
    if (notify)
        notifyChange(std::u16string(), getIid());
}

// Other source files see only the template's declarations, so each parameter class needs its
// instantiation here to link.
template class IntegerParameterTmpl<ShortParameter, Short>;
template class IntegerParameterTmpl<IntParameter, Int>;
template class IntegerParameterTmpl<LongParameter, Long>;
template class IntegerParameterTmpl<UCharParameter, UChar>;
template class IntegerParameterTmpl<UIntParameter, UInt>;
template class IntegerParameterTmpl<ULongParameter, ULong>;

} // namespace kvr::base
