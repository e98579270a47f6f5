/*
 * Supplies the focus-specific members of the generic settings entry and its collection as template
 * specialisations. setDefaults fills an entry from a default-constructed FocusMoveSettings.
 * createParameterSet later fetches the nested style and movement by the same keys, so the defaults
 * must be in place before parameters are requested.
 */
#include "kvr/mch/cmm/FocusSettings.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/geom/TargetStyles.h"
#include "kvr/mch/cmm/CmmTexts.h"
#include "kvr/mch/cmm/Messages.h"
#include "kvr/mch/cmm/MoveSettings.h"

namespace kvr::mch::cmm {

using namespace kvr::base;

template <>
std::u16string FocusMoveSettingsElm::getDisplayTypeText() const
{
    return FocusSettingsTexts::displayName;
}

template <>
void FocusMoveSettingsElm::setDefaults()
{
    const Iid silent = Iid::silent();
    // A temporary object, made only to read the built-in defaults from it.
    const SmartPointer<FocusMoveSettings> defaults = makeSmartPointer<FocusMoveSettings>();
    setPositiveLength(FocusSettingsTexts::rangeKey, defaults->getRange(), silent);
    // The entry gets its own copy, because this style belongs to the temporary defaults object.
    addArray(FocusSettingsTexts::styleKey, defaults->getStyle().cloneWithReferences(false, false), silent);
    // The defaults hold the movement as a plain value; it is wrapped in a MovementParametersCtm,
    // which can be stored as a nested array and is the class createParameterSet asks for.
    auto movement = makeSmartPointer<dev::MovementParametersCtm>();
    movement->setMovementParameters(defaults->getMovementParameters());
    addArray(FocusSettingsTexts::movementSettingsKey, movement, silent);
    setModified();
}

template <>
void FocusMoveSettingsElm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                              const Iid& originator)
{
    // Default 1, minimum 0.25, maximum 25. The default repeats the initial range in
    // FocusMoveSettings, so change the two together.
    parameterSet.addParameter(makeSmartPointer<DoubleParameter>(FocusSettingsTexts::rangeKey, u"Range",
                                                                options.isEditable(), options.isVisible(),
                                                                FocusSettingsTexts::rangeDescription, u"", u"",
                                                                UnitManager::getDisplayUnit(QuantityPositiveLength),
                                                                1.0, 0.25, 25.0, SmartPointer<Array>(), u'.'),
                              originator);
    const LogLocation site = KVR_SITE(cat::FNC_createParameterSet, cat::CLS_FocusMoveSettingsElement);
    // Both nested objects are looked up before either is dereferenced, and both lookups carry the
    // same log site.
    const auto movement = requiredStoredAs<dev::MovementParametersCtm>(
        getArray(std::u16string_view(FocusSettingsTexts::movementSettingsKey)), site);
    const auto style =
        requiredStoredAs<geom::trg::FocusStyle>(getArray(std::u16string_view(FocusSettingsTexts::styleKey)), site);
    SmartPointer<Parameter> nested;
    // The movement parameters are added ahead of the style although setDefaults stores the style
    // first; the order of these calls sets the order in the parameter set, not the storage order.
    addCustomizableParameter(nested, *movement, FocusSettingsTexts::movementSettingsKey, u"Movement Parameters",
                             options, FocusSettingsTexts::emptyDescription, parameterSet, originator);
    addCustomizableParameter(nested, *style, FocusSettingsTexts::styleKey, u"Style", options,
                             FocusSettingsTexts::emptyDescription, parameterSet, originator);
}

template <>
std::u16string FocusSettingsCollection::getElementTypeText() const
{
    return FocusSettingsTexts::collectionName;
}

// These instantiations must stay below the specialisations, since a member may not be specialised
// after it has been implicitly or explicitly instantiated. They pair with the extern template
// declarations in the header, which keep other translation units from instantiating the classes
// themselves.
template class MoveSettingsEntry<FocusMoveSettings>;
template class MoveSettingsEntryCollection<FocusMoveSettings>;

} // namespace kvr::mch::cmm
