/*
 * Builds one list of unit entries per quantity on first use and hands out views of it by quantity
 * id. Quantities with SI prefixes start from a generated run of 21 entries, the base unit and then
 * the shared prefix list, and further units are appended behind it; the others are written out in
 * full. The single set of tables is constant once built, so the views stay usable as long as it
 * exists. The display names are made by walking the same table, which keeps list positions and
 * unit numbers equal.
 */
#include "kvr/base/unit/UnitTable.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <array>
#include <cmath>

namespace kvr::base {

namespace {

std::u16string marked(std::u16string_view text)
{
    // The parentheses choose the count constructor, which gives one marker character; braces would
    // make a list of two characters.
    std::u16string result(1, developerTextMarker);
    result.append(text);
    return result;
}

// Stands for "nothing to show". As a separator it lets the symbol follow the number directly, as
// in 5" for five inches.
std::u16string bareMarker()
{
    return std::u16string(1, developerTextMarker);
}

// The separator for symbols set apart from their number, as in 5 m.
std::u16string markedSpace()
{
    return marked(u" ");
}

// Names and symbols carry no marker here, because siTable first joins them with the base unit and
// the marker has to come first in the finished text.
struct Prefix {
    const char16_t* name;
    const char16_t* symbol;
    double factor;
};

// Entries 1 to 20 of every SI table, in this order.
constexpr std::array<Prefix, 20> siPrefixes{{
    {u"yotta", u"Y", 1e24},  {u"zetta", u"Z", 1e21}, {u"exa", u"E", 1e18},    {u"peta", u"P", 1e15},
    {u"tera", u"T", 1e12},   {u"giga", u"G", 1e9},   {u"mega", u"M", 1e6},    {u"kilo", u"k", 1e3},
    {u"hecto", u"h", 1e2},   {u"deka", u"da", 1e1},  {u"deci", u"d", 1e-1},   {u"centi", u"c", 1e-2},
    {u"milli", u"m", 1e-3},  {u"micro", u"\u00B5", 1e-6}, {u"nano", u"n", 1e-9}, {u"pico", u"p", 1e-12},
    {u"femto", u"f", 1e-15}, {u"atto", u"a", 1e-18}, {u"zepto", u"z", 1e-21}, {u"yocto", u"y", 1e-24},
}};

// namesMarked decides for a whole table whether its unit names are shown untranslated or go to the
// translation; the symbols get the marker in either case.
struct SiBase {
    const char16_t* symbol;
    const char16_t* unitName;
    const char16_t* unitsName;
    bool namesMarked;
};

// The base unit and its twenty prefixed forms, made by plain concatenation
// ("deka", "exaampere": no spelling rules).
std::vector<UnitTableEntry> siTable(const SiBase& base)
{
    auto name = [&](std::u16string_view prefix, std::u16string_view text) {
        std::u16string joined(prefix);
        joined.append(text);
        return base.namesMarked ? marked(joined) : joined;
    };
    std::vector<UnitTableEntry> table;
    // The base unit takes index 0, so prefix i of siPrefixes lands at index i + 1: kilo, at
    // position 7, becomes unit 8 and milli becomes unit 13.
    table.push_back({markedSpace(), marked(base.symbol), name({}, base.unitName), name({}, base.unitsName),
                     marked(base.symbol), 0.0, 1.0});
    for (const Prefix& prefix : siPrefixes) {
        // One of the two pointers must become a string before the plus. The result serves both as
        // symbol and as abbreviation.
        const std::u16string symbol = marked(std::u16string(prefix.symbol) + base.symbol);
        table.push_back({markedSpace(), symbol, name(prefix.name, base.unitName), name(prefix.name, base.unitsName),
                         symbol, 0.0, prefix.factor});
    }
    return table;
}

// With factor 1 and offset 0 a value passes through conversion unchanged.
UnitTableEntry emptyUnit()
{
    return {bareMarker(), bareMarker(), bareMarker(), bareMarker(), bareMarker(), 0.0, 1.0};
}

struct UnitTables {
    std::vector<UnitTableEntry> unknown;
    std::vector<UnitTableEntry> length;
    std::vector<UnitTableEntry> mass;
    std::vector<UnitTableEntry> time;
    std::vector<UnitTableEntry> electricCurrent;
    std::vector<UnitTableEntry> temperature;
    std::vector<UnitTableEntry> amountOfSubstance;
    std::vector<UnitTableEntry> luminousIntensity;
    std::vector<UnitTableEntry> angle;
    std::vector<UnitTableEntry> velocity;
    std::vector<UnitTableEntry> acceleration;
    std::vector<UnitTableEntry> multiplier;
    std::vector<UnitTableEntry> counter;

