/*
 * Checks which default and display unit each quantity has, how failed look-ups are reported, and
 * the arithmetic of conversion. Units come either from UnitDefinition, through the helper below,
 * or from UnitManager as registered references, and convert() takes both kinds. The expected
 * numbers follow from each unit's factor and offset: a value times its factor plus its offset
 * gives the base unit, and the target unit undoes the same steps. Two rules frame that arithmetic:
 * units of different quantities are refused, and equal unit numbers return the value unchanged.
 */
#include "kvr/base/unit/UnitManager.h"

#include "kvr/base/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace kvr::base;
using testsupport::raisedBy;

// Precision has no part in the conversion results, so most callers leave it at 2. Equal arguments
// yield the same shared definition, which is what makes the pointer comparison with registered
// units below possible.
SmartPointer<Unit> unit(std::int16_t unitId, std::uint16_t quantityId, std::uint8_t precision = 2)
{
    return UnitDefinition::get(unitId, quantityId, precision, Unit::none);
}

TEST(UnitManager, DefaultAndDisplayUnitOfEveryQuantity)
{
    struct Row {
        std::uint16_t quantity;
        std::int16_t defaultUnit;
        std::uint8_t defaultPrecision;
        std::int16_t displayUnit;
        std::uint8_t displayPrecision;
    };
    // The default and display units differ in two rows only: quantity 5 has kelvin (0) as default
    // and shows Celsius (21), and quantity 9 has radian (0) and shows degree (1).
    const std::vector<Row> rows{
        {0, 0, 0, 0, 0},  {1, 13, 4, 13, 4}, {2, 0, 4, 0, 4}, {3, 0, 0, 0, 0},  {4, 0, 2, 0, 2},
        {5, 0, 2, 21, 2}, {6, 0, 4, 0, 4},   {7, 0, 4, 0, 4}, {8, 13, 4, 13, 4}, {9, 0, 2, 1, 2},
        {10, 1, 1, 1, 1}, {11, 1, 1, 1, 1},  {12, 0, 2, 0, 2}, {13, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "quantity " << row.quantity);
        const auto defaultUnit = UnitManager::getDefaultUnit(row.quantity);
        const auto displayUnit = UnitManager::getDisplayUnit(row.quantity);
        EXPECT_TRUE(defaultUnit->isReference());
        EXPECT_TRUE(displayUnit->isReference());
        EXPECT_EQ(defaultUnit->getQuantityId(), row.quantity);
        EXPECT_EQ(defaultUnit->getUnitId(), row.defaultUnit);
        EXPECT_EQ(defaultUnit->getPrecision(), row.defaultPrecision);
        EXPECT_EQ(defaultUnit->getRounding(), Unit::none);
        EXPECT_EQ(displayUnit->getQuantityId(), row.quantity);
        EXPECT_EQ(displayUnit->getUnitId(), row.displayUnit);
        EXPECT_EQ(displayUnit->getPrecision(), row.displayPrecision);
        EXPECT_EQ(displayUnit->getRounding(), Unit::none);

        // Two references; over one shared definition where both name the same unit.
        EXPECT_NE(defaultUnit, displayUnit);
        // The registered unit is only a named wrapper, so its target has to be taken out before
        // sharing can be judged.
        const auto& defaultTarget = kvr::downcast<UnitReference>(defaultUnit.get())->getTarget();
        const auto& displayTarget = kvr::downcast<UnitReference>(displayUnit.get())->getTarget();
        // Comparing unit numbers is enough because rows with one unit in both places also give it
        // one precision. Two precisions would mean two definitions, and this line would fail for
        // such a row.
        EXPECT_EQ(defaultTarget == displayTarget, row.defaultUnit == row.displayUnit);
        // Requests the definition afresh with the row's own precision; the helper's default of 2
        // would yield another object for most rows.
        EXPECT_EQ(defaultTarget, SmartPointer<Unit>(unit(row.defaultUnit, row.quantity, row.defaultPrecision)));
    }
    EXPECT_EQ(UnitManager::getDefaultUnit(1), UnitManager::getUnit(u"default", 1)) << "registered once";
}

// A known quantity under an unknown name and an unknown quantity under a known name raise
// different messages. Quantity 13 is the last one registered, so 14 is the first that must fail.
TEST(UnitManager, LookUpOfUnregisteredNamesAndQuantities)
{
    const auto unknownName = raisedBy([] { UnitManager::getUnit(u"other", 1); });
    ASSERT_TRUE(unknownName);
    // The context names the get function of UnitReference, although the call was made on
    // UnitManager.
    EXPECT_TRUE(unknownName->matches(&cat::MSG_UnitNotFound, &cat::FNC_get, &cat::CLS_UnitReference, nullptr, 0, 0));
    EXPECT_EQ(unknownName->getReason(), u"Unit not found.");

    const auto unknownQuantity = raisedBy([] { UnitManager::getUnit(u"default", 14); });
    ASSERT_TRUE(unknownQuantity);
    EXPECT_TRUE(unknownQuantity->matches(&cat::MSG_QuantityNotFound, &cat::FNC_get, &cat::CLS_UnitReference, nullptr, 0, 0));
    EXPECT_EQ(unknownQuantity->getReason(), u"Quantity not found.");

    EXPECT_EQ(UnitManager::getDisplayUnit(5)->getUnitName(), u"Celsius") << "failed look-ups change nothing";
}

