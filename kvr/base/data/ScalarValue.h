#pragma once
// The shared implementation of the values that hold one scalar: Bool, Char, WChar and
// the quantified numbers UChar, Short, Int, UInt, Long, ULong, Float and Double.
//
// Every scalar converts to and from every other scalar by the matrix of
// ValueConverter: a value of type X asked for a Y and a Y given an X convert the same
// way. A refused conversion or text raises "Can not convert." located at the value's
// own class and operation, with the converter's exception as its cause. Conversions
// and text parsing never change a quantity id.

#include "kvr/base/data/QuantifiedValue.h"
#include "kvr/base/data/ValueConverter.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

// Derived: the concrete class; Id: its type id; Base: ValueType or QuantifiedValue.
template <class Derived, ValueTypeId Id, class Base>
class ScalarValue : public Base {
public:
    using Scalar = ScalarType<Id>;
    static constexpr ValueTypeId typeId = Id;

    Scalar getValue() const { return value_; }
    void setValue(Scalar value) { value_ = value; }

    // The text forms of kvr::StringConverter; floating numbers with 40 significant
    // digits and a decimal point.
    void fromString(const char* text, bool force) override;
    void fromWString(const char16_t* text, bool force) override;
    ValueTypeId getType() const override { return Id; }

    bool toBool(bool force) const override;
    char toChar(bool force) const override;
    std::uint8_t toUChar(bool force) const override;
    char16_t toWChar(bool force) const override;
    std::int16_t toShort(bool force) const override;
    std::uint32_t toULong(bool force) const override;
    std::int32_t toInt(bool force) const override;
    std::uint32_t toUInt(bool force) const override;
    std::int32_t toLong(bool force) const override;
    double toDouble(bool force) const override;
    float toFloat(bool force) const override;
    std::string toString() const override;
    std::u16string toWString() const override;
    // A new array of one element: a value of this class with this number and quantity
    // id, without identifier; `force` is not used.
    SmartPointer<Array> toArray(bool force) const override;

    void fromBool(bool value, bool force) override;
    void fromChar(char value, bool force) override;
    void fromShort(std::int16_t value, bool force) override;
    void fromULong(std::uint32_t value, bool force) override;
    void fromInt(std::int32_t value, bool force) override;
    void fromLong(std::int32_t value, bool force) override;
    void fromDouble(double value, bool force) override;
    void fromFloat(float value, bool force) override;
    void fromUChar(std::uint8_t value, bool force) override;
    void fromUInt(std::uint32_t value, bool force) override;
    void fromWChar(char16_t value, bool force) override;
    // Without `force` the array must hold exactly one element of this type, else "Can
    // not convert."; with `force` an empty array resets the value (and its quantity id),
    // and element 0 is read by the array's typed getter, which converts it by the
    // array's own rules. A number takes element 0's quantity id with it.
    void fromArray(const SmartPointer<Array>& array, bool force) override;

    std::unique_ptr<ValueType> duplicate() const override;
    std::unique_ptr<ValueType> newInstance() const override;
    // Quantified values first by quantity id (-3 / +3), then by number. Bool: false
    // before true; Char signed, WChar unsigned; a NaN on either side gives +2.
    int compare(const ValueType& other) const override;

protected:
    template <class... BaseArguments>
    explicit ScalarValue(Scalar value, BaseArguments... baseArguments) : Base(baseArguments...), value_(value)
    {
    }
    ScalarValue(const ScalarValue& other) = default;
    ScalarValue& operator=(const ScalarValue& other) = default;

private:
    Scalar value_;
};

} // namespace kvr::base
