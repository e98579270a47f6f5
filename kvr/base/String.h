#pragma once
// A narrow text value: bytes, read as Latin-1 wherever it meets wide text. Widening
// gives every byte the wide character of the same code; narrowing refuses a
// character of 256 or more with "String contains invalid single byte characters.".

#include "kvr/base/ValueType.h"

namespace kvr::base {

class String : public ValueType {
public:
    static constexpr ValueTypeId typeId = ValueTypeIds::String;

    String() = default;
    explicit String(std::string text) : text_(std::move(text)) {}
    String(const String& other) = default;

    const std::string& getText() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    // Stored unchanged (a null text as the empty text).
    void fromString(const char* text, bool force) override;
    // Narrowed; a character of 256 or more raises "Can not convert." with the
    // narrowing error as cause, also with `force`.
    void fromWString(const char16_t* text, bool force) override;
    ValueTypeId getType() const override { return typeId; }

    // The text parsed by kvr::StringConverter with `force` as its noThrow flag;
    // a refusal raises "Can not convert." with the converter's error as cause.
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
    std::string toString() const override { return text_; }
    std::u16string toWString() const override;
    // A new array of one String element with the text, without identifier.
    SmartPointer<Array> toArray(bool force) const override;

    // The text form of the number (floating numbers with 40 significant digits);
    // `force` is not used.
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
    // Without `force` the array must hold exactly one String element, else "Can not
    // convert."; with `force` an empty array gives the empty text, and element 0 is
    // read as text by the array.
    void fromArray(const SmartPointer<Array>& array, bool force) override;

    std::unique_ptr<ValueType> duplicate() const override;
    std::unique_ptr<ValueType> newInstance() const override;
    // Byte by byte as unsigned numbers; a prefix sorts first.
    int compare(const ValueType& other) const override;

private:
    std::string text_;
};

} // namespace kvr::base
