#pragma once
// The one implementation of the conversion matrix, shared by the named conversions
// of ValueConverter and the scalar value classes.

#include "kvr/base/data/ValueConverter.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace kvr::base::detail {

// Raises "Can not convert." located at the named conversion from `from` to `to`.
[[noreturn]] void refuseConversion(ValueTypeId from, ValueTypeId to);

constexpr bool isCharacter(ValueTypeId id) { return id == ValueTypeIds::Char || id == ValueTypeIds::WChar; }
constexpr bool isFloating(ValueTypeId id) { return id == ValueTypeIds::Float || id == ValueTypeIds::Double; }

// The float range as the conversion rules state it; every double within it rounds to
// a finite float.
inline constexpr double floatLimit = 3.4028235e38;

// Truncation toward zero with the outcome defined for every input.
template <std::integral To>
To castFloating(double value)
{
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    // 2^63 is exact in a double; values from it on do not fit a 64-bit integer.
    constexpr double limit64 = 9223372036854775808.0;
    if (truncated >= limit64)
        return std::numeric_limits<To>::max();
    if (truncated < -limit64)
        return std::numeric_limits<To>::min();
    return static_cast<To>(static_cast<std::int64_t>(truncated));
}

// The arithmetic type that holds the same numbers as a character type.
template <class T>
using Numeric = std::conditional_t<std::is_same_v<T, char>, signed char,
                                   std::conditional_t<std::is_same_v<T, char16_t>, std::uint16_t, T>>;

inline float castToFloat(double value)
{
    if (value > floatLimit)
        return std::numeric_limits<float>::infinity();
    if (value < -floatLimit)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

template <ValueTypeId From, ValueTypeId To>
ScalarType<To> convertScalar(ScalarType<From> value, bool force)
{
    using Source = ScalarType<From>;
    using Target = ScalarType<To>;

    if constexpr (From == To) {
        return value;
    } else if constexpr (From == ValueTypeIds::Bool) {
        if constexpr (isCharacter(To))
            return value ? Target('1') : Target('0');
        else
            return value ? Target(1) : Target(0);
    } else if constexpr (To == ValueTypeIds::Bool) {
        if constexpr (isCharacter(From)) {
            if (value == Source('0'))
                return false;
            if (value == Source('1') || force)
                return true;
        } else if constexpr (isFloating(From)) {
            if (value == 0)
                return false;
            if (value == 1 || force)
                return true;
        } else {
            // Negative values of signed sources give true.
            if (value <= 1 || force)
                return value != 0;
        }
        refuseConversion(From, To);
    } else if constexpr (From == ValueTypeIds::Char && To == ValueTypeIds::WChar) {
        return static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(value)));
    } else if constexpr ((From == ValueTypeIds::Short && To == ValueTypeIds::WChar) ||
                         (From == ValueTypeIds::WChar && To == ValueTypeIds::Short)) {
        return static_cast<Target>(value);
    } else if constexpr (std::is_integral_v<Source> && std::is_integral_v<Target>) {
        if (!force && !std::in_range<Numeric<Target>>(static_cast<Numeric<Source>>(value)))
            refuseConversion(From, To);
        return static_cast<Target>(static_cast<Numeric<Target>>(value));
    } else if constexpr (std::is_integral_v<Source>) {
        // Every 32-bit integer lies within the float range.
        return static_cast<Target>(value);
    } else if constexpr (std::is_same_v<Target, double>) {
        return value;
    } else if constexpr (std::is_same_v<Target, float>) {
        if (!force && (value < -floatLimit || value > floatLimit))
            refuseConversion(From, To);
        return castToFloat(value);
    } else if constexpr (From == ValueTypeIds::Float && To == ValueTypeIds::ULong) {
        // Only the bounds: the fraction is cut off and NaN is not rejected.
        if (!force && (value < 0 || value > 4294967295.0))
            refuseConversion(From, To);
        return castFloating<Target>(value);
    } else {
        // Compared in double, where every bound of a 32-bit target is exact.
        const double number = value;
        constexpr double minimum = static_cast<double>(std::numeric_limits<Numeric<Target>>::min());
        constexpr double maximum = static_cast<double>(std::numeric_limits<Numeric<Target>>::max());
        if (!force && !(number >= minimum && number <= maximum && number == std::floor(number)))
            refuseConversion(From, To);
        return static_cast<Target>(castFloating<Numeric<Target>>(number));
    }
}

} // namespace kvr::base::detail
