#pragma once
// The parameter of an Int element (-2147483648 to 2147483647).

#include "kvr/base/numberparam/IntegerParameterTmpl.h"

namespace kvr::base {

class IntParameter : public IntegerParameterTmpl<IntParameter, Int> {
public:
    static constexpr Uid uid = 0x20006;
    static constexpr const char16_t* className = u"IntParameter";

    using IntegerParameterTmpl::IntegerParameterTmpl;
    // As the class catalogue makes it: no unit, decimal, default 0, the type's limits.
    IntParameter() = default;
};

} // namespace kvr::base
