#pragma once
// One signed 8-bit character; the default is the space character.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class Char : public ScalarValue<Char, ValueTypeIds::Char, ValueType> {
public:
    static constexpr char defaultValue = ' ';

    explicit Char(char value = defaultValue) : ScalarValue(value) {}
    Char(const Char& other) = default;
};

} // namespace kvr::base
