#pragma once
// The default unit of every quantity (the unit in which values are stored) and its
// display unit (the unit in which they are shown), and conversion between units.

#include "kvr/base/unit/Unit.h"

namespace kvr::base {

class UnitManager {
public:
    UnitManager() = delete;

    // The reference registered under the name ("default" or "display") for the
    // quantity. The first request registers both names for every quantity.
    static SmartPointer<Unit> getUnit(const char16_t* name, std::uint16_t quantityId);
    static SmartPointer<Unit> getDefaultUnit(std::uint16_t quantityId);
    static SmartPointer<Unit> getDisplayUnit(std::uint16_t quantityId);

    // The value in the target unit. Units of different quantities raise
    // "Incompatible quantities."; units of one number give the value back unchanged.
    static double convert(double value, const Unit& source, const Unit& target);
    static double convert(double value, const SmartPointer<Unit>& source, const SmartPointer<Unit>& target);
    // The value in the default unit of the unit's quantity; a value of the Unknown
    // quantity is returned as it is.
    static double toDefaultUnit(double value, const Unit& unit);
    static double toDefaultUnit(double value, const SmartPointer<Unit>& unit);
};

} // namespace kvr::base
