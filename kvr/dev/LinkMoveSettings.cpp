/*
 * Prints the link move settings as text and presents their stored form as editable parameters.
 * createParameterSet fetches the nested movement parameters from the stored record and leaves the
 * adding to addLinkMoveParameters, which puts the blending tolerance first and the nested set
 * after it. The key blendingToleranceKey ties the parameter to the summary, so both have to use
 * the same one.
 */
#include "kvr/dev/LinkMoveSettings.h"

#include "kvr/Translation.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/Messages.h"
#include "kvr/dev/MovementParametersCtm.h"

namespace kvr::dev {

using namespace kvr::base;

// Lines end in an explicit "\r\n" whatever the platform, and the nested parameters print
// themselves after their label, between the start and end marks.
void LinkMoveSettings::print(TextWriter& writer) const
{
    writer << u"LinkMoveSettings <START>:" << u"\r\n";
    writer << u"  blendingTolerance: " << blendingTolerance_ << u"\r\n";
    writer << u"  movement parameters: ";
    movementParameters_.print(writer);
    writer << u"\r\n";
    writer << u"LinkMoveSettings <END>:" << u"\r\n";
}

void LinkMoveSettingsCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                             const Iid& originator)
{
    // The nested record is stored as a plain array under its own key, so it is fetched with its
    // class before its parameters can be added.
    const SmartPointer<MovementParametersCtm> nested = storedArrayAs<MovementParametersCtm>(
        getArray(std::u16string_view(movementParametersKey)),
        KVR_SITE(cat::FNC_createParameterSet, cat::CLS_LinkMoveSettingsCtm));
    addLinkMoveParameters(blendingToleranceKey, *nested.getValidBody(), maximumBlendingTolerance_, options,
                          parameterSet, originator);
}

SmartPointer<SummaryFormat> LinkMoveSettingsCtm::getSummary() const
{
    // "%1" is the place of the first parameter added to the format, here the blending tolerance,
    // so the summary does not mention the movement parameters.
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(u"%1"));
    format->addParameter(blendingToleranceKey, 0);
    return format;
}

void LinkMoveSettingsCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<LinkMoveSettingsCtm>(copy, context);
}

// Key and maximum come in as arguments, so the function does not depend on LinkMoveSettingsCtm.
// The nested set is added under the movement parameters' own id, not under the key passed in.
void addLinkMoveParameters(const std::u16string& key, MovementParametersCtm& movementParameters, double maximum,
                           const ParameterCreationOptions& options, ParameterSet& parameterSet, const Iid& originator)
{
    parameterSet.addParameter(makeSmartPointer<DoubleParameter>(key, u"Blending Tolerance", options.isEditable(),
                                                                options.isVisible(), u"", u"", u"",
                                                                UnitManager::getDisplayUnit(QuantityPositiveLength),
                                                                5.0, 0.0, maximum, SmartPointer<Array>(), u'.'),
                              originator);
    SmartPointer<Parameter> nested;
    Customizable::addCustomizableParameter(nested, movementParameters, movementParameters.getOwnId(),
                                           u"Movement Parameters", options, u"", parameterSet, originator);
}

} // namespace kvr::dev
