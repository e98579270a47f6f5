#pragma once
// Whether the agreement of an installation is to be shown, with the product it
// belongs to.

#include "kvr/base/custom/Structured.h"

namespace kvr::base {

class LicenseAgreementSettings : public Structured {
public:
    static constexpr Uid uid = 0x20079;

    // No elements: they come from the stored form.
    LicenseAgreementSettings() = default;
    LicenseAgreementSettings(const LicenseAgreementSettings& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"LicenseAgreementSettings"; }

    // The "show" value followed by the product's long name and version in brackets.
    // The format is made once, for the product of the first object asked, and shared
    // by all objects from then on.
    SmartPointer<SummaryFormat> getSummary() const override;

    // One parameter per element, with the options' editable and visible flags.
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base
