#pragma once
// The number parameter of an integer value, written and read in decimal (optionally
// laid out by a digit pattern) or in one of three hexadecimal forms.

#include "kvr/base/numberparam/NumberParameter.h"

namespace kvr::base {

class IntegerNumberParameter : public NumberParameter {
public:
    static constexpr Uid uid = 0x20026;

    // How values are written and read. Any other number writes decimal text and reads
    // hexadecimal.
    enum Format : std::int32_t {
        Decimal = 0,
        // "1F"
        Hexadecimal = 1,
        // "1FH"
        HexadecimalWithSuffix = 2,
        // "0x1F"
        HexadecimalWithPrefix = 3,
    };

    IntegerNumberParameter(const IntegerNumberParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || NumberParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"IntegerNumberParameter"; }

    std::int32_t getFormat() const { return format_; }
    // The digit pattern of decimal text ('#', '0', '?', quoted literals); empty: none.
    const std::u16string& getNumericFormat() const { return numericFormat_; }
    // Announced as "numericFormat" when it differs.
    void setNumericFormat(const std::u16string& pattern, const Iid& originator);

    // The value object's number (read without forcing, "Can not convert." when it does
    // not fit) in the given form.
    virtual std::u16string formatValue(const ValueType& value, std::int32_t format, bool appendUnit,
                                       bool useNumericFormat) const = 0;

    // The message of code 3; any other code is "Invalid argument." of `className`.
    // The record becomes (2, 6, 0).
    static void getValidationFormatMessage(std::int32_t code, std::u16string& message,
                                           ValidationMessageRecord& record, const LogNameEntry& className);

    // After the number parameter's keys, "format" (Int) and "numericFormat" (WString).
    void addToArray(Array& array) const override;
    // "format" defaults to 0; "numericFormat" is required.
    void fromArray(const Array& array, bool notify) override;

protected:
    IntegerNumberParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                           bool visible, const std::u16string& description, const std::u16string& help,
                           const std::u16string& owner, const SmartPointer<Unit>& unit, std::int32_t format,
                           std::unique_ptr<ValueType> defaultValue, const SmartPointer<Array>& valueList);

private:
    std::int32_t format_;
    std::u16string numericFormat_;
};

} // namespace kvr::base
