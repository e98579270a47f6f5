#pragma once
// A signed 16-bit number. It carries a quantity id; the default is 0 without quantity.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class Short : public ScalarValue<Short, ValueTypeIds::Short, QuantifiedValue> {
public:
    static constexpr std::int16_t defaultValue = 0;

    explicit Short(std::int16_t value = defaultValue, std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ScalarValue(value, quantityId, flags)
    {
    }
    Short(const Short& other) = default;
};

} // namespace kvr::base
