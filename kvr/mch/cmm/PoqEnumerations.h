#pragma once
// The mounting position and the product of a position-offset qualifier, stored by
// their internal texts.

#include "kvr/EnumTypeInfo.h"

#include <cstdint>
#include <string>

namespace kvr::mch::cmm {

// Seen from the operator: left or right, front or back.
struct PoqMountingPosition {
    enum Enum : std::int32_t { LeftFront = 0, RightFront = 1, RightBack = 2, LeftBack = 3 };

    // "LeftFront", "RightFront", "RightBack", "LeftBack"; the enumeration's messages for
    // anything else. Internal texts are compared exactly.
    static std::u16string toInternalWString(Enum value) { return EnumTypeInfo<Enum>::toInternalWString(value); }
    static std::u16string toDisplayWString(Enum value) { return EnumTypeInfo<Enum>::toDisplayWString(value); }
    static Enum fromInternalWString(const std::u16string& text)
    {
        return EnumTypeInfo<Enum>::fromInternalWString(text);
    }
};
void registerEnumTypeInfo(EnumTypeInfo<PoqMountingPosition::Enum>& info);

// A qualifier product: a custom one (its data stored beside it), none, the machine's
// default, nine single products and four combinations of two. The products are named
// by their article numbers: six digits, combinations joined by "+"; their display texts
// are developer texts with a point after the third digit, shown untranslated.
struct PoqProduct {
    enum Enum : std::int32_t {
        Custom = 0,
        Product1 = 1,
        Product2 = 2,
        Product3 = 3,
        Product4 = 4,
        Product5 = 5,
        Product6 = 6,
        Product7 = 7,
        Product8 = 8,
        Product9 = 9,
        Pair10 = 10,
        Pair11 = 11,
        Pair12 = 12,
        Pair13 = 13,
        NotUsed = 9998,
        MachineDefault = 9999,
    };

    static std::u16string toInternalWString(Enum value) { return EnumTypeInfo<Enum>::toInternalWString(value); }
    static std::u16string toDisplayWString(Enum value) { return EnumTypeInfo<Enum>::toDisplayWString(value); }
    static Enum fromInternalWString(const std::u16string& text)
    {
        return EnumTypeInfo<Enum>::fromInternalWString(text);
    }

    // The tall products (8 and 9, and the combinations 10 and 11 that contain them) need
    // 80 mm more clearance above the qualifier than the others.
    static bool needsExtraClearance(Enum value) { return value >= Product8 && value <= Pair11; }
};
void registerEnumTypeInfo(EnumTypeInfo<PoqProduct::Enum>& info);

} // namespace kvr::mch::cmm
