/*
 * Fills link move entries with the device library's defaults, reads their nested movement back and
 * turns both members into parameters. The collection creates entries with the defaults already
 * set, which createParameterSet relies on, as it fetches the movement through
 * getMovementParameters.
 */
#include "kvr/mch/cmm/LinkSettings.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/dev/LinkMoveSettings.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/mch/cmm/CmmTexts.h"
#include "kvr/mch/cmm/Messages.h"

namespace kvr::mch::cmm {

using namespace kvr::base;
using dev::MovementParametersCtm;

std::u16string LinkMoveSettingsElement::getDisplayTypeText() const { return LinkSettingsTexts::displayName; }

void LinkMoveSettingsElement::setDefaults()
{
    // Held over all the steps below, so a reader under the shared lock sees the element either
    // before the defaults or with all of them, never half filled.
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    const Iid silent = Iid::silent();
    const SmartPointer<dev::LinkMoveSettings> defaults = makeSmartPointer<dev::LinkMoveSettings>();
    setPositiveLength(LinkSettingsTexts::toleranceKey, defaults->getBlendingTolerance(), silent);
    auto movement = makeSmartPointer<MovementParametersCtm>();
    // Copies the default values into an object of the element's own, so nothing stored here
    // depends on the temporary defaults.
    movement->setMovementParameters(defaults->getMovementParameters());
    addArray(LinkSettingsTexts::movementSettingsKey, movement, silent);
    setModified();
}

SmartPointer<MovementParametersCtm> LinkMoveSettingsElement::getMovementParameters() const
{
    // The lock covers only the lookup. The returned pointer refers to the nested object after the
    // lock is released.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return storedAs<MovementParametersCtm>(getArray(std::u16string_view(LinkSettingsTexts::movementSettingsKey)),
                                           KVR_SITE(cat::FNC_getMovementParameters, cat::CLS_LinkMoveSettingsElement));
}

void LinkMoveSettingsElement::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                                 const Iid& originator)
{
    // The shared lock is taken and released inside this call, so it is not held by this method
    // while the parameters are being added.
    const SmartPointer<MovementParametersCtm> movement = getMovementParameters();
    dev::addLinkMoveParameters(LinkSettingsTexts::toleranceKey, *movement.getValidBody(), 250.0, options, parameterSet,
                               originator);
}

void LinkMoveSettingsElement::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<LinkMoveSettingsElement>(copy, context);
}

SmartPointer<Storable> LinkSettingsCollection::duplicate() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return {};
}

SmartPointer<Element> LinkSettingsCollection::createElement()
{
    auto element = makeSmartPointer<LinkMoveSettingsElement>();
    // Done before the element is handed out, so the tolerance and the movement exist by the time
    // anyone asks for its parameters.
    element->setDefaults();
    return element;
}

std::u16string LinkSettingsCollection::getElementTypeText() const { return LinkSettingsTexts::collectionName; }

} // namespace kvr::mch::cmm
