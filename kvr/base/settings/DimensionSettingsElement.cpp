/*
 * Keeps one display settings object each for angles, lengths and multipliers, stored under the
 * quantity's name, and answers unit queries from them. initialize has to fill the entries before
 * parameters or units are asked for, since both follow the stored objects without a check. Nominal
 * and deviation queries share getUnit, which differs only in the kind it passes on to the display
 * settings.
 */
#include "kvr/base/settings/DimensionSettingsElement.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"

namespace kvr::base {

namespace {

constexpr std::uint16_t length = 1;
constexpr std::uint16_t positiveLength = 8;
constexpr std::uint16_t angle = 9;
constexpr std::uint16_t multiplier = 12;

// Positive lengths (8) are left out because they have no entry of their own; getUnit serves them
// from the length entry.
bool hasSettings(std::uint16_t quantityId)
{
    return quantityId == length || quantityId == angle || quantityId == multiplier;
}

} // namespace

void DimensionSettingsElement::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<DimensionSettingsElement>(copy, context);
}

void DimensionSettingsElement::initialize()
{
    reserve(3);
    // The order here is the order of the stored entries, and createParameterSet repeats it for the
    // parameters.
    for (const std::uint16_t quantityId : {angle, length, multiplier}) {
        auto settings = makeSmartPointer<DimensionDisplayCtm>();
        settings->initialize(quantityId, true);
        addArray(Quantity::getName(quantityId), settings, Iid::silent());
    }
    setModified(true);
}

SmartPointer<DimensionDisplayCtm> DimensionSettingsElement::getDisplaySettings(std::uint16_t quantityId) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    if (!hasSettings(quantityId))
        return {};
    return storedAs<DimensionDisplayCtm>(getArray(std::u16string_view(Quantity::getName(quantityId))),
                                         KVR_SITE(cat::FNC_getDisplaySettings, cat::CLS_DimensionSettingsElement));
}

void DimensionSettingsElement::createParameterSet(const ParameterCreationOptions& options,
                                                  ParameterSet& parameterSet, const Iid& originator)
{
    for (const std::uint16_t quantityId : {angle, length, multiplier}) {
        const std::u16string key = Quantity::getName(quantityId);
        const SmartPointer<DimensionDisplayCtm> settings = getDisplaySettings(quantityId);
        parameterSet.addParameter(settings->createParameter(key, key, options, u"", u"", u"", 1), originator);
    }
}

SmartPointer<Unit> DimensionSettingsElement::getUnit(std::uint16_t quantityId, std::int32_t kind) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // This case has to come before the hasSettings test, which would turn quantity 8 away with an
    // empty result.
    if (quantityId == positiveLength) {
        const SmartPointer<UnitDefinition> lengthUnit = getDisplaySettings(length)->getUnitDefinition(kind);
        // The length's unit and precision are reused under quantity 8, so a length shown with
        // precision 3 gives a positive length in the same unit with precision 3.
        return UnitDefinition::get(lengthUnit->getUnitId(), positiveLength, lengthUnit->getPrecision(), 255);
    }
    if (!hasSettings(quantityId))
        return {};
    return getDisplaySettings(quantityId)->getUnitDefinition(kind);
}

SmartPointer<Unit> DimensionSettingsElement::getNominalUnit(std::uint16_t quantityId) const
{
    return getUnit(quantityId, DimensionDisplayCtm::nominal);
}

SmartPointer<Unit> DimensionSettingsElement::getDeviationUnit(std::uint16_t quantityId) const
{
    return getUnit(quantityId, DimensionDisplayCtm::deviation);
}

} // namespace kvr::base
