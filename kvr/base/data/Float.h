#pragma once
// A 32-bit floating-point number. It carries a quantity id; the default is 0 without quantity.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class Float : public ScalarValue<Float, ValueTypeIds::Float, QuantifiedValue> {
public:
    static constexpr float defaultValue = 0;

    explicit Float(float value = defaultValue, std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ScalarValue(value, quantityId, flags)
    {
    }
    Float(const Float& other) = default;
};

} // namespace kvr::base
