/*
 * Adds a summary format of its own to a container parameter: the nested set and types go to the
 * base class, while the format stays here and can be exchanged later with a change notice.
 */
#include "kvr/base/custom/PSetParameter.h"

namespace kvr::base {

PSetParameter::PSetParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                             bool visible, const std::u16string& description, const std::u16string& help,
                             const std::u16string& owner, const SmartPointer<ParameterSet>& parameterSet,
                             const TypeInfoList& typeInfoList, const SmartPointer<SummaryFormat>& summaryFormat)
    : ContainerParameter(identifier, name, editable, visible, description, help, owner, typeInfoList, parameterSet),
      summaryFormat_(summaryFormat)
{
}

PSetParameter::PSetParameter() : PSetParameter(u"", u"", true, true, u"", u"", u"", {}, TypeInfoList(), {}) {}

SmartPointer<Storable> PSetParameter::duplicate() const { return makeSmartPointer<PSetParameter>(*this); }

SmartPointer<SummaryFormat> PSetParameter::getSummaryFormat(const Array&) const
{
    return summaryFormat_ ? summaryFormat_ : SummaryFormat::getEmpty();
}

void PSetParameter::setSummaryFormat(const SmartPointer<SummaryFormat>& summaryFormat, const Iid& originator)
{
    // Stored before the notice goes out, so whoever reacts to it and asks for the summary format
    // already gets the new one.
    summaryFormat_ = summaryFormat;
    notifyChange(u"summaryFormat", originator);
}

} // namespace kvr::base
