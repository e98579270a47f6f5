#pragma once
// The base of the number values: the number carries the id of the physical quantity
// it measures (0 for none). The id says what is measured, not in which unit: numbers
// are held in the default unit of their quantity.

#include "kvr/base/data/ValueType.h"

namespace kvr::base {

class QuantifiedValue : public ValueType {
public:
    std::uint16_t getQuantityId() const override { return quantityId_; }
    // Stores the id without any check and answers the previous one.
    std::uint16_t setQuantityId(std::uint16_t quantityId) override;
    bool isQuantifiable() const override { return true; }
    // The quantity part of the order: 0 for equal ids, else -3 / +3, the ids compared
    // as signed 16-bit numbers. `other` must be a quantified value.
    int compare(const ValueType& other) const override;

protected:
    explicit QuantifiedValue(std::uint16_t quantityId = 0, std::uint8_t flags = defaultFlags)
        : ValueType(flags), quantityId_(quantityId)
    {
    }
    QuantifiedValue(const QuantifiedValue& other) = default;
    QuantifiedValue& operator=(const QuantifiedValue& other) = default;

private:
    std::uint16_t quantityId_;
};

} // namespace kvr::base
