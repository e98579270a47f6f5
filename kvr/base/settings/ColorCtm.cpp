/*
 * Offers a stored colour for editing as three separate byte parameters, while copies are made
 * through the shared-lock clone helper.
 */
#include "kvr/base/settings/ColorCtm.h"

#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/numberparam/UCharParameter.h"

namespace kvr::base {

void ColorCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<ColorCtm>(copy, context);
}

void ColorCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                  const Iid& originator)
{
    // Each word serves as element identifier, display name and description at once, so changing
    // one for display would also detach the parameter from its stored element. Values run from 0
    // to 255.
    for (const char16_t* component : {u"Red", u"Green", u"Blue"}) {
        parameterSet.addParameter(makeSmartPointer<UCharParameter>(component, component, options.isEditable(),
                                                                   options.isVisible(), component, u"", u"",
                                                                   SmartPointer<Unit>(), 0, 0, 0, 255,
                                                                   SmartPointer<Array>()),
                                  originator);
    }
}

} // namespace kvr::base
