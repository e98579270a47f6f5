#pragma once
// Value type ids and their persistent names.

#include <cstdint>

namespace kvr::base {

using ValueTypeId = std::int32_t;

// The ids go in steps of ten (61 is not assigned). The names are persistent: stored
// value arrays name every value by the name of its type id.
struct ValueTypeIds {
    static constexpr ValueTypeId None = 0; // no type at all
    static constexpr ValueTypeId Nil = 1;
    static constexpr ValueTypeId Bool = 11;
    static constexpr ValueTypeId Char = 21;
    static constexpr ValueTypeId UChar = 31;
    static constexpr ValueTypeId WChar = 41;
    static constexpr ValueTypeId Short = 51;
    static constexpr ValueTypeId Long = 71;
    static constexpr ValueTypeId ULong = 81;
    static constexpr ValueTypeId Float = 91;
    static constexpr ValueTypeId Int = 101;
    static constexpr ValueTypeId UInt = 111;
    static constexpr ValueTypeId Double = 121;
    static constexpr ValueTypeId String = 131;
    static constexpr ValueTypeId WString = 141;
    static constexpr ValueTypeId Array = 151;
    static constexpr ValueTypeId Storable = 161;
    static constexpr ValueTypeId Reference = 171;
};

class ValueEnum {
public:
    ValueEnum() = delete;

    // The id of the first of the 18 names ("None" to "Reference") that equals `name`;
    // raises "Unknown type name." when none does.
    static ValueTypeId getType(const char16_t* name, bool caseSensitive);
    // The name of a table id, "None" for 0; raises "Unknown type." for any other id.
    static const char16_t* getTypeName(ValueTypeId id);
};

} // namespace kvr::base
