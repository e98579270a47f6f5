#pragma once
// The parameter of a numeric value, with an optional unit. Every number the parameter
// deals with (its default, the described values, its limits) is expressed in the
// default unit of the unit's quantity; the unit only decides how a value is written as
// text and how a typed text is read.

#include "kvr/base/param/Parameter.h"
#include "kvr/base/unit/Unit.h"

namespace kvr::base {

class NumberParameter : public Parameter {
public:
    static constexpr Uid uid = 0x20024;

    NumberParameter(const NumberParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Parameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"NumberParameter"; }

    bool hasUnit() const { return unit_.isValid(); }
    SmartPointer<Unit> getUnit() const { return unit_; }
    // The unit's quantity, 0 without a unit.
    std::uint16_t getQuantityId() const;
    // Replaces the unit (no comparison with the old one) and announces "unit"; then a
    // default value of another quantity is replaced by a copy carrying the unit's
    // quantity, announced as "default" with the null originator. The number itself is
    // not converted.
    void setUnit(const SmartPointer<Unit>& unit, const Iid& originator);
    // With a unit the value first takes the unit's quantity.
    void setDefaultValue(std::unique_ptr<ValueType> value, const Iid& originator) override;

    // After the parameter's keys, "unit" when there is one: the nested array
    // "unitId" (Short), "quantityId" (Short), "precision" (UChar), "rounding" (UChar).
    void addToArray(Array& array) const override;
    // Without "unit" the parameter has no unit afterwards; with it, the shared unit
    // definition of the four stored numbers, all of them required. The default value
    // keeps the quantity it was stored with.
    void fromArray(const Array& array, bool notify) override;

    // The two-line message of a value out of range (code 1 or 2, else "Invalid
    // argument." of `className`): the limit texts are formatted already, an empty one
    // meaning no limit on that side. The record becomes (2, 6, 0).
    static void getValidationRangeMessage(std::int32_t code, std::u16string& message,
                                          ValidationMessageRecord& record, const std::u16string& minimumText,
                                          const std::u16string& maximumText, const LogNameEntry& className);

protected:
    // The names under which the number parameters store their range.
    static constexpr char16_t minimumKey[] = u"minimum";
    static constexpr char16_t maximumKey[] = u"maximum";

    // Takes over the default value; the unit may be empty.
    NumberParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                    const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                    const SmartPointer<Unit>& unit, std::unique_ptr<ValueType> defaultValue,
                    const SmartPointer<Array>& valueList);

    // The translated symbol written after a number (with its separator); empty without
    // a unit.
    std::u16string getUnitSymbol() const;
    // The default unit of the unit's quantity; empty without a unit.
    SmartPointer<Unit> getDefaultUnit() const;

private:
    SmartPointer<Unit> unit_;
};

} // namespace kvr::base
