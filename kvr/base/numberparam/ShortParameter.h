#pragma once
// The parameter of a Short element (-32768 to 32767).

#include "kvr/base/numberparam/IntegerParameterTmpl.h"

namespace kvr::base {

class ShortParameter : public IntegerParameterTmpl<ShortParameter, Short> {
public:
    static constexpr Uid uid = 0x2000a;
    static constexpr const char16_t* className = u"ShortParameter";

    using IntegerParameterTmpl::IntegerParameterTmpl;
    // As the class catalogue makes it: no unit, decimal, default 0, the type's limits.
    ShortParameter() = default;
};

} // namespace kvr::base
