/*
 * Gives the named scalar conversions their bodies and turns a refused conversion into an exception
 * that names it. Two macros generate the functions, which forward to detail::convertScalar with
 * their source and target type ids. When a test fails there, control comes back to
 * detail::refuseConversion, which finds the function's name by those two ids and passes it to
 * refuse(). The two conversions from 64-bit integers have no row in the name table, so they test
 * the range themselves and call refuse() directly. Nothing here keeps mutable state.
 */
#include "kvr/base/data/ValueConverter.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/ValueConverter_p.h"

namespace kvr::base {

namespace {

// Row and column order of the name table.
int scalarIndex(ValueTypeId id)
{
    // One index serves both rows and columns, so a new scalar type needs a case here plus a row
    // and a column at the same position in conversionNames. The explicit mapping keeps the table
    // independent of the numeric values of the ids.
    switch (id) {
    case ValueTypeIds::Bool: return 0;
    case ValueTypeIds::Char: return 1;
    case ValueTypeIds::UChar: return 2;
    case ValueTypeIds::WChar: return 3;
    case ValueTypeIds::Short: return 4;
    case ValueTypeIds::Int: return 5;
    case ValueTypeIds::UInt: return 6;
    case ValueTypeIds::Long: return 7;
    case ValueTypeIds::ULong: return 8;
    case ValueTypeIds::Float: return 9;
    case ValueTypeIds::Double: return 10;
    // An id outside the eleven scalar types gets the index of Bool, so callers must pass scalar
    // ids for the name to mean anything.
    default: return 0;
    }
}

// The function name of each conversion: rows are sources, columns targets.
constexpr const LogNameEntry* conversionNames[11][11] = {
    {nullptr, &cat::FNC_boolToChar, &cat::FNC_boolToUChar, &cat::FNC_boolToWChar, &cat::FNC_boolToShort,
     &cat::FNC_boolToInt, &cat::FNC_boolToUInt, &cat::FNC_boolToLong, &cat::FNC_boolToULong, &cat::FNC_boolToFloat,
     &cat::FNC_boolToDouble},
    {&cat::FNC_charToBool, nullptr, &cat::FNC_charToUChar, &cat::FNC_charToWChar, &cat::FNC_charToShort,
     &cat::FNC_charToInt, &cat::FNC_charToUInt, &cat::FNC_charToLong, &cat::FNC_charToULong, &cat::FNC_charToFloat,
     &cat::FNC_charToDouble},
    {&cat::FNC_ucharToBool, &cat::FNC_ucharToChar, nullptr, &cat::FNC_ucharToWChar, &cat::FNC_ucharToShort,
     &cat::FNC_ucharToInt, &cat::FNC_ucharToUInt, &cat::FNC_ucharToLong, &cat::FNC_ucharToULong,
     &cat::FNC_ucharToFloat, &cat::FNC_ucharToDouble},
    {&cat::FNC_wcharToBool, &cat::FNC_wcharToChar, &cat::FNC_wcharToUChar, nullptr, &cat::FNC_wcharToShort,
     &cat::FNC_wcharToInt, &cat::FNC_wcharToUInt, &cat::FNC_wcharToLong, &cat::FNC_wcharToULong,
     &cat::FNC_wcharToFloat, &cat::FNC_wcharToDouble},
    {&cat::FNC_shortToBool, &cat::FNC_shortToChar, &cat::FNC_shortToUChar, &cat::FNC_shortToWChar, nullptr,
     &cat::FNC_shortToInt, &cat::FNC_shortToUInt, &cat::FNC_shortToLong, &cat::FNC_shortToULong,
     &cat::FNC_shortToFloat, &cat::FNC_shortToDouble},
    {&cat::FNC_intToBool, &cat::FNC_intToChar, &cat::FNC_intToUChar, &cat::FNC_intToWChar, &cat::FNC_intToShort,
     nullptr, &cat::FNC_intToUInt, &cat::FNC_intToLong, &cat::FNC_intToULong, &cat::FNC_intToFloat,
     &cat::FNC_intToDouble},
    {&cat::FNC_uintToBool, &cat::FNC_uintToChar, &cat::FNC_uintToUChar, &cat::FNC_uintToWChar, &cat::FNC_uintToShort,
     &cat::FNC_uintToInt, nullptr, &cat::FNC_uintToLong, &cat::FNC_uintToULong, &cat::FNC_uintToFloat,
     &cat::FNC_uintToDouble},
    {&cat::FNC_longToBool, &cat::FNC_longToChar, &cat::FNC_longToUChar, &cat::FNC_longToWChar, &cat::FNC_longToShort,
     &cat::FNC_longToInt, &cat::FNC_longToUInt, nullptr, &cat::FNC_longToULong, &cat::FNC_longToFloat,
     &cat::FNC_longToDouble},
    {&cat::FNC_ulongToBool, &cat::FNC_ulongToChar, &cat::FNC_ulongToUChar, &cat::FNC_ulongToWChar,
     &cat::FNC_ulongToShort, &cat::FNC_ulongToInt, &cat::FNC_ulongToUInt, &cat::FNC_ulongToLong, nullptr,
     &cat::FNC_ulongToFloat, &cat::FNC_ulongToDouble},
    {&cat::FNC_floatToBool, &cat::FNC_floatToChar, &cat::FNC_floatToUChar, &cat::FNC_floatToWChar,
     &cat::FNC_floatToShort, &cat::FNC_floatToInt, &cat::FNC_floatToUInt, &cat::FNC_floatToLong,
     &cat::FNC_floatToULong, nullptr, &cat::FNC_floatToDouble},
    {&cat::FNC_doubleToBool, &cat::FNC_doubleToChar, &cat::FNC_doubleToUChar, &cat::FNC_doubleToWChar,
     &cat::FNC_doubleToShort, &cat::FNC_doubleToInt, &cat::FNC_doubleToUInt, &cat::FNC_doubleToLong,
     &cat::FNC_doubleToULong, &cat::FNC_doubleToFloat, nullptr},
};

// Every refusal is thrown from this one place and so carries the same source location; the
// function name passed in is what tells the conversions apart. It must not return: convertScalar
// relies on that through refuseConversion, as its branch for bool targets has no return statement
// after the call.
[[noreturn]] void refuse(const LogNameEntry& function)
{
    throw Exception(LogTextBase(&cat::MSG_CanNotConvert),
                    LogLocation(LogNames{&function, &cat::CLS_ValueConverter}, SourceLocation(__FILE__, __LINE__)));
}

} // namespace

// From Float to UChar, for example, the indexes are 9 and 2, and row 9, column 2 holds
// floatToUChar. The diagonal is null and would be dereferenced for equal ids; convertScalar keeps
// to the precondition by returning the value at once when both ids are the same. Int and Long
// count as different here although they share a C++ type, so intToLong has an entry of its own.
void detail::refuseConversion(ValueTypeId from, ValueTypeId to)
{
    // Only called for two different scalar types, each pair of which has its name.
    refuse(*conversionNames[scalarIndex(from)][scalarIndex(to)]);
}

// Without force, 2147483648 is refused, being one above the maximum; with force it becomes
// -2147483648, and 4294967297 becomes 1.
std::int32_t ValueConverter::int64ToInt32(std::int64_t value, bool force)
{
    if (!force && !std::in_range<std::int32_t>(value))
        refuse(cat::FNC_int64ToInt32);
    // Reached with an out-of-range value only under force; the cast then keeps the low 32 bits.
    return static_cast<std::int32_t>(value);
}

// Without force, both -1 and 4294967296 are refused; with force they become 4294967295 and 0.
std::uint32_t ValueConverter::int64ToUInt32(std::int64_t value, bool force)
{
    // std::in_range compares by mathematical value, so a negative number fails the test instead of
    // first being turned into a large unsigned one.
    if (!force && !std::in_range<std::uint32_t>(value))
        refuse(cat::FNC_int64ToUInt32);
    return static_cast<std::uint32_t>(value);
}

// The function name is the source word, "To" and the target's type name: doubleToUChar.
#define KVR_EXACT_CONVERSION(source, Source, Target)                                                            \
    ScalarType<ValueTypeIds::Target> ValueConverter::source##To##Target(ScalarType<ValueTypeIds::Source> value) \
    {                                                                                                           \
        return detail::convertScalar<ValueTypeIds::Source, ValueTypeIds::Target>(value, false);                \
    }
// The exact form above can pass a fixed false because none of its pairs can fail a test in
// convertScalar. Here the caller decides: doubleToUChar(3.5, false) is refused for its fraction,
// while force gives 3. A forced 300.0 is truncated to a 64-bit integer first and then cut to its
// low 8 bits, giving 44.
#define KVR_GUARDED_CONVERSION(source, Source, Target)                                                          \
    ScalarType<ValueTypeIds::Target> ValueConverter::source##To##Target(ScalarType<ValueTypeIds::Source> value, \
                                                                        bool force)                             \
    {                                                                                                           \
        return detail::convertScalar<ValueTypeIds::Source, ValueTypeIds::Target>(value, force);                \
    }

