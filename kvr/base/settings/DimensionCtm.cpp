/*
 * Holds a quantity, a precision and perhaps a unit as unsigned elements, and joins them into a
 * unit definition when one is asked for. Either initialize has to run on a new object or the
 * stored form has to supply the elements before the getters can work. The presence of the unit
 * element steers the rest: without it unit id 0 is used and no unit parameter is offered.
 */
#include "kvr/base/settings/DimensionCtm.h"

#include "kvr/Translation.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/unit/UnitTable.h"

namespace kvr::base {

void DimensionCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<DimensionCtm>(copy, context);
}

void DimensionCtm::initialize(std::uint16_t quantityId, bool withUnit, std::int16_t unitId, std::uint8_t precision)
{
    reserve(3);
    addUInt(quantityKey, quantityId, Iid::silent());
    addUInt(precisionKey, precision, Iid::silent());
    // A negative id is widened with its sign, so -1 is stored as 4294967295. getUnitDefinition
    // narrows it to 16 bits again and gets -1 back.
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
    // getUnitDefinition below takes the shared lock once more, so this needs a lock that one
    // thread may hold shared twice.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    const std::u16string text = tr(u"Unit:") + u" " + tr(getUnitDefinition()->getAbbreviation()) + u"%1 " +
                                tr(u"precision: %2");
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(text));
    // The separator is added first and so takes %1; the precision takes %2.
    format->addListSeparator(std::u16string()).addParameter(precisionKey, 0);
    return format;
}

void DimensionCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                      const Iid& originator)
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    if (Array::contains(unitKey)) {
        const auto texts = getUnitDisplayNames(static_cast<std::uint16_t>(getUInt(std::u16string_view(quantityKey))));
        // With fewer than two names there is nothing to choose, and the parameter is left out
        // although the element exists.
        if (texts->size() >= 2) {
            auto unit = makeSmartPointer<UIntParameter>(unitKey, unitKey, options.isEditable(), options.isVisible(),
                                                        u"Select a unit", u"", u"", SmartPointer<Unit>(), 0, 0u, 0u,
                                                        4294967295u, SmartPointer<Array>());
            auto valueList = makeSmartPointer<Array>();
            // The value behind a name is its position, which getUnitDefinition later reads as the
            // unit id: the third name stands for 2. The names therefore have to come in the order
            // of the unit ids.
            for (std::uint32_t position = 0; position < texts->size(); ++position)
                valueList->addUInt((*texts)[position], position, Iid::silent());
            unit->setValueList(valueList, Iid::silent());
            parameterSet.addParameter(unit, originator);
        }
    }
    parameterSet.addParameter(makeSmartPointer<UIntParameter>(precisionKey, precisionKey, options.isEditable(),
                                                              options.isVisible(), u"Set the precision", u"", u"",
                                                              SmartPointer<Unit>(), 0, 0u, 0u, 14u,
                                                              SmartPointer<Array>()),
                              originator);
}

} // namespace kvr::base
