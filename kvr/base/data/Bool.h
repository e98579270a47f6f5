#pragma once
// A truth value; the default is false.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class Bool : public ScalarValue<Bool, ValueTypeIds::Bool, ValueType> {
public:
    static constexpr bool defaultValue = false;

    explicit Bool(bool value = defaultValue) : ScalarValue(value) {}
    Bool(const Bool& other) = default;
};

} // namespace kvr::base
