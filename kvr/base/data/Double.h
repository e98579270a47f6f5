#pragma once
// A 64-bit floating-point number. It carries a quantity id; the default is 0 without quantity.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class Double : public ScalarValue<Double, ValueTypeIds::Double, QuantifiedValue> {
public:
    static constexpr double defaultValue = 0;

    explicit Double(double value = defaultValue, std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ScalarValue(value, quantityId, flags)
    {
    }
    Double(const Double& other) = default;
};

} // namespace kvr::base
