/*
 * Swaps the quantity id of a number value and orders values by that id.
 */
#include "kvr/base/data/QuantifiedValue.h"

#include <utility>

namespace kvr::base {

std::uint16_t QuantifiedValue::setQuantityId(std::uint16_t quantityId)
{
    return std::exchange(quantityId_, quantityId);
}

int QuantifiedValue::compare(const ValueType& other) const
{
    // Ids from 0x8000 on turn negative: 0xFFFF becomes -1, so against 1 the answer is -3, not 3.
    const auto mine = static_cast<std::int16_t>(quantityId_);
    const auto theirs = static_cast<std::int16_t>(downcast<const QuantifiedValue>(&other)->quantityId_);
    if (mine == theirs)
        return 0;
    return mine < theirs ? -3 : 3;
}

} // namespace kvr::base
