#pragma once
// Helpers of the step-gauge classes for their stored members.

#include "kvr/AnsiTime.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"

namespace kvr::dev::calib::detail {

// The record's time; the current time when the record has no time element at all.
inline AnsiTime timeOf(const base::AnsiTimeCustomizable& record)
{
    if (!record.contains(base::AnsiTimeCustomizable::timeKey))
        return AnsiTime();
    return record.getTime();
}

// The ids of the millimetre and of the degree Celsius in the unit table.
inline constexpr std::int16_t millimetreUnit = 13;
inline constexpr std::int16_t celsiusUnit = 21;

// Degrees Celsius in the default unit of temperatures, in which the step-gauge data
// store their temperatures.
inline double celsiusToKelvin(double celsius)
{
    return base::UnitManager::toDefaultUnit(
        celsius, *base::UnitDefinition::get(celsiusUnit, base::QuantityThermodynamicTemperature, 255, 255));
}

// The default unit of lengths, in which the step-gauge data store their lengths.
inline const base::Unit& defaultLength() { return *base::UnitManager::getDefaultUnit(base::QuantityLength); }

} // namespace kvr::dev::calib::detail
