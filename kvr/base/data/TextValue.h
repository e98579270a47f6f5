#pragma once
// The shared implementation of the two text values: String (narrow text, bytes) and
// WString (wide text, 16-bit code units).
//
// Narrow and wide texts meet by two fixed rules: widening gives every byte the wide
// character of the same code (Latin-1) and never fails; narrowing refuses a character
// of 256 or more with "String contains invalid single byte characters.".
//
// Numbers are read from the text by kvr::StringConverter with `force` as its noThrow
// flag; a refusal raises "Can not convert." of the value's class and operation, with
// the converter's error as cause, and the text stays as it was. Numbers given to a
// text value are stored as their text forms (floating numbers with 40 significant
// digits); `force` is not used.

#include "kvr/base/data/ValueType.h"

#include <string>

namespace kvr::base {

// Derived: String or WString; Id: its type id; Text: std::string or std::u16string.
template <class Derived, ValueTypeId Id, class Text>
class TextValue : public ValueType {
public:
    static constexpr ValueTypeId typeId = Id;

    TextValue() = default;
    explicit TextValue(Text text) : text_(std::move(text)) {}

    const Text& getText() const { return text_; }
    void setText(Text text) { text_ = std::move(text); }

    // A null text counts as the empty text. Narrowing a wide text that has no
    // narrow form raises "Can not convert." with the narrowing error as cause, also
    // with `force`.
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
    // A wide text with a character of 256 or more raises the narrowing error itself.
    std::string toString() const override;
    std::u16string toWString() const override;
    // A new array of one element of this class with the text, without identifier.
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
    // A wide character without a narrow form raises the converter's error itself.
    void fromWChar(char16_t value, bool force) override;
    // Without `force` the array must hold exactly one element of this class, else "Can
    // not convert."; with `force` an empty array gives the empty text, and element 0 is
    // read as text by the array.
    void fromArray(const SmartPointer<Array>& array, bool force) override;

    std::unique_ptr<ValueType> duplicate() const override;
    std::unique_ptr<ValueType> newInstance() const override;
    // Code unit by code unit as unsigned numbers; a prefix sorts first.
    int compare(const ValueType& other) const override;

protected:
    TextValue(const TextValue& other) = default;
    TextValue& operator=(const TextValue& other) = default;

private:
    Text text_;
};

} // namespace kvr::base
