#pragma once

#include "kvr/base/custom/ContainerParameter.h"

namespace kvr::base {

// A container parameter with an explicit nested set and, optionally, a summary format
// of its own.
class PSetParameter : public ContainerParameter {
public:
    static constexpr Uid uid = 0x20009;

    PSetParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                  const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                  const SmartPointer<ParameterSet>& parameterSet, const TypeInfoList& typeInfoList,
                  const SmartPointer<SummaryFormat>& summaryFormat);
    // As the class catalogue makes it: no set, no types, no format.
    PSetParameter();
    // Shares the summary format.
    PSetParameter(const PSetParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ContainerParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"PSetParameter"; }
    SmartPointer<Storable> duplicate() const override;

    // The own format, else one shared format of an empty pattern.
    SmartPointer<SummaryFormat> getSummaryFormat(const Array& data) const override;
    // Announced as "summaryFormat".
    virtual void setSummaryFormat(const SmartPointer<SummaryFormat>& summaryFormat, const Iid& originator);

private:
    SmartPointer<SummaryFormat> summaryFormat_;
};


} // namespace kvr::base
