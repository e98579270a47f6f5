/*
 * Edits a double as text, in both directions. Text is read into a number, converted from the
 * parameter's unit to the default unit and only then compared with the limits or stored. For
 * display the stored number is converted back to the parameter's unit and written with that unit's
 * precision. The limits are therefore kept in the default unit too, and pass through the same
 * formatting when a message shows them. A parameter without a unit skips the conversions.
 */
#include "kvr/base/numberparam/DoubleParameter.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/Messages.h"
#include "kvr/base/unit/UnitManager.h"

namespace kvr::base {

namespace {

constexpr char16_t decimalSeparatorKey[] = u"decimalSeparator";

// The arguments are unit id, quantity id, precision and rounding. Quantity 0 matches the quantity
// the constructor gives the default value when no unit is passed.
SmartPointer<Unit> neutralUnit()
{
    return UnitDefinition::get(0, 0, 2, Unit::none);
}

} // namespace

DoubleParameter::DoubleParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                                 bool visible, const std::u16string& description, const std::u16string& help,
                                 const std::u16string& owner, const SmartPointer<Unit>& unit, double defaultValue,
                                 double minimum, double maximum, const SmartPointer<Array>& valueList,
                                 char16_t decimalSeparator)
    : NumberParameter(identifier, name, editable, visible, description, help, owner, unit ? unit : neutralUnit(),
                      std::make_unique<Double>(defaultValue, unit ? unit->getQuantityId() : 0), valueList),
      minimum_(minimum), maximum_(maximum), decimalSeparator_(decimalSeparator)
{
}

DoubleParameter::DoubleParameter()
    : DoubleParameter(u"", u"", true, true, u"", u"", u"", {}, 0.0, lowest, highest, {}, u'.')
{
}

SmartPointer<Storable> DoubleParameter::duplicate() const
{
    return makeSmartPointer<DoubleParameter>(*this);
}

// A parameter that lost its unit (read from an array without one) is treated as having
// the neutral unit: its numbers are written with two decimals, and a precision set on
// it gives it back a neutral unit.
std::uint8_t DoubleParameter::getPrecision() const
{
    const SmartPointer<Unit> unit = getUnit();
    return (unit ? unit : neutralUnit())->getPrecision();
}

void DoubleParameter::setPrecision(std::uint8_t precision, const Iid& originator)
{
    const SmartPointer<Unit> unit = getUnit();
    // The unit is tested first so that a parameter without one goes on even when asked for 2, the
    // precision it already reports, and gets a unit back.
    if (unit && precision == unit->getPrecision())
        return;
    const SmartPointer<Unit> base = unit ? unit : neutralUnit();
    // Only the precision differs from the old unit; id, quantity and rounding carry over, so
    // stored numbers keep their meaning.
    setUnit(UnitDefinition::get(base->getUnitId(), base->getQuantityId(), precision, base->getRounding()),
            originator);
}

double DoubleParameter::parseEditValue(const std::u16string& text) const
{
    // Since unreadable text gives 0 and no error, it is the range check that may refuse it:
    // without a unit and with minimum 5, "abc" ends as EditTooSmall.
    const double value = StringConverter::wstringToDouble(text, true, decimalSeparator_);
    const SmartPointer<Unit> unit = getUnit();
    return unit ? UnitManager::toDefaultUnit(value, *unit) : value;
}

std::int32_t DoubleParameter::checkRange(double value) const
{
    // The tolerance is absolute, so it matters only for small limits. A maximum of 1 also accepts
    // the next two doubles above it, while 10 plus the tolerance rounds back to 10 and the test is
    // exact.
    if (value < minimum_ - rangeTolerance)
        return EditTooSmall;
    if (value > maximum_ + rangeTolerance)
        return EditTooBig;
    return EditAccepted;
}

std::int32_t DoubleParameter::validateEditValue(const std::u16string& text) const
{
    return checkRange(parseEditValue(text));
}

std::int32_t DoubleParameter::wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index,
                                                 bool validate, const Iid& originator)
{
    const double value = parseEditValue(text);
    if (validate) {
        const std::int32_t code = checkRange(value);
        if (code != EditAccepted)
            return code;
    }
    // The number goes in with the default unit, not the parameter's own, because parseEditValue
    // has already converted it.
    if (const SmartPointer<Unit> defaultUnit = getDefaultUnit())
        data.setDouble(index, value, *defaultUnit, originator);
    else
        data.setDouble(index, value, originator);
    return EditAccepted;
}

std::u16string DoubleParameter::formatEditValue(const ValueType& value, bool appendUnit) const
{
    double number = value.toDouble(false);
    const SmartPointer<Unit> unit = getUnit();
    // Returning here keeps the code below from dereferencing a missing unit; no symbol is added,
    // even when appendUnit is true.
    if (!unit)
        return StringConverter::doubleToWString(number, neutralUnit()->getPrecision(), decimalSeparator_);
    number = UnitManager::convert(number, *getDefaultUnit(), *unit);
    std::u16string text = StringConverter::doubleToWString(number, unit->getPrecision(), decimalSeparator_);
    if (appendUnit)
        text += getUnitSymbol();
    return text;
}

std::u16string DoubleParameter::editValueToWString(const Array& data, std::uint32_t index) const
{
    return formatEditValue(*data.getValue(index), true);
}

void DoubleParameter::getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                                    ValidationMessageRecord& record) const
{
    // An extreme limit counts as no limit and is passed on as an empty text.
    const std::u16string minimumText =
        minimum_ > lowest ? formatEditValue(Double(minimum_, getQuantityId()), true) : std::u16string();
    const std::u16string maximumText =
        maximum_ < highest ? formatEditValue(Double(maximum_, getQuantityId()), true) : std::u16string();
    getValidationRangeMessage(code, message, record, minimumText, maximumText, cat::CLS_DoubleParameter);
}

void DoubleParameter::addToArray(Array& array) const
{
    NumberParameter::addToArray(array);
    const Iid& null = Iid::null();
    array.addDouble(minimumKey, minimum_, null);
    array.addDouble(maximumKey, maximum_, null);
    array.addWChar(decimalSeparatorKey, decimalSeparator_, null);
}

void DoubleParameter::fromArray(const Array& array, bool notify)
{
    // The base class is kept silent so that listeners are told once, after the limits and the
    // separator have been read as well.
    NumberParameter::fromArray(array, false);
    minimum_ = array.getDouble(minimumKey, lowest);
    maximum_ = array.getDouble(maximumKey, highest);
    decimalSeparator_ = array.getWChar(decimalSeparatorKey, u'.');
    if (notify)
        notifyChange(std::u16string(), Iid::null());
}

} // namespace kvr::base
