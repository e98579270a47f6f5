#pragma once
// Makes values by type id: empty, or holding another value converted to the type.

#include "kvr/base/data/ValueType.h"

#include <memory>

namespace kvr::base {

class ValueTypeFactory {
public:
    ValueTypeFactory() = delete;

    // A new value of the type with the class's default (Char and WChar a space, the
    // numbers 0 without quantity, the texts empty, Array an empty array). None (0),
    // Storable and Reference, and every id outside the table, raise "Type not supported.".
    static std::unique_ptr<ValueType> make(ValueTypeId type);

    // A new value of the type holding `source` converted to it by the target's own
    // from- operation with `force` (a Nil source leaves the default). The quantity id
    // of a number source goes with it: to a quantifiable target, or to element 0 of an
    // Array target. A Storable or Reference source raises "Type not supported.".
    static std::unique_ptr<ValueType> make(ValueTypeId type, const ValueType& source, bool force);
};

} // namespace kvr::base
