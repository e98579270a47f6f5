#pragma once
// The machine types of the measuring-machine family: for each type number its family
// prefix, its X, Y and Z measuring lengths, the letters with which the suffix of its
// serial numbers may start, and its internal text. Every piece of code that needs
// machine-type data takes it from here.

#include <cstdint>
#include <span>
#include <string>

namespace kvr::mch::cmm {

struct MachineTypeRow {
    std::int32_t type;
    const char16_t* prefix;
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    // The suffix letters, a contiguous range of capitals.
    char16_t firstLetter;
    char16_t lastLetter;
    // The internal text of the type, unique in the table.
    const char16_t* text;
};

inline constexpr std::int32_t machineTypeCount = 19;

// The rows of the types 1 to machineTypeCount, in type order.
std::span<const MachineTypeRow> machineTypeRows();
// The row of a type 1 to machineTypeCount; null for any other number.
const MachineTypeRow* findMachineType(std::int64_t type);

// The family prefix of a type; "Unknown" outside the table.
std::u16string machineFamilyPrefix(std::int64_t type);
// The internal text of a type: "NotSet" for 0, the row's text for a type of the table,
// empty for any other number.
std::u16string machineTypeText(std::int64_t type);

} // namespace kvr::mch::cmm