    // siTable fills indices 0 to 20, so the units appended to a table start at 21: inch is 21 and
    // pica is 26. A new unit can only go at the end, or the numbers behind it shift.
    UnitTables()
    {
        unknown = {emptyUnit()};

        // The mile is 1609 m and the hour's plural is "hour": stored values and the
        // translation dictionaries were made with these entries.
        length = siTable({u"m", u"meter", u"meters", false});
        length.push_back({bareMarker(), marked(u"\""), u"inch", u"inches", u"in", 0.0, 0.0254});
        length.push_back({bareMarker(), marked(u"'"), u"foot", u"feet", u"ft", 0.0, 0.3048});
        length.push_back({markedSpace(), u"yd", u"yard", u"yards", u"yd", 0.0, 0.9144});
        length.push_back({markedSpace(), u"mile", u"mile", u"miles", u"mile", 0.0, 1609.0});
        // A point is 1/72 inch and a pica 1/6 inch, so 72 points or 6 picas give 0.0254 m, and one
        // pica equals 12 points.
        length.push_back({markedSpace(), u"pt", u"point", u"points", u"pt", 0.0, 0.0254 / 72.0});
        length.push_back({markedSpace(), u"pica", u"pica", u"picas", u"pica", 0.0, 0.0254 / 6.0});

        // The base here is the gram, so the kilogram is a prefixed entry with factor 1000.
        mass = siTable({u"g", u"gram", u"grams", true});

        time = siTable({u"s", u"second", u"seconds", false});
        time.push_back({markedSpace(), u"min", u"minute", u"minutes", u"min", 0.0, 60.0});
        time.push_back({markedSpace(), u"h", u"hour", u"hour", u"h", 0.0, 3600.0});
        time.push_back({markedSpace(), u"d", u"day", u"days", u"d", 0.0, 86400.0});

        electricCurrent = siTable({u"A", u"ampere", u"amperes", true});

        temperature = siTable({u"K", u"kelvin", u"kelvin", false});
        // For example 20 degrees Celsius give 20 * 1 + 273.15 = 293.15 K.
        temperature.push_back(
            {bareMarker(), marked(u"\u00B0C"), u"Celsius", u"Celsius", marked(u"\u00B0C"), 273.15, 1.0});
        // The offset is already scaled to kelvin, since it is added after the factor: 32 * 5/9 +
        // 459.67 * 5/9 = 491.67 * 5/9 = 273.15 K.
        temperature.push_back({bareMarker(), marked(u"\u00B0F"), u"Fahrenheit", u"Fahrenheit", marked(u"\u00B0F"),
                               459.67 * 5.0 / 9.0, 5.0 / 9.0});

        amountOfSubstance = siTable({u"mol", u"mole", u"mole", true});
        luminousIntensity = siTable({u"cd", u"candela", u"candela", true});

        // atan(1) * 4 is pi, so a degree is pi / 180 radians and 90 degrees give about 1.5708.
        angle = {
            {markedSpace(), marked(u"rad"), u"radian", u"radians", u"rad", 0.0, 1.0},
            {bareMarker(), marked(u"\u00B0"), u"degree", u"degrees", u"deg", 0.0, std::atan(1.0) * 4.0 / 180.0},
        };
        velocity = {
            {markedSpace(), marked(u"m/s"), u"meter per second", u"meter per second", marked(u"m/s"), 0.0, 1.0},
            {markedSpace(), marked(u"mm/s"), u"millimeter per second", u"millimeter per second", marked(u"mm/s"), 0.0,
             0.001},
            {markedSpace(), marked(u"\u00B5m/s"), u"micrometer per second", u"micrometer per second",
             marked(u"\u00B5m/s"), 0.0, 0.000001},
        };
        acceleration = {
            {markedSpace(), marked(u"m/s\u00B2"), u"meter per squared second", u"meter per squared second",
             marked(u"m/s\u00B2"), 0.0, 1.0},
            {markedSpace(), marked(u"mm/s\u00B2"), u"millimeter per squared second", u"millimeter per squared second",
             marked(u"mm/s\u00B2"), 0.0, 0.001},
            {markedSpace(), marked(u"\u00B5m/s\u00B2"), u"micrometer per squared second",
             u"micrometer per squared second", marked(u"\u00B5m/s\u00B2"), 0.0, 0.000001},
        };
        // Factors are relative to the plain number: 50 percent is 0.5 and 5 per mill is 0.005.
        multiplier = {
            {bareMarker(), bareMarker(), u"1", u"1", marked(u"1"), 0.0, 1.0},
            {bareMarker(), marked(u"%"), u"percent", u"percent", marked(u"%"), 0.0, 0.01},
            {bareMarker(), marked(u"\u2030"), u"per mill", u"per mill", marked(u"\u2030"), 0.0, 0.001},
        };
        counter = {emptyUnit()};
    }
};

const UnitTables& unitTables()
{
    // Built on the first call, and only once even when several threads arrive together. A request
    // made while other static objects are still being initialised therefore also finds complete
    // tables.
    static const UnitTables tables;
    return tables;
}

} // namespace

std::span<const UnitTableEntry> getUnitTable(std::uint16_t quantityId)
{
    const UnitTables& tables = unitTables();
    // Ids 1 and 8 return the same table, so a unit number means the same unit for both. The spans
    // refer to the static tables and copy nothing.
    switch (quantityId) {
    case 0: return tables.unknown;
    case 1: return tables.length;
    case 2: return tables.mass;
    case 3: return tables.time;
    case 4: return tables.electricCurrent;
    case 5: return tables.temperature;
    case 6: return tables.amountOfSubstance;
    case 7: return tables.luminousIntensity;
    case 8: return tables.length;
    case 9: return tables.angle;
    case 10: return tables.velocity;
    case 11: return tables.acceleration;
    case 12: return tables.multiplier;
    case 13: return tables.counter;
    default: return {};
    }
}

kvr::AutoPointer<std::vector<std::u16string>> getUnitDisplayNames(std::uint16_t quantityId)
{
    kvr::AutoPointer<std::vector<std::u16string>> names(new std::vector<std::u16string>);
    // An unknown id gives an empty span, so the loop does not run and the caller gets an empty
    // list, not a null pointer. The texts are translated on each call, not stored with the table.
    for (const UnitTableEntry& entry : getUnitTable(quantityId))
        names->push_back(StringConverter::formatString(u"\uE000%1 (%2)", kvr::tr(entry.unitName), kvr::tr(entry.symbol)));
    return names;
}

} // namespace kvr::base
