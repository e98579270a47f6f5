/*
 * Bundles the settings for building parameters and answers which unit a quantity is shown in. The
 * provider is used through a plain pointer, and holdProvider adds a counted reference beside it
 * where the object allows one. Pointer and holders must change together, so holdProvider runs
 * after each new assignment of unitProvider_.
 */
#include "kvr/base/param/ParameterCreationOptions.h"

#include "kvr/base/unit/UnitManager.h"

namespace kvr::base {

ParameterCreationOptions::ParameterCreationOptions(bool editable, bool visible,
                                                   const SmartPointer<DisplayDataConverter>& displayDataConverter,
                                                   UnitProvider* unitProvider)
    : editable_(editable), visible_(visible), displayDataConverter_(displayDataConverter), unitProvider_(unitProvider)
{
    holdProvider();
}

ParameterCreationOptions& ParameterCreationOptions::operator=(const ParameterCreationOptions& other)
{
    editable_ = other.editable_;
    visible_ = other.visible_;
    displayDataConverter_ = other.displayDataConverter_;
    // With the same provider the holders already fit and stay untouched, which also makes
    // self-assignment harmless.
    if (unitProvider_ != other.unitProvider_) {
        unitProvider_ = other.unitProvider_;
        holdProvider();
    }
    return *this;
}

namespace {

// A body that was never counted is not owned through counting (a member or a local
// object): counting it here would delete it with the last copy of the options.
template <class Body>
Body* countedBody(UnitProvider* provider)
{
    // The cast goes from the interface to a counting base the object may or may not have; a null
    // provider or another base gives null.
    Body* body = dynamic_cast<Body*>(provider);
    return body && body->wasReferenced() ? body : nullptr;
}

} // namespace

void ParameterCreationOptions::holdProvider()
{
    providerBody_.assign(countedBody<SmartBody>(unitProvider_));
    providerWeakBody_.assign(countedBody<SmartBodyTmpl<MutexWrapper>>(unitProvider_));
}

ParameterCreationOptions ParameterCreationOptions::withEditable(bool editable) const
{
    // The copy constructor brings the holders along, so the new record keeps the provider alive
    // too.
    ParameterCreationOptions options(*this);
    options.editable_ = editable;
    return options;
}

SmartPointer<Unit> ParameterCreationOptions::getUnit(std::uint16_t quantityId, bool nominal) const
{
    SmartPointer<Unit> unit;
    if (unitProvider_)
        unit = nominal ? unitProvider_->getNominalUnit(quantityId) : unitProvider_->getDeviationUnit(quantityId);
    // Reached both without a provider and when the provider returned an empty pointer.
    if (!unit)
        unit = UnitManager::getDisplayUnit(quantityId);
    return unit;
}

const ParameterCreationOptions& ParameterCreationOptions::defaults()
{
    // Built on the first call and shared by all callers afterwards.
    static const ParameterCreationOptions options(true, true);
    return options;
}

} // namespace kvr::base
