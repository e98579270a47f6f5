#pragma once
// Conversions between the scalar types of the value classes. A conversion either
// keeps the value or refuses it with "Can not convert."; only `force` lets a lossy
// conversion through.
//
// Guarded conversions take (value, force): with `force` false they test the value and
// raise on failure; with `force` true they convert without any test: an integer
// target receives the low-order bits of an integer source (two's complement), a
// floating source is truncated toward zero (NaN gives 0, a value beyond the range
// of a 64-bit integer gives the target's minimum or maximum), a double beyond the
// float range gives an infinity, and a bool target is true for every non-zero value
// (for characters: every character but the digit '0').
// Exact conversions take (value) only: the target holds every source value, or the
// conversion is a plain widening or bit copy.
//
// The rules, by kind of pair:
// - integers and characters: the value must lie in the target's range;
// - floating to integer: minimum <= value <= maximum and no fraction (NaN and the
//   infinities fail), except float to ulong: only 0 <= value <= 4294967295, the
//   fraction cut off and NaN not rejected;
// - to float: -3.4028235e38 <= value <= 3.4028235e38 (a double NaN passes);
// - to bool: from characters '0' and '1' only; from unsigned 0 and 1; from signed
//   anything but a value above 1 (negative values give true); from floating exactly
//   0 and 1;
// - bool to characters gives '0' and '1', to numbers 0 and 1;
// - char to wchar is sign-extended (-1 gives 0xFFFF), short and wchar swap their 16 bits.

#include "kvr/base/data/ValueEnum.h"

#include <cstdint>

namespace kvr::base {

// The C++ type of each scalar type id. Int and Long share one type, and UInt and
// ULong another: they are distinct value types with the same range.
template <ValueTypeId>
struct ScalarTraits;
template <> struct ScalarTraits<ValueTypeIds::Bool> { using type = bool; };
template <> struct ScalarTraits<ValueTypeIds::Char> { using type = char; };
template <> struct ScalarTraits<ValueTypeIds::UChar> { using type = std::uint8_t; };
template <> struct ScalarTraits<ValueTypeIds::WChar> { using type = char16_t; };
template <> struct ScalarTraits<ValueTypeIds::Short> { using type = std::int16_t; };
template <> struct ScalarTraits<ValueTypeIds::Int> { using type = std::int32_t; };
template <> struct ScalarTraits<ValueTypeIds::UInt> { using type = std::uint32_t; };
template <> struct ScalarTraits<ValueTypeIds::Long> { using type = std::int32_t; };
template <> struct ScalarTraits<ValueTypeIds::ULong> { using type = std::uint32_t; };
template <> struct ScalarTraits<ValueTypeIds::Float> { using type = float; };
template <> struct ScalarTraits<ValueTypeIds::Double> { using type = double; };

template <ValueTypeId Id>
using ScalarType = typename ScalarTraits<Id>::type;

class ValueConverter {
public:
    ValueConverter() = delete;

    // -2147483648 <= value <= 2147483647.
    static std::int32_t int64ToInt32(std::int64_t value, bool force);
    // 0 <= value <= 4294967295.
    static std::uint32_t int64ToUInt32(std::int64_t value, bool force);

