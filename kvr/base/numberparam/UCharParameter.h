#pragma once
// The parameter of a UChar element (0 to 255).

#include "kvr/base/numberparam/IntegerParameterTmpl.h"

namespace kvr::base {

class UCharParameter : public IntegerParameterTmpl<UCharParameter, UChar> {
public:
    static constexpr Uid uid = 0x2000c;
    static constexpr const char16_t* className = u"UCharParameter";

    using IntegerParameterTmpl::IntegerParameterTmpl;
    // As the class catalogue makes it: no unit, decimal, default 0, the type's limits.
    UCharParameter() = default;

    // Announced as "minimum" or "maximum" when they differ; not checked against the
    // other limit or the default.
    void setMinimum(Scalar value, const Iid& originator) { changeMinimum(value, originator); }
    void setMaximum(Scalar value, const Iid& originator) { changeMaximum(value, originator); }
};

} // namespace kvr::base
