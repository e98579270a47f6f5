/*
 * Keeps a parameter's unit and the quantity of its default value in step, while the number itself
 * stays unconverted. A new unit is stored first and announced, then the default is replaced
 * through setDefaultValue, which stamps the quantity before Parameter takes the value over. In
 * arrays the unit travels as four numbers in a nested array, from which reading looks its
 * definition up again. Range messages are built apart from this state, out of limit texts the
 * caller has formatted.
 */
#include "kvr/base/numberparam/NumberParameter.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"
#include "kvr/base/unit/UnitManager.h"

namespace kvr::base {

namespace {

constexpr char16_t unitKey[] = u"unit";
constexpr char16_t unitIdKey[] = u"unitId";
constexpr char16_t quantityIdKey[] = u"quantityId";
constexpr char16_t precisionKey[] = u"precision";
constexpr char16_t roundingKey[] = u"rounding";

} // namespace

// The default value goes to Parameter as it is, without the stamp that setDefaultValue gives, so
// the caller passes it with the unit's quantity already set.
NumberParameter::NumberParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                                 bool visible, const std::u16string& description, const std::u16string& help,
                                 const std::u16string& owner, const SmartPointer<Unit>& unit,
                                 std::unique_ptr<ValueType> defaultValue, const SmartPointer<Array>& valueList)
    : Parameter(identifier, name, editable, visible, description, help, owner, std::move(defaultValue), valueList),
      unit_(unit)
{
}

std::uint16_t NumberParameter::getQuantityId() const
{
    return unit_ ? unit_->getQuantityId() : 0;
}

void NumberParameter::setUnit(const SmartPointer<Unit>& unit, const Iid& originator)
{
    // Must come first, because getQuantityId below reads the new unit. Listeners to "unit" still
    // find the default value with its old quantity.
    unit_ = unit;
    notifyChange(unitKey, originator);
    if (!hasDefaultValue() && !hasValueList())
        return;
    const ValueType& current = getDefaultValue();
    if (current.getQuantityId() == getQuantityId())
        return;
    std::unique_ptr<ValueType> copy = current.clone(true);
    // Set here as well as in setDefaultValue, which leaves the quantity alone when there is no
    // unit: removing the unit has to bring the copy to quantity 0.
    copy->setQuantityId(getQuantityId());
    setDefaultValue(std::move(copy), Iid::null());
}

void NumberParameter::setDefaultValue(std::unique_ptr<ValueType> value, const Iid& originator)
{
    // Ownership passes to this method, so stamping changes no object of the caller. The object
    // already held as default is left untouched, and a null value passes straight on to Parameter.
    if (value && unit_ && value.get() != findDefaultValue())
        value->setQuantityId(unit_->getQuantityId());
    Parameter::setDefaultValue(std::move(value), originator);
}

std::u16string NumberParameter::getUnitSymbol() const
{
    return unit_ ? tr(unit_->getSymbol(true)) : std::u16string();
}

SmartPointer<Unit> NumberParameter::getDefaultUnit() const
{
    return unit_ ? UnitManager::getDefaultUnit(unit_->getQuantityId()) : SmartPointer<Unit>();
}

void NumberParameter::addToArray(Array& array) const
{
    Parameter::addToArray(array);
    if (!unit_)
        return;
    const Iid& null = Iid::null();
    auto unitArray = makeSmartPointer<Array>();
    unitArray->reserve(4);
    unitArray->addShort(unitIdKey, unit_->getUnitId(), null);
    // The cast keeps the bit pattern, so quantities above 32767 survive storing: 40000 is written
    // as -25536, and the cast back in fromArray gives 40000 again.
    unitArray->addShort(quantityIdKey, static_cast<std::int16_t>(unit_->getQuantityId()), null);
    unitArray->addUChar(precisionKey, unit_->getPrecision(), null);
    unitArray->addUChar(roundingKey, unit_->getRounding(), null);
    array.addArray(unitKey, unitArray, null);
}

void NumberParameter::fromArray(const Array& array, bool notify)
{
    // Parameter is told not to announce, so that listeners hear once, after the unit has been
    // replaced too.
    Parameter::fromArray(array, false);
    if (array.contains(unitKey)) {
        const SmartPointer<Array> unitArray = array.getArray(unitKey);
        const std::uint8_t rounding = unitArray->getUChar(roundingKey);
        const std::uint8_t precision = unitArray->getUChar(precisionKey);
        const auto quantityId = static_cast<std::uint16_t>(unitArray->getShort(quantityIdKey));
        const std::int16_t unitId = unitArray->getShort(unitIdKey);
        unit_ = UnitDefinition::get(unitId, quantityId, precision, rounding);
    } else {
        unit_ = nullptr;
    }
    if (notify)
        notifyChange(std::u16string(), Iid::null());
}

void NumberParameter::getValidationRangeMessage(std::int32_t code, std::u16string& message,
                                                ValidationMessageRecord& record, const std::u16string& minimumText,
                                                const std::u16string& maximumText, const LogNameEntry& className)
{
    // Filled before the code is checked, so the record is changed even when the exception is
    // thrown.
    record = {2, 6, 0};
    std::u16string firstLine;
    if (code == EditTooSmall)
        firstLine = u"The specified value is too small.";
    else if (code == EditTooBig)
        firstLine = u"The specified value is too big.";
    else
        throw Exception(LogTextBase(&cat::MSG_InvalidArgument), KVR_SITE(cat::FNC_getValidationRangeMessage, className));

    std::u16string secondLine;
    // An empty minimum text with maximum "100" gives "The value must be less than or equal to
    // 100". The pattern is translated before the limits are inserted, since the finished sentence
    // would match no translation key.
    if (minimumText.empty())
        secondLine = StringConverter::formatString(tr(u"The value must be less than or equal to %1"), maximumText);
    else if (maximumText.empty())
        secondLine = StringConverter::formatString(tr(u"The value must be greater than or equal to %1"), minimumText);
    else
        secondLine = StringConverter::formatString(tr(u"The valid range is: %1 to %2"), minimumText, maximumText);
    message = markDeveloperText(tr(firstLine) + u"\n" + secondLine);
}

} // namespace kvr::base
