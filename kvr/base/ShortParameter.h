#pragma once
// The parameter of a Short element (-32768 to 32767).

#include "kvr/base/IntegerParameterTmpl.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

class ShortParameter : public IntegerParameterTmpl<ShortParameter, Short> {
public:
    static constexpr Uid uid = 0x2000a;
    static constexpr const LogNameEntry* logClass = &cat::CLS_ShortParameter;

    using IntegerParameterTmpl::IntegerParameterTmpl;
    // As the class catalogue makes it: no unit, decimal, default 0, the type's limits.
    ShortParameter()
        : IntegerParameterTmpl(u"", u"", true, true, u"", u"", u"", {}, Decimal, 0, lowest, highest, {})
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || IntegerNumberParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"ShortParameter"; }
};

} // namespace kvr::base
