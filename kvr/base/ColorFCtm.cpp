/*
 * Copies a ColorFCtm under its shared lock and describes its four color parts in a summary format.
 */
#include "kvr/base/ColorFCtm.h"

#include "kvr/Translation.h"
#include "kvr/base/SummaryFormat.h"


namespace kvr::base {

void ColorFCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    copy = SmartPointer<Array>(new ColorFCtm(*this, context));
}


SmartPointer<SummaryFormat> ColorFCtm::getSummary() const
{
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(u"RGBA(%1, %2, %3, %4)"));
    // The order follows the placeholders: red belongs to %1, alpha to %4.
    format->addParameter(u"red", 0).addParameter(u"green", 0).addParameter(u"blue", 0).addParameter(u"alpha", 0);
    return format;
}

} // namespace kvr::base
