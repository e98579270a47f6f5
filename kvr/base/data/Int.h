#pragma once
// A signed 32-bit number. It carries a quantity id; the default is 0 without quantity.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class Int : public ScalarValue<Int, ValueTypeIds::Int, QuantifiedValue> {
public:
    static constexpr std::int32_t defaultValue = 0;

    explicit Int(std::int32_t value = defaultValue, std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ScalarValue(value, quantityId, flags)
    {
    }
    Int(const Int& other) = default;
};

} // namespace kvr::base
