#pragma once
// The built-in units of every quantity. A unit's number is its index in its
// quantity's table; stored data keeps that number ("unitId"), so the order of the
// entries is part of the file formats and never changes.

#include "kvr/AutoPointer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvr::base {

// Texts that begin with the developer marker are shown untranslated; every other
// text goes through kvr::tr when it is shown.
struct UnitTableEntry {
    // What stands between a number and the symbol shown after it.
    std::u16string separator;
    std::u16string symbol;
    std::u16string unitName;
    std::u16string unitsName;
    std::u16string abbreviation;
    // A value x in this unit is x * factor + offset in the table's base unit.
    double offset;
    double factor;
};

// The table of a quantity (Length and Positive Length share one); empty for a
// quantity id above 13.
std::span<const UnitTableEntry> getUnitTable(std::uint16_t quantityId);

// One developer text "<name> (<symbol>)" per entry, translated, in entry order, so
// that a name's position is its unit number; an empty list for an unknown quantity.
kvr::AutoPointer<std::vector<std::u16string>> getUnitDisplayNames(std::uint16_t quantityId);

} // namespace kvr::base
