#pragma once
// The parameter of a Double element: written in the parameter's unit with the unit's
// precision and a decimal separator, read leniently (a text that is not a number
// reads as 0), checked against a range with a small absolute tolerance. It always has
// a unit from construction on; without one given it has a neutral unit of two
// decimals.

#include "kvr/base/numberparam/NumberParameter.h"

#include <limits>

namespace kvr::base {

class DoubleParameter : public NumberParameter {
public:
    static constexpr Uid uid = 0x20005;
    // A limit equal to one of these is no limit.
    static constexpr double lowest = std::numeric_limits<double>::lowest();
    static constexpr double highest = std::numeric_limits<double>::max();
    // 2^-51, absolute.
    static constexpr double rangeTolerance = 4.440892098500626e-16;

    DoubleParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                    const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                    const SmartPointer<Unit>& unit, double defaultValue, double minimum, double maximum,
                    const SmartPointer<Array>& valueList, char16_t decimalSeparator = u'.');
    // As the class catalogue makes it: the neutral unit, default 0, no limits, '.'.
    DoubleParameter();
    DoubleParameter(const DoubleParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || NumberParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"DoubleParameter"; }
    SmartPointer<Storable> duplicate() const override;

    double getMinimum() const { return minimum_; }
    double getMaximum() const { return maximum_; }
    char16_t getDecimalSeparator() const { return decimalSeparator_; }
    // The unit's number of decimals (2 for a parameter that lost its unit).
    std::uint8_t getPrecision() const;
    // A different precision replaces the unit by the shared definition with that
    // precision (announced as "unit").
    void setPrecision(std::uint8_t precision, const Iid& originator);

    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    // 0, 1 or 2; never 3.
    std::int32_t validateEditValue(const std::u16string& text) const override;
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    // Tests the range only when `validate` is true.
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override;

    // The value object's number (in the default unit) as text in the unit.
    std::u16string formatEditValue(const ValueType& value, bool appendUnit) const;

    // After the number parameter's keys, "minimum", "maximum" (Double) and
    // "decimalSeparator" (WChar).
    void addToArray(Array& array) const override;
    // Missing keys give the extreme limits and '.'.
    void fromArray(const Array& array, bool notify) override;

private:
    // The number the text stands for, in the default unit.
    double parseEditValue(const std::u16string& text) const;
    std::int32_t checkRange(double value) const;

    double minimum_;
    double maximum_;
    char16_t decimalSeparator_;
};

} // namespace kvr::base
