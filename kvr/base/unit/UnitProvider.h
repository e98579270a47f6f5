#pragma once
// Where a settings object's number parameters get their units: the unit of the
// nominal and of the deviation values of a quantity.

#include "kvr/base/unit/Unit.h"

#include <cstdint>

namespace kvr::base {

class UnitProvider {
public:
    virtual ~UnitProvider() = default;
    // Empty when the provider has no unit for the quantity.
    virtual SmartPointer<Unit> getNominalUnit(std::uint16_t quantityId) const = 0;
    virtual SmartPointer<Unit> getDeviationUnit(std::uint16_t quantityId) const = 0;

protected:
    UnitProvider() = default;
    UnitProvider(const UnitProvider&) = default;
    UnitProvider& operator=(const UnitProvider&) = default;
};

} // namespace kvr::base