TEST(UnitManager, ConversionBetweenUnitsOfOneQuantity)
{
    struct Row {
        std::uint16_t quantity;
        std::int16_t from;
        std::int16_t to;
        double value;
        double expected;
    };
    // For example, -40 Fahrenheit is -40 * 0.5555555555555556 + 255.3722222222222 = 233.15 kelvin,
    // and less 273.15 that is -40 Celsius. 300000 millikelvin times 0.001 is 300 kelvin, hence
    // 26.85 Celsius.
    const std::vector<Row> rows{
        {1, 21, 13, 1, 25.4},                        // inch to millimetre
        {1, 22, 21, 1, 12},                          // foot to inch
        {1, 0, 13, 1.5, 1500},                       // metre to millimetre
        {1, 13, 8, 2500000, 2.5},                    // millimetre to kilometre
        {1, 25, 13, 1, 0.35277777777777775},         // point to millimetre
        {1, 24, 0, 1, 1609},                         // mile to metre: 1609, as the table gives it
        {8, 14, 13, 250, 0.25},                      // micrometre to millimetre
        {9, 1, 0, 90, std::numbers::pi / 2},         // degree to radian
        {9, 0, 1, std::numbers::pi, 180},            // radian to degree
        {5, 21, 0, 0, 273.15},                       // Celsius to kelvin
        {5, 0, 21, 300, 26.85},                      // kelvin to Celsius
        {5, 22, 0, 32, 273.15},                      // Fahrenheit to kelvin
        {5, 22, 0, 212, 373.15},
        {5, 22, 21, -40, -40},                       // Fahrenheit to Celsius
        {5, 13, 21, 300000, 26.85},                  // millikelvin to Celsius
        {3, 22, 21, 1.5, 90},                        // hours to minutes
        {10, 0, 1, 0.25, 250},                       // m/s to mm/s
        {11, 2, 1, 1000, 1},                         // um/s2 to mm/s2
        {12, 1, 2, 5, 50},                           // percent to per mill
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "quantity " << row.quantity << ": " << row.from << " -> " << row.to);
        const auto from = unit(row.from, row.quantity);
        const auto to = unit(row.to, row.quantity);
        const double converted = UnitManager::convert(row.value, from, to);
        // The tolerance is relative for magnitudes above 1 and a flat 1e-12 below, so an expected
        // 0 can still be met. For 2500000 on the way back it allows 2.5e-6.
        EXPECT_NEAR(converted, row.expected, 1e-12 * std::max(1.0, std::abs(row.expected)));
        // Starts from the computed value and not from the expected one, so each row also proves
        // that the two directions cancel out.
        const double back = UnitManager::convert(converted, to, from);
        EXPECT_NEAR(back, row.value, 1e-12 * std::max(1.0, std::abs(row.value)));
    }
}

TEST(UnitManager, SameUnitNumberGivesTheValueUntouched)
{
    // Through the offsets and factors 0.1 degrees Fahrenheit would come back as 0.0999999...
    for (const double value : {0.1, 1.1, 123.456, -7.7}) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        // Exact equality is meant here. The precisions 1 and 6 make these two distinct
        // definitions, so it is the unit number, and not object identity, that spares the value
        // the arithmetic.
        EXPECT_EQ(UnitManager::convert(value, unit(22, 5, 1), unit(22, 5, 6)), value);
        EXPECT_EQ(UnitManager::convert(value, unit(13, 1, 4), UnitManager::getDefaultUnit(1)), value);
    }
}

TEST(UnitManager, UnitsOfDifferentQuantitiesAreIncompatible)
{
    // Both sides of each pair carry the same unit number, 13 or 0, so the quantities have to be
    // compared before the rule for equal unit numbers gets a chance to return the value.
    const std::vector<std::pair<SmartPointer<Unit>, SmartPointer<Unit>>> pairs{
        {UnitManager::getDefaultUnit(1), UnitManager::getDefaultUnit(8)},
        {unit(13, 8), unit(13, 1)},
        {unit(0, 9), unit(0, 1)},
        {unit(0, 0), unit(0, 13)},
    };
    for (const auto& [source, target] : pairs) {
        const auto e = raisedBy([&] { UnitManager::convert(1.0, source, target); });
        ASSERT_TRUE(e) << source->getQuantityId() << " -> " << target->getQuantityId();
        EXPECT_TRUE(e->matches(&cat::MSG_IncompatibleQuantities, &cat::FNC_convert, &cat::CLS_UnitManager, nullptr, 0, 0));
        EXPECT_EQ(e->getReason(), u"Incompatible quantities.");
    }
}

// The target follows from the quantity of the given unit: one inch becomes 25.4 because the
// default of quantity 1 is the millimetre, and 2 m/s becomes 2 / 0.001 = 2000 mm/s.
TEST(UnitManager, ToDefaultUnit)
{
    EXPECT_NEAR(UnitManager::toDefaultUnit(90, unit(1, 9)), std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(UnitManager::toDefaultUnit(0, UnitManager::getDisplayUnit(5)), 273.15, 1e-12);
    EXPECT_NEAR(UnitManager::toDefaultUnit(1, unit(21, 1)), 25.4, 1e-12);
    EXPECT_NEAR(UnitManager::toDefaultUnit(1, unit(0, 8)), 1000, 1e-12);
    EXPECT_NEAR(UnitManager::toDefaultUnit(2, unit(0, 10)), 2000, 1e-12) << "velocities are stored in mm/s";
    // Quantity 0 has a single unit, so source and default share the number 0 and even 1e300 must
    // come back bit for bit.
    for (const double value : {0.0, -3.25, 1e300})
        EXPECT_EQ(UnitManager::toDefaultUnit(value, unit(0, 0, 5)), value);
}

} // namespace
