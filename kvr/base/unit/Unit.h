#pragma once
// Units: the interface through which all code reads a unit, the built-in
// description of one unit, a definition with display precision and rounding, and
// named references to another unit.
//
// Fixed definitions and definitions are shared: equal requests give the same object,
// and the process-wide caches keep every object they made alive.

#include "kvr/base/unit/Quantity.h"

#include <cstdint>
#include <string>

namespace kvr::base {

class Unit : public SmartBody {
public:
    // A definition's precision or rounding that is not set.
    static constexpr std::uint8_t none = 255;

    virtual bool isReference() const { return false; }
    // The unit's index in its quantity's built-in table.
    virtual std::int16_t getUnitId() const = 0;
    virtual std::uint16_t getQuantityId() const = 0;
    // Decimals with which values in this unit are shown.
    virtual std::uint8_t getPrecision() const = 0;
    virtual std::uint8_t getRounding() const = 0;
    // With the separator: the suffix written after a number (marked, already
    // translated). Callers pass every text of a unit through kvr::tr before showing it.
    virtual const std::u16string& getSymbol(bool withSeparator) const = 0;
    virtual const std::u16string& getUnitName() const = 0;
    virtual const std::u16string& getUnitsName() const = 0;
    virtual const std::u16string& getAbbreviation() const = 0;
    // A value x in this unit is x * factor + offset in the quantity's base unit.
    virtual double getOffset() const = 0;
    virtual double getFactor() const = 0;
    // A multi-line debug description (CR LF line ends).
    virtual std::u16string dump() const = 0;
};

// The built-in description of one unit, copied from its table entry.
class FixedUnitDefinition : public SmartBody {
public:
    FixedUnitDefinition(const FixedUnitDefinition&) = delete;
    FixedUnitDefinition& operator=(const FixedUnitDefinition&) = delete;

    // The shared fixed definition, made by create() on first request.
    static SmartPointer<FixedUnitDefinition> get(std::int16_t unitId, std::uint16_t quantityId);
    // A new fixed definition from entry unitId of the quantity's table. A quantity id
    // above 13 raises "Invalid quantity identifier.", a unit number outside the
    // table "Unit not found.": both can come from a damaged stored file.
    static SmartPointer<FixedUnitDefinition> create(std::int16_t unitId, std::uint16_t quantityId);

    std::int16_t getUnitId() const { return unitId_; }
    double getOffset() const { return offset_; }
    double getFactor() const { return factor_; }
    const std::u16string& getSymbol() const { return symbol_; }
    // Marker, translated separator, translated symbol: taken once at construction,
    // so a later change of language does not change it.
    const std::u16string& getSpacedSymbol() const { return spacedSymbol_; }
    const std::u16string& getUnitName() const { return unitName_; }
    const std::u16string& getUnitsName() const { return unitsName_; }
    const std::u16string& getAbbreviation() const { return abbreviation_; }
    const SmartPointer<Quantity>& getQuantity() const { return quantity_; }

private:
    FixedUnitDefinition(std::int16_t unitId, double offset, double factor, const std::u16string& separator,
                        const std::u16string& symbol, const std::u16string& unitName,
                        const std::u16string& unitsName, const std::u16string& abbreviation,
                        SmartPointer<Quantity> quantity);

    const std::int16_t unitId_;
    const double offset_;
    const double factor_;
    const std::u16string symbol_;
    const std::u16string spacedSymbol_;
    const std::u16string unitName_;
    const std::u16string unitsName_;
    const std::u16string abbreviation_;
    const SmartPointer<Quantity> quantity_;
};

// A fixed definition with a display precision and a rounding number. Parameters and
// settings store a unit as (unit number, quantity id, precision, rounding) and get
// it back through get().
class UnitDefinition : public Unit {
public:
    UnitDefinition(const UnitDefinition&) = delete;
    UnitDefinition& operator=(const UnitDefinition&) = delete;

    // The shared definition of the four numbers, made on first request.
    static SmartPointer<UnitDefinition> get(std::int16_t unitId, std::uint16_t quantityId, std::uint8_t precision,
                                            std::uint8_t rounding);
    // A new definition over the shared fixed definition of unitId and quantityId.
    static SmartPointer<UnitDefinition> create(std::int16_t unitId, std::uint16_t quantityId,
                                               std::uint8_t precision, std::uint8_t rounding);

    std::int16_t getUnitId() const override;
    std::uint16_t getQuantityId() const override;
    std::uint8_t getPrecision() const override { return precision_; }
    std::uint8_t getRounding() const override { return rounding_; }
    const std::u16string& getSymbol(bool withSeparator) const override;
    const std::u16string& getUnitName() const override;
    const std::u16string& getUnitsName() const override;
    const std::u16string& getAbbreviation() const override;
    double getOffset() const override;
    double getFactor() const override;
    std::u16string dump() const override;

    const SmartPointer<FixedUnitDefinition>& getFixedDefinition() const { return fixed_; }

private:
    UnitDefinition(std::uint8_t precision, std::uint8_t rounding, SmartPointer<FixedUnitDefinition> fixed);

    const std::uint8_t precision_;
    const std::uint8_t rounding_;
    const SmartPointer<FixedUnitDefinition> fixed_;
};

// A named alias ("default", "display") that answers every question as its target does.
class UnitReference : public Unit {
public:
    // Holds a reference on the target; a target that is being destroyed is held as empty.
    UnitReference(const std::u16string& name, const SmartPointer<Unit>& target);
    UnitReference(const UnitReference&) = delete;
    UnitReference& operator=(const UnitReference&) = delete;

    // A new reference of that name over the unit, registered under the unit's
    // quantity; it replaces an earlier one of the same name.
    static SmartPointer<UnitReference> add(const std::u16string& name, const SmartPointer<Unit>& unit);
    // The registered reference; a quantity without registered names raises
    // "Quantity not found.", an unregistered name "Unit not found.".
    static SmartPointer<UnitReference> get(const std::u16string& name, std::uint16_t quantityId);

    bool isReference() const override { return true; }
    std::int16_t getUnitId() const override { return target_.getValidBody()->getUnitId(); }
    std::uint16_t getQuantityId() const override { return target_.getValidBody()->getQuantityId(); }
    std::uint8_t getPrecision() const override { return target_.getValidBody()->getPrecision(); }
    std::uint8_t getRounding() const override { return target_.getValidBody()->getRounding(); }
    const std::u16string& getSymbol(bool withSeparator) const override
    {
        return target_.getValidBody()->getSymbol(withSeparator);
    }
    const std::u16string& getUnitName() const override { return target_.getValidBody()->getUnitName(); }
    const std::u16string& getUnitsName() const override { return target_.getValidBody()->getUnitsName(); }
    const std::u16string& getAbbreviation() const override { return target_.getValidBody()->getAbbreviation(); }
    double getOffset() const override { return target_.getValidBody()->getOffset(); }
    double getFactor() const override { return target_.getValidBody()->getFactor(); }
    std::u16string dump() const override;

    const std::u16string& getName() const { return name_; }
    const SmartPointer<Unit>& getTarget() const { return target_; }

private:
    const std::u16string name_;
    const SmartPointer<Unit> target_;
};

} // namespace kvr::base
