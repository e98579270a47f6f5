#pragma once
// The shared implementation of the six integer parameters (ShortParameter,
// IntParameter, LongParameter, UCharParameter, UIntParameter, ULongParameter). They
// differ only in their value type, its limits and its text readers. Comparisons with
// the limits are signed or unsigned as the value type is.

#include "kvr/base/numberparam/IntegerNumberParameter.h"
#include "kvr/base/data/Values.h"

#include <limits>

namespace kvr::base {

// ValueClass is the value class of the parameter's elements (Short, Int, Long, UChar,
// UInt or ULong). Derived gives its `uid` and its `className`.
template <class Derived, class ValueClass>
class IntegerParameterTmpl : public IntegerNumberParameter {
public:
    using Value = ValueClass;
    using Scalar = typename ValueClass::Scalar;
    // The type's limits: a limit equal to one of them is no limit.
    static constexpr Scalar lowest = std::numeric_limits<Scalar>::lowest();
    static constexpr Scalar highest = std::numeric_limits<Scalar>::max();

    // The default value takes the unit's quantity (0 without a unit).
    IntegerParameterTmpl(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                         const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                         const SmartPointer<Unit>& unit, std::int32_t format, Scalar defaultValue, Scalar minimum,
                         Scalar maximum, const SmartPointer<Array>& valueList);
    IntegerParameterTmpl(const IntegerParameterTmpl& other) = default;

    Uid getUid() const override { return Derived::uid; }
    bool isOfType(Uid u) const override { return u == Derived::uid || IntegerNumberParameter::isOfType(u); }
    std::u16string getTypeName() const override { return Derived::className; }
    SmartPointer<Storable> duplicate() const override;

    Scalar getMinimum() const { return minimum_; }
    Scalar getMaximum() const { return maximum_; }

    // The element's number in the parameter's own format, with the unit symbol and the
    // digit pattern.
    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    // Read in the parameter's format, unit symbol stripped, then the range checked.
    std::int32_t validateEditValue(const std::u16string& text) const override;
    // The same in a given format; `value` receives the number whenever the text could
    // be read, also when it is out of range.
    virtual std::int32_t validateEditValue(const std::u16string& text, Scalar& value, std::int32_t format,
                                           bool stripUnit) const;
    // Codes 1 and 2 name the limits that are not the type's own; code 3 the format.
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    // Tests the range only when `validate` is false: a caller that validated the text
    // may store a value outside the range on purpose.
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override;
    std::u16string formatValue(const ValueType& value, std::int32_t format, bool appendUnit,
                               bool useNumericFormat) const override;

    // After the integer parameter's keys, "minimum" and "maximum" of the value type.
    void addToArray(Array& array) const override;
    // A missing limit is the type's own; with `notify` the parameter announces itself
    // as its own originator.
    void fromArray(const Array& array, bool notify) override;

    // The number (in the default unit) as text in the unit.
    std::u16string formatEditValue(Scalar value, std::int32_t format, bool appendUnit, bool useNumericFormat) const;

protected:
    // As the class catalogue makes it: no unit, decimal, default 0, the type's limits.
    IntegerParameterTmpl()
        : IntegerParameterTmpl(u"", u"", true, true, u"", u"", u"", {}, Decimal, 0, lowest, highest, {})
    {
    }

    // Store a different limit and announce "minimum" or "maximum"; neither is checked
    // against the other limit or the default.
    void changeMinimum(Scalar value, const Iid& originator);
    void changeMaximum(Scalar value, const Iid& originator);

private:
    // Reads the text into `value` (in the default unit); answers 0, 1, 2 or 3.
    std::int32_t parseEditValue(const std::u16string& text, std::int32_t format, bool stripUnit, Scalar& value) const;
    std::int32_t checkRange(Scalar value) const;

    Scalar minimum_;
    Scalar maximum_;
};

class ShortParameter;
class IntParameter;
class LongParameter;
class UCharParameter;
class UIntParameter;
class ULongParameter;

extern template class IntegerParameterTmpl<ShortParameter, Short>;
extern template class IntegerParameterTmpl<IntParameter, Int>;
extern template class IntegerParameterTmpl<LongParameter, Long>;
extern template class IntegerParameterTmpl<UCharParameter, UChar>;
extern template class IntegerParameterTmpl<UIntParameter, UInt>;
extern template class IntegerParameterTmpl<ULongParameter, ULong>;

} // namespace kvr::base