// The macro chosen must agree with the declaration in the class, one parameter for exact and two
// for guarded, or the definition does not compile. The first two arguments must name the same
// source type: pairing int with Long would still compile, but a refusal would then be reported
// under the long function's name. UInt and ULong are not interchangeable as targets either:
// without force, floatToULong turns 2.5 into 2, whereas floatToUInt refuses it. For some guarded
// pairs force changes nothing: Int with Long and UInt with ULong, in both directions, have equal
// ranges, and these four types convert to Float untested, so 16777217 is rounded to 16777216.
KVR_EXACT_CONVERSION(bool, Bool, Char)
KVR_EXACT_CONVERSION(bool, Bool, UChar)
KVR_EXACT_CONVERSION(bool, Bool, WChar)
KVR_EXACT_CONVERSION(bool, Bool, Short)
KVR_EXACT_CONVERSION(bool, Bool, Int)
KVR_EXACT_CONVERSION(bool, Bool, UInt)
KVR_EXACT_CONVERSION(bool, Bool, Long)
KVR_EXACT_CONVERSION(bool, Bool, ULong)
KVR_EXACT_CONVERSION(bool, Bool, Float)
KVR_EXACT_CONVERSION(bool, Bool, Double)
KVR_GUARDED_CONVERSION(char, Char, Bool)
KVR_GUARDED_CONVERSION(char, Char, UChar)
KVR_EXACT_CONVERSION(char, Char, WChar)
KVR_EXACT_CONVERSION(char, Char, Short)
KVR_EXACT_CONVERSION(char, Char, Int)
KVR_GUARDED_CONVERSION(char, Char, UInt)
KVR_EXACT_CONVERSION(char, Char, Long)
KVR_GUARDED_CONVERSION(char, Char, ULong)
KVR_EXACT_CONVERSION(char, Char, Float)
KVR_EXACT_CONVERSION(char, Char, Double)
KVR_GUARDED_CONVERSION(uchar, UChar, Bool)
KVR_GUARDED_CONVERSION(uchar, UChar, Char)
KVR_EXACT_CONVERSION(uchar, UChar, WChar)
KVR_EXACT_CONVERSION(uchar, UChar, Short)
KVR_EXACT_CONVERSION(uchar, UChar, Int)
KVR_EXACT_CONVERSION(uchar, UChar, UInt)
KVR_EXACT_CONVERSION(uchar, UChar, Long)
KVR_EXACT_CONVERSION(uchar, UChar, ULong)
KVR_EXACT_CONVERSION(uchar, UChar, Float)
KVR_EXACT_CONVERSION(uchar, UChar, Double)
KVR_GUARDED_CONVERSION(wchar, WChar, Bool)
KVR_GUARDED_CONVERSION(wchar, WChar, Char)
KVR_GUARDED_CONVERSION(wchar, WChar, UChar)
KVR_EXACT_CONVERSION(wchar, WChar, Short)
KVR_EXACT_CONVERSION(wchar, WChar, Int)
KVR_EXACT_CONVERSION(wchar, WChar, UInt)
KVR_EXACT_CONVERSION(wchar, WChar, Long)
KVR_EXACT_CONVERSION(wchar, WChar, ULong)
KVR_EXACT_CONVERSION(wchar, WChar, Float)
KVR_EXACT_CONVERSION(wchar, WChar, Double)
KVR_GUARDED_CONVERSION(short, Short, Bool)
KVR_GUARDED_CONVERSION(short, Short, Char)
KVR_GUARDED_CONVERSION(short, Short, UChar)
KVR_EXACT_CONVERSION(short, Short, WChar)
KVR_EXACT_CONVERSION(short, Short, Int)
KVR_GUARDED_CONVERSION(short, Short, UInt)
KVR_EXACT_CONVERSION(short, Short, Long)
KVR_GUARDED_CONVERSION(short, Short, ULong)
KVR_EXACT_CONVERSION(short, Short, Float)
KVR_EXACT_CONVERSION(short, Short, Double)
KVR_GUARDED_CONVERSION(int, Int, Bool)
KVR_GUARDED_CONVERSION(int, Int, Char)
KVR_GUARDED_CONVERSION(int, Int, UChar)
KVR_GUARDED_CONVERSION(int, Int, WChar)
KVR_GUARDED_CONVERSION(int, Int, Short)
KVR_GUARDED_CONVERSION(int, Int, UInt)
KVR_GUARDED_CONVERSION(int, Int, Long)
KVR_GUARDED_CONVERSION(int, Int, ULong)
KVR_GUARDED_CONVERSION(int, Int, Float)
KVR_EXACT_CONVERSION(int, Int, Double)
KVR_GUARDED_CONVERSION(uint, UInt, Bool)
KVR_GUARDED_CONVERSION(uint, UInt, Char)
KVR_GUARDED_CONVERSION(uint, UInt, UChar)
KVR_GUARDED_CONVERSION(uint, UInt, WChar)
KVR_GUARDED_CONVERSION(uint, UInt, Short)
KVR_GUARDED_CONVERSION(uint, UInt, Int)
KVR_GUARDED_CONVERSION(uint, UInt, Long)
KVR_GUARDED_CONVERSION(uint, UInt, ULong)
KVR_GUARDED_CONVERSION(uint, UInt, Float)
KVR_EXACT_CONVERSION(uint, UInt, Double)
KVR_GUARDED_CONVERSION(long, Long, Bool)
KVR_GUARDED_CONVERSION(long, Long, Char)
KVR_GUARDED_CONVERSION(long, Long, UChar)
KVR_GUARDED_CONVERSION(long, Long, WChar)
KVR_GUARDED_CONVERSION(long, Long, Short)
KVR_GUARDED_CONVERSION(long, Long, Int)
KVR_GUARDED_CONVERSION(long, Long, UInt)
KVR_GUARDED_CONVERSION(long, Long, ULong)
KVR_GUARDED_CONVERSION(long, Long, Float)
KVR_EXACT_CONVERSION(long, Long, Double)
KVR_GUARDED_CONVERSION(ulong, ULong, Bool)
KVR_GUARDED_CONVERSION(ulong, ULong, Char)
KVR_GUARDED_CONVERSION(ulong, ULong, UChar)
KVR_GUARDED_CONVERSION(ulong, ULong, WChar)
KVR_GUARDED_CONVERSION(ulong, ULong, Short)
KVR_GUARDED_CONVERSION(ulong, ULong, Int)
KVR_GUARDED_CONVERSION(ulong, ULong, UInt)
KVR_GUARDED_CONVERSION(ulong, ULong, Long)
KVR_GUARDED_CONVERSION(ulong, ULong, Float)
KVR_EXACT_CONVERSION(ulong, ULong, Double)
KVR_GUARDED_CONVERSION(float, Float, Bool)
KVR_GUARDED_CONVERSION(float, Float, Char)
KVR_GUARDED_CONVERSION(float, Float, UChar)
KVR_GUARDED_CONVERSION(float, Float, WChar)
KVR_GUARDED_CONVERSION(float, Float, Short)
KVR_GUARDED_CONVERSION(float, Float, Int)
KVR_GUARDED_CONVERSION(float, Float, UInt)
KVR_GUARDED_CONVERSION(float, Float, Long)
KVR_GUARDED_CONVERSION(float, Float, ULong)
KVR_EXACT_CONVERSION(float, Float, Double)
KVR_GUARDED_CONVERSION(double, Double, Bool)
KVR_GUARDED_CONVERSION(double, Double, Char)
KVR_GUARDED_CONVERSION(double, Double, UChar)
KVR_GUARDED_CONVERSION(double, Double, WChar)
KVR_GUARDED_CONVERSION(double, Double, Short)
KVR_GUARDED_CONVERSION(double, Double, Int)
KVR_GUARDED_CONVERSION(double, Double, UInt)
KVR_GUARDED_CONVERSION(double, Double, Long)
KVR_GUARDED_CONVERSION(double, Double, ULong)
KVR_GUARDED_CONVERSION(double, Double, Float)

#undef KVR_EXACT_CONVERSION
#undef KVR_GUARDED_CONVERSION

} // namespace kvr::base
