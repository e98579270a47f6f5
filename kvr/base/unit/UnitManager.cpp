/*
 * Keeps a registry of named unit references per quantity and converts values between units of one
 * quantity. The first getUnit call fills the registry with a "default" and a "display" reference
 * for each quantity, built from the table below; later calls only look names up. Conversion goes
 * through the quantity's base unit using the factors and offsets of the two units. The registry
 * lock is taken before the lock of the definition caches, so code holding the cache lock must not
 * call into the registry.
 */
#include "kvr/base/unit/UnitManager.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/base/Messages.h"

#include <array>
#include <map>
#include <mutex>

namespace kvr::base {

namespace {

constexpr char16_t defaultName[] = u"default";
constexpr char16_t displayName[] = u"display";

// Unit numbers are indexes into the quantity's built-in table, and precisions are decimals.
// Rounding has no column because both names are registered with it unset.
struct NamedUnits {
    std::uint16_t quantityId;
    std::int16_t defaultUnit;
    std::uint8_t defaultPrecision;
    std::int16_t displayUnit;
    std::uint8_t displayPrecision;
};

// Stored in millimetres, kelvin, radians; shown in millimetres, degrees Celsius,
// degrees.
constexpr std::array<NamedUnits, quantityCount> namedUnits{{
    {QuantityUnknown, 0, 0, 0, 0},
    {QuantityLength, 13, 4, 13, 4},
    {QuantityMass, 0, 4, 0, 4},
    {QuantityTime, 0, 0, 0, 0},
    {QuantityElectricCurrent, 0, 2, 0, 2},
    {QuantityThermodynamicTemperature, 0, 2, 21, 2},
    {QuantityAmountOfSubstance, 0, 4, 0, 4},
    {QuantityLuminousIntensity, 0, 4, 0, 4},
    {QuantityPositiveLength, 13, 4, 13, 4},
    {QuantityAngle, 0, 2, 1, 2},
    {QuantityVelocity, 1, 1, 1, 1},
    {QuantityAcceleration, 1, 1, 1, 1},
    {QuantityMultiplier, 0, 2, 0, 2},
    {QuantityCounter, 0, 0, 0, 0},
}};

using UnitRegistry = std::map<std::uint16_t, std::map<std::u16string, SmartPointer<UnitReference>>>;

// Recursive because getUnit holds it while calling UnitReference::add and UnitReference::get,
// which lock it again.
std::recursive_mutex& registryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

UnitRegistry* unitRegistry = nullptr;
bool namedUnitsRegistered = false;

void releaseUnitRegistry()
{
    std::lock_guard lock(registryMutex());
    delete std::exchange(unitRegistry, nullptr);
}

// A failure leaves the flag false; the next request starts again, and add()
// replaces what the failed attempt registered.
void registerNamedUnits()
{
    // A reference added earlier as "default" or "display" for one of these quantities is replaced
    // here.
    for (const NamedUnits& units : namedUnits) {
        // Where both names give the same numbers, the cache hands out one definition.
        UnitReference::add(defaultName, UnitDefinition::get(units.defaultUnit, units.quantityId,
                                                             units.defaultPrecision, Unit::none));
        UnitReference::add(displayName, UnitDefinition::get(units.displayUnit, units.quantityId,
                                                             units.displayPrecision, Unit::none));
    }
    // Set only after the last row, so a registration cut short by an exception is not taken for
    // complete.
    namedUnitsRegistered = true;
}

} // namespace

SmartPointer<UnitReference> UnitReference::add(const std::u16string& name, const SmartPointer<Unit>& unit)
{
    std::lock_guard lock(registryMutex());
    if (!unitRegistry) {
        unitRegistry = new UnitRegistry;
        kvr::registerExitFunction(&releaseUnitRegistry, 0);
    }
    SmartPointer<UnitReference> reference(new UnitReference(name, unit));
    auto& names = (*unitRegistry)[unit.getValidBody()->getQuantityId()];
    // emplace leaves an existing entry untouched, so without the erase the old reference would
    // stay registered. Holders of the old reference keep it and still see its old target.
    names.erase(name);
    names.emplace(name, reference);
    return reference;
}

// Does not register the built-in names itself; that happens in UnitManager::getUnit. The lookups
// avoid operator[], so asking for an unknown quantity adds no empty entry.
SmartPointer<UnitReference> UnitReference::get(const std::u16string& name, std::uint16_t quantityId)
{
    std::lock_guard lock(registryMutex());
    if (!unitRegistry || !unitRegistry->contains(quantityId))
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_QuantityNotFound), KVR_SITE(cat::FNC_get, cat::CLS_UnitReference));
    const auto& names = unitRegistry->at(quantityId);
    const auto found = names.find(name);
    if (found == names.end())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnitNotFound), KVR_SITE(cat::FNC_get, cat::CLS_UnitReference));
    return found->second;
}

SmartPointer<Unit> UnitManager::getUnit(const char16_t* name, std::uint16_t quantityId)
{
    // Covers the flag test, the registration and the lookup, so a second thread waits instead of
    // finding a half-filled registry.
    std::lock_guard lock(registryMutex());
    if (!namedUnitsRegistered)
        registerNamedUnits();
    return SmartPointer<Unit>(UnitReference::get(name, quantityId));
}

SmartPointer<Unit> UnitManager::getDefaultUnit(std::uint16_t quantityId)
{
    return getUnit(defaultName, quantityId);
}

SmartPointer<Unit> UnitManager::getDisplayUnit(std::uint16_t quantityId)
{
    return getUnit(displayName, quantityId);
}

// With source factor 1 and offset 273.15, and target factor 1 and offset 0, 25 becomes 298.15. The
// result is not rounded to either unit's precision. Quantities are compared by id, so Length to
// Positive Length raises although their units are the same.
double UnitManager::convert(double value, const Unit& source, const Unit& target)
{
    if (source.getQuantityId() != target.getQuantityId())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_IncompatibleQuantities),
                             KVR_SITE(cat::FNC_convert, cat::CLS_UnitManager));
    // Unit numbers can be compared only now that the quantities are known to match. Returning
    // early keeps the value bit for bit, where multiplying and dividing could change its last
    // digits.
    if (source.getUnitId() == target.getUnitId())
        return value;
    // Through the quantity's base unit, one step at a time, so that results match
    // the values already stored.
    double result = source.getFactor() * value;
    result = result + source.getOffset();
    result = result - target.getOffset();
    return result / target.getFactor();
}

double UnitManager::convert(double value, const SmartPointer<Unit>& source, const SmartPointer<Unit>& target)
{
    return convert(value, *source.getValidBody(), *target.getValidBody());
}

double UnitManager::toDefaultUnit(double value, const Unit& unit)
{
    const std::uint16_t quantityId = unit.getQuantityId();
    // Values of unknown quantity pass through unchanged, without touching the registry.
    if (quantityId == QuantityUnknown)
        return value;
    // The temporary pointer from getDefaultUnit lives until the end of this statement and so holds
    // the unit during the conversion.
    return convert(value, unit, *getDefaultUnit(quantityId).getValidBody());
}

double UnitManager::toDefaultUnit(double value, const SmartPointer<Unit>& unit)
{
    return toDefaultUnit(value, *unit.getValidBody());
}

} // namespace kvr::base
