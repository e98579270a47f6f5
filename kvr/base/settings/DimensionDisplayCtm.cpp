/*
 * Pairs two display settings for one quantity, one for nominal values and one for deviations, each
 * a nested DimensionCtm. initialize creates both, and getDimension is the way back to them for the
 * unit definition, the parameters and the display name. The rules for unit and precision are left
 * to the nested objects.
 */
#include "kvr/base/settings/DimensionDisplayCtm.h"

#include "kvr/base/param/Parameter.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"

namespace kvr::base {

void DimensionDisplayCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<DimensionDisplayCtm>(copy, context);
}

void DimensionDisplayCtm::initialize(std::uint16_t quantityId, bool withUnit)
{
    reserve(2);
    const SmartPointer<Unit> displayUnit = UnitManager::getDisplayUnit(quantityId);
    // A separate object for each key, both starting from the display unit's id and precision, so a
    // later change to one leaves the other alone.
    for (const char16_t* key : {nominalKey, deviationKey}) {
        auto dimension = makeSmartPointer<DimensionCtm>();
        dimension->initialize(quantityId, withUnit, displayUnit->getUnitId(), displayUnit->getPrecision());
        addArray(key, dimension, Iid::silent());
    }
    setModified(true);
}

SmartPointer<DimensionCtm> DimensionDisplayCtm::getDimension(std::int32_t kind) const
{
    // A kind other than nominal selects the deviation, so an unknown number raises no error here.
    const SmartPointer<Array> dimension = getArray(std::u16string_view(kind == nominal ? nominalKey : deviationKey));
    return SmartPointer<DimensionCtm>(kvr::downcast<DimensionCtm>(dimension.get()));
}

SmartPointer<UnitDefinition> DimensionDisplayCtm::getUnitDefinition(std::int32_t kind) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getDimension(kind)->getUnitDefinition();
}

void DimensionDisplayCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                             const Iid& originator)
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    SmartPointer<Parameter> parameter;
    addCustomizableParameter(parameter, *getDimension(nominal), nominalKey, nominalKey, options,
                             u"Nominal display settings", parameterSet, originator);
    addCustomizableParameter(parameter, *getDimension(deviation), deviationKey, deviationKey, options,
                             u"Deviation display settings", parameterSet, originator);
}

DisplayName DimensionDisplayCtm::getDisplayName() const
{
    // The nominal half can speak for both, as initialize gives them the same quantity.
    return DisplayName(Quantity::getName(getDimension(nominal)->getQuantityId()));
}

} // namespace kvr::base
