/*
 * Pins the contents of the unit tables: their sizes, each text, offset and factor, and the display
 * names built from them. A quantity id selects a table and the unit number is the index into it,
 * so the order of entries is checked as much as their values. Texts wrapped in M() are marked and
 * thereby exempt from translation, while bare ones are translated when display names are built.
 * The last test switches the language for the whole process and has to switch it back.
 */
#include "kvr/base/unit/UnitTable.h"

#include "kvr/Translation.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;

using kvr::test::M;

TEST(UnitTable, EveryQuantityHasItsTableAndUnknownIdsHaveNone)
{
    // Indexed by quantity id. A count of 21 is a base unit with its 20 prefixes; Length adds 6
    // further units, Time 3 and temperature 2.
    const std::vector<std::size_t> counts{1, 27, 21, 24, 21, 23, 21, 21, 27, 2, 3, 3, 3, 1};
    std::size_t total = 0;
    for (std::uint16_t id = 0; id < counts.size(); ++id) {
        EXPECT_EQ(getUnitTable(id).size(), counts[id]) << "quantity " << id;
        total += getUnitTable(id).size();
    }
    // The fourteen counts add up to 198, and taking the 27 shared entries off once leaves 171.
    EXPECT_EQ(total - getUnitTable(8).size(), 171u) << "Length and Positive Length share one table";
    // Equal addresses, not merely equal contents: both ids lead to the same storage.
    EXPECT_EQ(getUnitTable(1).data(), getUnitTable(8).data());
    // An unknown id gives an empty table and no exception, so callers must look at the size before
    // they index.
    EXPECT_TRUE(getUnitTable(14).empty());
    EXPECT_TRUE(getUnitTable(65535).empty());
}

// Entries 0..20 of the seven SI tables: the base unit, then the decimal prefixes
// joined to it letter for letter.
TEST(UnitTable, SiTablesJoinEachPrefixToTheBaseUnit)
{
    struct Prefix {
        std::u16string name;
        std::u16string symbol;
        int exponent;
    };
    // The order is significant: entry i of a table is compared with prefixes[i - 1], so the
    // exponents have to fall from 24 to -24 just as the tables do.
    const std::vector<Prefix> prefixes{
        {u"yotta", u"Y", 24}, {u"zetta", u"Z", 21}, {u"exa", u"E", 18},        {u"peta", u"P", 15},
        {u"tera", u"T", 12},  {u"giga", u"G", 9},   {u"mega", u"M", 6},        {u"kilo", u"k", 3},
        {u"hecto", u"h", 2},  {u"deka", u"da", 1},  {u"deci", u"d", -1},       {u"centi", u"c", -2},
        {u"milli", u"m", -3}, {u"micro", u"\u00B5", -6}, {u"nano", u"n", -9}, {u"pico", u"p", -12},
        {u"femto", u"f", -15}, {u"atto", u"a", -18}, {u"zepto", u"z", -21},   {u"yocto", u"y", -24},
    };
    struct Base {
        std::uint16_t quantity;
        std::u16string symbol;
        std::u16string unitName;
        std::u16string unitsName;
        // Whether the table marks the long names of this quantity. Symbols and abbreviations are
        // marked in all seven tables regardless.
        bool namesMarked;
    };
    const std::vector<Base> bases{
        {1, u"m", u"meter", u"meters", false},    {2, u"g", u"gram", u"grams", true},
        {3, u"s", u"second", u"seconds", false},  {4, u"A", u"ampere", u"amperes", true},
        {5, u"K", u"kelvin", u"kelvin", false},   {6, u"mol", u"mole", u"mole", true},
        {7, u"cd", u"candela", u"candela", true},
    };
    for (const Base& base : bases) {
        const auto table = getUnitTable(base.quantity);
        const auto name = [&](const std::u16string& text) { return base.namesMarked ? M(text) : text; };
        // The bound is inclusive because entry 0 is the bare base unit: i runs from 0 to 20, and i
        // = 20 takes prefixes[19], yocto.
        for (std::size_t i = 0; i <= prefixes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "quantity " << base.quantity << ", entry " << i);
            const std::u16string prefixName = i == 0 ? u"" : prefixes[i - 1].name;
            const std::u16string prefixSymbol = i == 0 ? u"" : prefixes[i - 1].symbol;
            const UnitTableEntry& entry = table[i];
            EXPECT_EQ(entry.separator, M(u" "));
            EXPECT_EQ(entry.symbol, M(prefixSymbol + base.symbol));
            EXPECT_EQ(entry.abbreviation, M(prefixSymbol + base.symbol));
            EXPECT_EQ(entry.unitName, name(prefixName + base.unitName));
            EXPECT_EQ(entry.unitsName, name(prefixName + base.unitsName));
            EXPECT_EQ(entry.offset, 0.0);
            const double factor = i == 0 ? 1.0 : std::pow(10.0, prefixes[i - 1].exponent);
            // Allows for a few units in the last place, since std::pow need not give exactly the
            // same double as the factor in the table.
            EXPECT_DOUBLE_EQ(entry.factor, factor);
        }
    }
    // Written out in full, so that a slip in the joining above cannot hide a wrong table: entry 10
    // is prefixes[9], deka, and entry 14 is prefixes[13], micro.
    EXPECT_EQ(getUnitTable(1)[10].unitName, u"dekameter");
    EXPECT_EQ(getUnitTable(1)[14].symbol, M(u"\u00B5m"));
    EXPECT_EQ(getUnitTable(4)[3].unitName, M(u"exaampere"));
    EXPECT_EQ(getUnitTable(2)[8].factor, 1000.0) << "the gram is the base of Mass";
}

