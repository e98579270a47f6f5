#pragma once
// An unsigned 8-bit number. It carries a quantity id; the default is 0 without quantity.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class UChar : public ScalarValue<UChar, ValueTypeIds::UChar, QuantifiedValue> {
public:
    static constexpr std::uint8_t defaultValue = 0;

    explicit UChar(std::uint8_t value = defaultValue, std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ScalarValue(value, quantityId, flags)
    {
    }
    UChar(const UChar& other) = default;
};

} // namespace kvr::base
