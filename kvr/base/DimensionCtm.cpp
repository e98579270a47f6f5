/*
 * Keeps a quantity, a precision and an optional unit as array elements and derives the unit
 * definition and the summary from them.
 */
#include "kvr/base/DimensionCtm.h"

#include "kvr/Translation.h"
#include "kvr/base/SummaryFormat.h"

namespace kvr::base {

void DimensionCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    copy = SmartPointer<Array>(new DimensionCtm(*this, context));
}

void DimensionCtm::initialize(std::uint16_t quantityId, bool withUnit, std::int16_t unitId, std::uint8_t precision)
{
    reserve(3);
    addUInt(quantityKey, quantityId, Iid::silent());
    addUInt(precisionKey, precision, Iid::silent());
    // Without a unit the element is left out, and getUnitDefinition then reads 0. A negative id
    // survives the casts: -1 is stored as 4294967295 and cast back to -1.
    if (withUnit)
        addUInt(unitKey, static_cast<std::uint32_t>(unitId), Iid::silent());
    setModified(true);
}

std::uint16_t DimensionCtm::getQuantityId() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return static_cast<std::uint16_t>(getUInt(std::u16string_view(quantityKey)));
}

SmartPointer<UnitDefinition> DimensionCtm::getUnitDefinition() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    const auto unitId = static_cast<std::int16_t>(getUInt(std::u16string_view(unitKey), 0u));
    return UnitDefinition::get(unitId, static_cast<std::uint16_t>(getUInt(std::u16string_view(quantityKey))),
                               static_cast<std::uint8_t>(getUInt(std::u16string_view(precisionKey))), 255);
}

SmartPointer<SummaryFormat> DimensionCtm::getSummary() const
{
    // Still held when getUnitDefinition takes the shared lock again, so the lock must allow one
    // thread to nest shared guards.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // The unit's abbreviation becomes part of the text itself, so the format is made anew on each
    // call.
    const std::u16string text = tr(u"Unit:") + u" " + tr(getUnitDefinition()->getAbbreviation()) + u"%1 " +
                                tr(u"precision: %2");
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(text));
    // The separator is added first and belongs to %1, which leaves %2 to the precision.
    format->addListSeparator(std::u16string()).addParameter(precisionKey, 0);
    return format;
}

} // namespace kvr::base