// The entries outside the SI pattern, whole. The mile of 1609 m and the plural
// "hour" are what stored data and the dictionaries were made with.
TEST(UnitTable, FurtherEntriesAreAsGiven)
{
    struct Row {
        std::uint16_t quantity;
        std::size_t entry;
        UnitTableEntry expected;
    };
    const double degree = std::numbers::pi / 180.0;
    // The braces hold separator, symbol, singular name, plural name, abbreviation, offset and
    // factor, in that order. These 24 rows and the 7 * 21 entries of the SI test make up the 171
    // distinct entries. As an example of the numbers, 212 Fahrenheit is 212 * 0.5555555555555556 +
    // 255.3722222222222 = 373.15 kelvin.
    const std::vector<Row> rows{
        {1, 21, {M(), M(u"\""), u"inch", u"inches", u"in", 0, 0.0254}},
        {1, 22, {M(), M(u"'"), u"foot", u"feet", u"ft", 0, 0.3048}},
        {1, 23, {M(u" "), u"yd", u"yard", u"yards", u"yd", 0, 0.9144}},
        {1, 24, {M(u" "), u"mile", u"mile", u"miles", u"mile", 0, 1609}},
        {1, 25, {M(u" "), u"pt", u"point", u"points", u"pt", 0, 0.0254 / 72}},
        {1, 26, {M(u" "), u"pica", u"pica", u"picas", u"pica", 0, 0.0254 / 6}},
        {3, 21, {M(u" "), u"min", u"minute", u"minutes", u"min", 0, 60}},
        {3, 22, {M(u" "), u"h", u"hour", u"hour", u"h", 0, 3600}},
        {3, 23, {M(u" "), u"d", u"day", u"days", u"d", 0, 86400}},
        {5, 21, {M(), M(u"\u00B0C"), u"Celsius", u"Celsius", M(u"\u00B0C"), 273.15, 1}},
        {5, 22, {M(), M(u"\u00B0F"), u"Fahrenheit", u"Fahrenheit", M(u"\u00B0F"), 255.3722222222222, 0.5555555555555556}},
        {9, 0, {M(u" "), M(u"rad"), u"radian", u"radians", u"rad", 0, 1}},
        {9, 1, {M(), M(u"\u00B0"), u"degree", u"degrees", u"deg", 0, degree}},
        {10, 0, {M(u" "), M(u"m/s"), u"meter per second", u"meter per second", M(u"m/s"), 0, 1}},
        {10, 1, {M(u" "), M(u"mm/s"), u"millimeter per second", u"millimeter per second", M(u"mm/s"), 0, 0.001}},
        {10, 2, {M(u" "), M(u"\u00B5m/s"), u"micrometer per second", u"micrometer per second", M(u"\u00B5m/s"), 0, 1e-6}},
        {11, 0, {M(u" "), M(u"m/s\u00B2"), u"meter per squared second", u"meter per squared second", M(u"m/s\u00B2"), 0, 1}},
        {11, 1, {M(u" "), M(u"mm/s\u00B2"), u"millimeter per squared second", u"millimeter per squared second", M(u"mm/s\u00B2"), 0, 0.001}},
        {11, 2, {M(u" "), M(u"\u00B5m/s\u00B2"), u"micrometer per squared second", u"micrometer per squared second", M(u"\u00B5m/s\u00B2"), 0, 1e-6}},
        {12, 0, {M(), M(), u"1", u"1", M(u"1"), 0, 1}},
        {12, 1, {M(), M(u"%"), u"percent", u"percent", M(u"%"), 0, 0.01}},
        {12, 2, {M(), M(u"\u2030"), u"per mill", u"per mill", M(u"\u2030"), 0, 0.001}},
        {0, 0, {M(), M(), M(), M(), M(), 0, 1}},
        {13, 0, {M(), M(), M(), M(), M(), 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "quantity " << row.quantity << ", entry " << row.entry);
        const UnitTableEntry& entry = getUnitTable(row.quantity)[row.entry];
        // An empty separator means that the symbol follows the number directly, as for inch,
        // degree and percent.
        EXPECT_EQ(entry.separator, row.expected.separator);
        EXPECT_EQ(entry.symbol, row.expected.symbol);
        EXPECT_EQ(entry.unitName, row.expected.unitName);
        EXPECT_EQ(entry.unitsName, row.expected.unitsName);
        EXPECT_EQ(entry.abbreviation, row.expected.abbreviation);
        EXPECT_DOUBLE_EQ(entry.offset, row.expected.offset);
        EXPECT_DOUBLE_EQ(entry.factor, row.expected.factor);
    }
}

TEST(UnitTable, DisplayNamesAreTranslatedNameAndSymbolByUnitNumber)
{
    const auto angle = getUnitDisplayNames(9);
    EXPECT_EQ(*angle, (std::vector<std::u16string>{M(u"radian (rad)"), M(u"degree (\u00B0)")}));
    // An empty symbol still gets its parentheses.
    EXPECT_EQ(getUnitDisplayNames(12)->at(0), M(u"1 ()"));
    EXPECT_EQ(getUnitDisplayNames(1)->size(), 27u);
    EXPECT_EQ(getUnitDisplayNames(8)->at(13), M(u"millimeter (mm)"));
    EXPECT_EQ(getUnitDisplayNames(2)->at(8), M(u"kilogram (kg)")) << "marked names stay untranslated";
    // The result for an unknown quantity is an empty list and not a null pointer.
    EXPECT_TRUE(getUnitDisplayNames(14)->empty());

    // The language is global state, so it is reset before the checks that follow, and the names
    // have to be fetched in between.
    kvr::setTranslation(u"Deutsch", u"de");
    kvr::addTranslation(u"millimeter", u"Millimeter");
    kvr::addTranslation(u"yd", u"Yd");
    // The names of quantity 1 were already requested above without a translation, so this also
    // shows that the list follows the language in force at the call.
    const auto translated = getUnitDisplayNames(1);
    kvr::resetTranslation();
    // The name is bare and gets translated, whereas the symbol "mm" is marked and stays. For the
    // yard it is the other way round: "yd" has a translation, and "yard", having none, falls back
    // to the original text.
    EXPECT_EQ(translated->at(13), M(u"Millimeter (mm)"));
    EXPECT_EQ(translated->at(23), M(u"yard (Yd)"));
}

} // namespace