    // from bool
    static char boolToChar(bool value);
    static std::uint8_t boolToUChar(bool value);
    static char16_t boolToWChar(bool value);
    static std::int16_t boolToShort(bool value);
    static std::int32_t boolToInt(bool value);
    static std::uint32_t boolToUInt(bool value);
    static std::int32_t boolToLong(bool value);
    static std::uint32_t boolToULong(bool value);
    static float boolToFloat(bool value);
    static double boolToDouble(bool value);
    // from char
    static bool charToBool(char value, bool force);
    static std::uint8_t charToUChar(char value, bool force);
    static char16_t charToWChar(char value);
    static std::int16_t charToShort(char value);
    static std::int32_t charToInt(char value);
    static std::uint32_t charToUInt(char value, bool force);
    static std::int32_t charToLong(char value);
    static std::uint32_t charToULong(char value, bool force);
    static float charToFloat(char value);
    static double charToDouble(char value);
    // from uchar
    static bool ucharToBool(std::uint8_t value, bool force);
    static char ucharToChar(std::uint8_t value, bool force);
    static char16_t ucharToWChar(std::uint8_t value);
    static std::int16_t ucharToShort(std::uint8_t value);
    static std::int32_t ucharToInt(std::uint8_t value);
    static std::uint32_t ucharToUInt(std::uint8_t value);
    static std::int32_t ucharToLong(std::uint8_t value);
    static std::uint32_t ucharToULong(std::uint8_t value);
    static float ucharToFloat(std::uint8_t value);
    static double ucharToDouble(std::uint8_t value);
    // from wchar
    static bool wcharToBool(char16_t value, bool force);
    static char wcharToChar(char16_t value, bool force);
    static std::uint8_t wcharToUChar(char16_t value, bool force);
    static std::int16_t wcharToShort(char16_t value);
    static std::int32_t wcharToInt(char16_t value);
    static std::uint32_t wcharToUInt(char16_t value);
    static std::int32_t wcharToLong(char16_t value);
    static std::uint32_t wcharToULong(char16_t value);
    static float wcharToFloat(char16_t value);
    static double wcharToDouble(char16_t value);
    // from short
    static bool shortToBool(std::int16_t value, bool force);
    static char shortToChar(std::int16_t value, bool force);
    static std::uint8_t shortToUChar(std::int16_t value, bool force);
    static char16_t shortToWChar(std::int16_t value);
    static std::int32_t shortToInt(std::int16_t value);
    static std::uint32_t shortToUInt(std::int16_t value, bool force);
    static std::int32_t shortToLong(std::int16_t value);
    static std::uint32_t shortToULong(std::int16_t value, bool force);
    static float shortToFloat(std::int16_t value);
    static double shortToDouble(std::int16_t value);
    // from int
    static bool intToBool(std::int32_t value, bool force);
    static char intToChar(std::int32_t value, bool force);
    static std::uint8_t intToUChar(std::int32_t value, bool force);
    static char16_t intToWChar(std::int32_t value, bool force);
    static std::int16_t intToShort(std::int32_t value, bool force);
    static std::uint32_t intToUInt(std::int32_t value, bool force);
    static std::int32_t intToLong(std::int32_t value, bool force);
    static std::uint32_t intToULong(std::int32_t value, bool force);
    static float intToFloat(std::int32_t value, bool force);
    static double intToDouble(std::int32_t value);
    // from uint
    static bool uintToBool(std::uint32_t value, bool force);
    static char uintToChar(std::uint32_t value, bool force);
    static std::uint8_t uintToUChar(std::uint32_t value, bool force);
    static char16_t uintToWChar(std::uint32_t value, bool force);
    static std::int16_t uintToShort(std::uint32_t value, bool force);
    static std::int32_t uintToInt(std::uint32_t value, bool force);
    static std::int32_t uintToLong(std::uint32_t value, bool force);
    static std::uint32_t uintToULong(std::uint32_t value, bool force);
    static float uintToFloat(std::uint32_t value, bool force);
    static double uintToDouble(std::uint32_t value);
    // from long
    static bool longToBool(std::int32_t value, bool force);
    static char longToChar(std::int32_t value, bool force);
    static std::uint8_t longToUChar(std::int32_t value, bool force);
    static char16_t longToWChar(std::int32_t value, bool force);
    static std::int16_t longToShort(std::int32_t value, bool force);
    static std::int32_t longToInt(std::int32_t value, bool force);
    static std::uint32_t longToUInt(std::int32_t value, bool force);
    static std::uint32_t longToULong(std::int32_t value, bool force);
    static float longToFloat(std::int32_t value, bool force);
    static double longToDouble(std::int32_t value);
    // from ulong
    static bool ulongToBool(std::uint32_t value, bool force);
    static char ulongToChar(std::uint32_t value, bool force);
    static std::uint8_t ulongToUChar(std::uint32_t value, bool force);
    static char16_t ulongToWChar(std::uint32_t value, bool force);
    static std::int16_t ulongToShort(std::uint32_t value, bool force);
    static std::int32_t ulongToInt(std::uint32_t value, bool force);
    static std::uint32_t ulongToUInt(std::uint32_t value, bool force);
    static std::int32_t ulongToLong(std::uint32_t value, bool force);
    static float ulongToFloat(std::uint32_t value, bool force);
    static double ulongToDouble(std::uint32_t value);
    // from float
    static bool floatToBool(float value, bool force);
    static char floatToChar(float value, bool force);
    static std::uint8_t floatToUChar(float value, bool force);
    static char16_t floatToWChar(float value, bool force);
    static std::int16_t floatToShort(float value, bool force);
    static std::int32_t floatToInt(float value, bool force);
    static std::uint32_t floatToUInt(float value, bool force);
    static std::int32_t floatToLong(float value, bool force);
    static std::uint32_t floatToULong(float value, bool force);
    static double floatToDouble(float value);
    // from double
    static bool doubleToBool(double value, bool force);
    static char doubleToChar(double value, bool force);
    static std::uint8_t doubleToUChar(double value, bool force);
    static char16_t doubleToWChar(double value, bool force);
    static std::int16_t doubleToShort(double value, bool force);
    static std::int32_t doubleToInt(double value, bool force);
    static std::uint32_t doubleToUInt(double value, bool force);
    static std::int32_t doubleToLong(double value, bool force);
    static std::uint32_t doubleToULong(double value, bool force);
    static float doubleToFloat(double value, bool force);
};

} // namespace kvr::base
