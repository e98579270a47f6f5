#pragma once
// The value that holds nothing. It reads as the zero of every scalar type and accepts
// only zeros (anything with `force`); its text is "nil". All nils are equal.

#include "kvr/base/data/ValueType.h"

namespace kvr::base {

class Nil : public ValueType {
public:
    static constexpr ValueTypeId typeId = ValueTypeIds::Nil;

    Nil() = default;
    Nil(const Nil& other) = default;

    // The text must be "nil" in any case, else "String does not contain nil." unless
    // `force`; nothing is stored either way.
    void fromString(const char* text, bool force) override;
    void fromWString(const char16_t* text, bool force) override;
    ValueTypeId getType() const override { return typeId; }

    bool toBool(bool force) const override { return false; }
    char toChar(bool force) const override { return 0; }
    std::uint8_t toUChar(bool force) const override { return 0; }
    char16_t toWChar(bool force) const override { return 0; }
    std::int16_t toShort(bool force) const override { return 0; }
    std::uint32_t toULong(bool force) const override { return 0; }
    std::int32_t toInt(bool force) const override { return 0; }
    std::uint32_t toUInt(bool force) const override { return 0; }
    std::int32_t toLong(bool force) const override { return 0; }
    double toDouble(bool force) const override { return 0.0; }
    float toFloat(bool force) const override { return 0.0f; }
    std::string toString() const override { return "nil"; }
    std::u16string toWString() const override { return u"nil"; }
    // An array of one Nil element.
    SmartPointer<Array> toArray(bool force) const override;

    // A value other than the zero of its type raises "Can not convert." unless `force`.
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
    // Without `force` the array must hold exactly one Nil element; nothing is stored.
    void fromArray(const SmartPointer<Array>& array, bool force) override;

    std::unique_ptr<ValueType> duplicate() const override;
    std::unique_ptr<ValueType> newInstance() const override;
    int compare(const ValueType& other) const override;
};

} // namespace kvr::base
