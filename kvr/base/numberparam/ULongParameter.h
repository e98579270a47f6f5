#pragma once
// The parameter of a ULong element (0 to 4294967295).

#include "kvr/base/numberparam/IntegerParameterTmpl.h"

namespace kvr::base {

class ULongParameter : public IntegerParameterTmpl<ULongParameter, ULong> {
public:
    static constexpr Uid uid = 0x2000e;
    static constexpr const char16_t* className = u"ULongParameter";

    using IntegerParameterTmpl::IntegerParameterTmpl;
    // As the class catalogue makes it: no unit, decimal, default 0, the type's limits.
    ULongParameter() = default;
};

} // namespace kvr::base
