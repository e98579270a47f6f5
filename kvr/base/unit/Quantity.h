#pragma once
// Physical quantities. A value that carries a quantity id is stored in its
// quantity's default unit (see UnitManager).

#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>
#include <string>

namespace kvr::base {

enum QuantityId : std::uint16_t {
    QuantityUnknown = 0,
    QuantityLength = 1,
    QuantityMass = 2,
    QuantityTime = 3,
    QuantityElectricCurrent = 4,
    QuantityThermodynamicTemperature = 5,
    QuantityAmountOfSubstance = 6,
    QuantityLuminousIntensity = 7,
    // Has the units of Length but is a quantity of its own: never convertible to Length.
    QuantityPositiveLength = 8,
    QuantityAngle = 9,
    QuantityVelocity = 10,
    QuantityAcceleration = 11,
    QuantityMultiplier = 12,
    QuantityCounter = 13,
};

inline constexpr std::uint16_t quantityCount = 14;

// One shared object per quantity id, handed out by get().
class Quantity : public SmartBody {
public:
    explicit Quantity(std::uint16_t id) : id_(id) {}
    Quantity(const Quantity&) = delete;
    Quantity& operator=(const Quantity&) = delete;

    // The English name, never translated; an id of 14 or more raises
    // "Invalid quantity identifier.".
    static const char16_t* getName(std::uint16_t quantityId);
    std::u16string getName() const { return getName(id_); }

    // The shared quantity of the id, made on first request; any id is accepted.
    static SmartPointer<Quantity> get(std::uint16_t quantityId);

    std::uint16_t getId() const { return id_; }

private:
    const std::uint16_t id_;
};

} // namespace kvr::base
