/*
 * Gives a separator the interface of a parameter while it describes no value, passing the base
 * class empty texts and no default.
 */
#include "kvr/base/param/SeparatorParameter.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

SeparatorParameter::SeparatorParameter(const std::u16string& identifier, const std::u16string& name, bool visible)
    : Parameter(identifier, name, false, visible, u"", u"", u"", nullptr, {})
{
}

SeparatorParameter::SeparatorParameter() : SeparatorParameter(u"", u"", true) {}

SmartPointer<Storable> SeparatorParameter::duplicate() const
{
    return makeSmartPointer<SeparatorParameter>(*this);
}

TypeInfoList SeparatorParameter::getTypeInfo() const
{
    return TypeInfoList();
}

void SeparatorParameter::getEditValueValidationMessage(std::int32_t, std::u16string& message,
                                                       ValidationMessageRecord&) const
{
    message = u"Should not happen";
}

// The base class is told not to notify, so a reader that asks for notice gets one change with an
// empty key, sent after the data is in.
void SeparatorParameter::fromArray(const Array& array, bool notify)
{
    Parameter::fromArray(array, false);
    if (notify)
        notifyChange(std::u16string(), getIid());
}

} // namespace kvr::base
