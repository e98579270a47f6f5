#pragma once
// The parameter of a UInt element (0 to 4294967295).

#include "kvr/base/numberparam/IntegerParameterTmpl.h"

namespace kvr::base {

class UIntParameter : public IntegerParameterTmpl<UIntParameter, UInt> {
public:
    static constexpr Uid uid = 0x2000d;
    static constexpr const char16_t* className = u"UIntParameter";

    using IntegerParameterTmpl::IntegerParameterTmpl;
    // As the class catalogue makes it: no unit, decimal, default 0, the type's limits.
    UIntParameter() = default;

    // Announced as "maximum" when it differs; not checked against the minimum or the
    // default.
    void setMaximum(Scalar value, const Iid& originator) { changeMaximum(value, originator); }
    // A UInt of the parameter's quantity becomes the default.
    void setDefaultValue(Scalar value, const Iid& originator)
    {
        setDefaultValue(std::make_unique<UInt>(value, getQuantityId()), originator);
    }
    using IntegerParameterTmpl::setDefaultValue;
};

} // namespace kvr::base
