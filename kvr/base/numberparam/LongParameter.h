#pragma once
// The parameter of a Long element (-2147483648 to 2147483647).

#include "kvr/base/numberparam/IntegerParameterTmpl.h"

namespace kvr::base {

class LongParameter : public IntegerParameterTmpl<LongParameter, Long> {
public:
    static constexpr Uid uid = 0x20007;
    static constexpr const char16_t* className = u"LongParameter";

    using IntegerParameterTmpl::IntegerParameterTmpl;
    // As the class catalogue makes it: no unit, decimal, default 0, the type's limits.
    LongParameter() = default;
};

} // namespace kvr::base
