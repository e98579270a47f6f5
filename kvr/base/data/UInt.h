#pragma once
// An unsigned 32-bit number. It carries a quantity id; the default is 0 without quantity.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class UInt : public ScalarValue<UInt, ValueTypeIds::UInt, QuantifiedValue> {
public:
    static constexpr std::uint32_t defaultValue = 0;

    explicit UInt(std::uint32_t value = defaultValue, std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ScalarValue(value, quantityId, flags)
    {
    }
    UInt(const UInt& other) = default;
};

} // namespace kvr::base
