/*
 * Builds the one-line summary of an agreement entry and its single editable parameter, "show". The
 * product's name and version are worked into the summary text itself, while the value of "show"
 * stays a placeholder.
 */
#include "kvr/base/settings/LicenseAgreementSettings.h"

#include "kvr/base/numberparam/BoolParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"

#include "kvr/ProductVersion.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/custom/SummaryFormat.h"

#include <mutex>


namespace kvr::base {

void LicenseAgreementSettings::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<LicenseAgreementSettings>(copy, context);
}


SmartPointer<SummaryFormat> LicenseAgreementSettings::getSummary() const
{
    static std::mutex formatMutex;
    static SmartPointer<SummaryFormat> format;

    // The object's shared lock covers reading the product elements, and the mutex covers the
    // static format, which calls on different objects share.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    std::lock_guard lock(formatMutex);
    if (!format) {
        const auto moduleId = static_cast<std::uint16_t>(getInt(std::u16string_view(u"productId")));
        const Vrm vrm(getUChar(std::u16string_view(u"productV")), getUChar(std::u16string_view(u"productR")),
                      getUChar(std::u16string_view(u"productM")), 0);
        const ProductVersion product(
            moduleId, vrm, 2008, 2008,
            static_cast<DevelopmentPhase::Enum>(getInt(std::u16string_view(u"productPhase"))),
            static_cast<ReleaseState::Enum>(getInt(std::u16string_view(u"productReleaseState"))));
        // The literal "%1" is put in for the first placeholder, so that one survives for "show": a
        // product X with version text 1.2 gives "%1 (X 1.2)".
        const std::u16string text = StringConverter::formatString(
            tr(markDeveloperText(u"%1 (%2 %3)")), tr(markDeveloperText(u"%1")), tr(getSoftwareModuleLongName(moduleId)),
            tr(product.toWString(2)));
        auto made = makeSmartPointer<SummaryFormat>(markDeveloperText(text));
        made->addParameter(u"show", 0);
        // Assigned last, so a failure while reading the product leaves the format empty and the
        // next call tries again.
        format = made;
    }
    return format;
}

void LicenseAgreementSettings::createParameterSet(const ParameterCreationOptions& options,
                                                  ParameterSet& parameterSet, const Iid& originator)
{
    // The product elements that getSummary reads get no parameter.
    parameterSet.addParameter(makeSmartPointer<BoolParameter>(0, true, u"show", markDeveloperText(u""),
                                                              options.isEditable(), false, markDeveloperText(u""),
                                                              u"", u""),
                              originator);
}

} // namespace kvr::base
