#pragma once
// An unsigned 32-bit number: the range of UInt, a value type of its own. It carries a quantity id; the default is 0 without quantity.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class ULong : public ScalarValue<ULong, ValueTypeIds::ULong, QuantifiedValue> {
public:
    static constexpr std::uint32_t defaultValue = 0;

    explicit ULong(std::uint32_t value = defaultValue, std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ScalarValue(value, quantityId, flags)
    {
    }
    ULong(const ULong& other) = default;
};

} // namespace kvr::base
