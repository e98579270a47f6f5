#pragma once
// One 16-bit wide character; the default is the space character.

#include "kvr/base/data/ScalarValue.h"

namespace kvr::base {

class WChar : public ScalarValue<WChar, ValueTypeIds::WChar, ValueType> {
public:
    static constexpr char16_t defaultValue = u' ';

    explicit WChar(char16_t value = defaultValue) : ScalarValue(value) {}
    WChar(const WChar& other) = default;
};

} // namespace kvr::base
