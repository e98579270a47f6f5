#pragma once
// How an array's typed getters and value conversions treat a value of another type.

#include <cstdint>

namespace kvr::base {

enum class TypeConversionMode : std::int32_t {
    // The value must have the requested type.
    Strict = 0,
    // The value is converted; ranges and integrality are enforced.
    Convert = 1,
    // As Convert, but numbers are cast instead of range-checked.
    Forced = 2,
};

} // namespace kvr::base
