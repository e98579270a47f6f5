#pragma once
// A signed 32-bit number: the range of Int, a value type of its own. It carries a quantity id; the default is 0 without quantity.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class Long : public ScalarValue<Long, ValueTypeIds::Long, QuantifiedValue> {
public:
    static constexpr std::int32_t defaultValue = 0;

    explicit Long(std::int32_t value = defaultValue, std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ScalarValue(value, quantityId, flags)
    {
    }
    Long(const Long& other) = default;
};

} // namespace kvr::base
