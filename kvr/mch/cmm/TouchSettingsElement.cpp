#include "kvr/mch/cmm/TouchSettingsElement.h"

#include "kvr/Log.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/numberparam/BoolParameter.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/mch/cmm/ClearanceSettings.h"
#include "kvr/mch/cmm/CmmTexts.h"
#include "kvr/mch/cmm/Messages.h"
#include "kvr/mch/cmm/MoveSettings.h"
#include "kvr/mch/cmm/PointDistributions.h"

namespace kvr::mch::cmm {

using namespace kvr::base;
using dev::MovementParametersCtm;
using dev::MovementParametersCtmChange;

namespace {

SmartPointer<MovementParametersCtm> movementRecord(const dev::MovementParameters& parameters)
{
    auto record = makeSmartPointer<MovementParametersCtm>();
    record->setMovementParameters(parameters);
    return record;
}

template <class Nested>
SmartPointer<Nested> nestedRecord(const Array& element, const char16_t* key)
{
    return storedAs<Nested>(element.getArray(std::u16string_view(key)),
                            KVR_SITE(cat::FNC_getArray, cat::CLS_TouchSettingsElement));
}

// `available` is the distance within which the move must reach or leave `velocity` at
// `rate`; the warnings say whether it is too short, or shorter than twice the need. A
// rate of 0 needs an infinite distance.
void checkDistance(double available, double velocity, double rate, const MessageEntry& tooShort,
                   const MessageEntry& belowHalf)
{
    const double needed = velocity * velocity / (2.0 * rate);
    const MessageEntry* message = nullptr;
    if (available < needed)
        message = &tooShort;
    else if (available * 0.5 < needed)
        message = &belowHalf;
    if (message)
        Log::write(LogItem(LogTextBase(message), KVR_SITE(cat::FNC_checkAcceleration, cat::CLS_TouchSettingsElement),
                           LogTypeWarning));
}

} // namespace

std::u16string TouchSettingsElement::getDisplayTypeText() const { return TouchSettingsTexts::displayName; }

void TouchSettingsElement::setDefaults()
{
    const Iid silent = Iid::silent();
    const SmartPointer<TouchSettings> defaults = makeSmartPointer<TouchSettings>();
    setPositiveLength(TouchSettingsTexts::safetyDistanceKey, defaults->getSafetyDistance(), silent);
    setPositiveLength(TouchSettingsTexts::materialDistanceKey, defaults->getMaterialDistance(), silent);
    addBool(TouchSettingsTexts::preTouchKey, defaults->isPreTouch(), silent);
    addUInt(TouchSettingsTexts::numberKey, defaults->getRepetitions(), silent);
    addArray(TouchSettingsTexts::touchMovementKey, movementRecord(defaults->getTouchMovement()), silent);
    addArray(TouchSettingsTexts::backOffMovementKey, movementRecord(defaults->getBackOffMovement()), silent);
    auto clearance = makeSmartPointer<ClearanceSettings>();
    clearance->setDefaults();
    addArray(TouchSettingsTexts::clearanceMovementKey, clearance, silent);
    auto distribution = makeSmartPointer<PatternOfDistribution>();
    distribution->setDefaults();
    addArray(TouchSettingsTexts::distributionKey, distribution, silent);
    setModified();
}

double TouchSettingsElement::getLockedDouble(const char16_t* key) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getDouble(std::u16string_view(key));
}

double TouchSettingsElement::getSafetyDistance() const
{
    return getLockedDouble(TouchSettingsTexts::safetyDistanceKey);
}
double TouchSettingsElement::getMaterialDistance() const
{
    return getLockedDouble(TouchSettingsTexts::materialDistanceKey);
}

SmartPointer<const MovementParametersCtm> TouchSettingsElement::getTouchMovement() const
{
    return nestedRecord<MovementParametersCtm>(*this, TouchSettingsTexts::touchMovementKey);
}

SmartPointer<const MovementParametersCtm> TouchSettingsElement::getBackOffMovement() const
{
    return nestedRecord<MovementParametersCtm>(*this, TouchSettingsTexts::backOffMovementKey);
}

SmartPointer<const ClearanceSettings> TouchSettingsElement::getClearanceMovement() const
{
    return nestedRecord<ClearanceSettings>(*this, TouchSettingsTexts::clearanceMovementKey);
}

SmartPointer<const PatternOfDistribution> TouchSettingsElement::getDistribution() const
{
    return nestedRecord<PatternOfDistribution>(*this, TouchSettingsTexts::distributionKey);
}

void TouchSettingsElement::checkSafetyDistance() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    checkSafetyDistanceUnlocked();
}

void TouchSettingsElement::checkMaterialDistance() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    checkMaterialDistanceUnlocked();
}

void TouchSettingsElement::checkSafetyDistanceUnlocked() const
{
    const SmartPointer<MovementParametersCtm> touch =
        nestedRecord<MovementParametersCtm>(*this, TouchSettingsTexts::touchMovementKey);
    checkDistance(getDouble(std::u16string_view(TouchSettingsTexts::safetyDistanceKey)), touch->getVelocity(),
                  touch->getAcceleration(), cat::MSG_TouchVelocityNotReachedInSafetyDistance,
                  cat::MSG_TouchVelocityNotReachedInHalfSafety);
}

void TouchSettingsElement::checkMaterialDistanceUnlocked() const
{
    const SmartPointer<MovementParametersCtm> touch =
        nestedRecord<MovementParametersCtm>(*this, TouchSettingsTexts::touchMovementKey);
    checkDistance(getDouble(std::u16string_view(TouchSettingsTexts::materialDistanceKey)), touch->getVelocity(),
                  touch->getDeceleration(), cat::MSG_MaterialDistanceTooShort, cat::MSG_NoStopInHalfMaterialDistance);
}

void TouchSettingsElement::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                              const Iid& originator)
{
    const bool editable = options.isEditable();
    const bool visible = options.isVisible();
    for (int i = 0; i < 2; ++i)
        parameterSet.addParameter(
            makeSmartPointer<DoubleParameter>(TouchSettingsTexts::keys[i], TouchSettingsTexts::names[i], editable,
                                              visible, u"", u"", u"", options.getUnit(QuantityPositiveLength, true),
                                              2.5, 0.1, DoubleParameter::highest, SmartPointer<Array>(), u'.'),
            originator);
    parameterSet.addParameter(makeSmartPointer<BoolParameter>(TouchSettingsTexts::preTouchKey,
                                                              TouchSettingsTexts::names[2], editable, visible, u"", u"",
                                                              u"", u"No pre-touch", u"With pre-touch", false),
                              originator);
    parameterSet.addParameter(
        makeSmartPointer<UIntParameter>(TouchSettingsTexts::numberKey, TouchSettingsTexts::names[3], editable, visible,
                                        u"", u"", u"", SmartPointer<Unit>(), 0, 1u, 1u, 10u, SmartPointer<Array>()),
        originator);

    SmartPointer<Parameter> nested;
    addCustomizableParameter(nested, *nestedRecord<MovementParametersCtm>(*this, TouchSettingsTexts::touchMovementKey),
                             TouchSettingsTexts::touchMovementKey, TouchSettingsTexts::names[4], options, u"",
                             parameterSet, originator);
    addCustomizableParameter(
        nested, *nestedRecord<MovementParametersCtm>(*this, TouchSettingsTexts::backOffMovementKey),
        TouchSettingsTexts::backOffMovementKey, TouchSettingsTexts::names[5], options, u"", parameterSet, originator);
    addCustomizableParameter(nested, *nestedRecord<ClearanceSettings>(*this, TouchSettingsTexts::clearanceMovementKey),
                             TouchSettingsTexts::clearanceMovementKey, TouchSettingsTexts::names[6], options, u"",
                             parameterSet, originator);
    addCustomizableParameter(nested, *nestedRecord<PatternOfDistribution>(*this, TouchSettingsTexts::distributionKey),
                             TouchSettingsTexts::distributionKey, TouchSettingsTexts::names[7], options, u"",
                             parameterSet, originator);
    nested->setTransferableDataBehavior(0, false, Iid::silent());
}

void TouchSettingsElement::onNotifyBack(Notification& notification)
{
    if (isReporting() && notification.isOfType(MovementParametersCtmChange::uid)) {
        const auto& change = static_cast<const MovementParametersCtmChange&>(notification);
        if (change.hasPath() && change.getPath().getCount() == 1 &&
            change.getPath().at(0) == TouchSettingsTexts::touchMovementKey) {
            switch (change.getKind()) {
            case MovementParametersCtmChange::VelocityChanged:
                checkSafetyDistance();
                checkMaterialDistance();
                break;
            case MovementParametersCtmChange::AccelerationChanged:
                checkSafetyDistance();
                break;
            case MovementParametersCtmChange::DecelerationChanged:
                checkMaterialDistance();
                break;
            default:
                break;
            }
        }
    }
    ListElement::onNotifyBack(notification);
}

void TouchSettingsElement::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<TouchSettingsElement>(copy, context);
}

void TouchSettingsElement::afterSet(std::uint32_t index, const Iid& originator)
{
    if (hasId(index)) {
        const std::u16string& key = getId(index);
        // The set may run inside a modification bracket of this thread, whose exclusive
        // lock a shared one would wait for: the set's own thread reads unlocked.
        if (key == TouchSettingsTexts::safetyDistanceKey)
            checkSafetyDistanceUnlocked();
        else if (key == TouchSettingsTexts::materialDistanceKey)
            checkMaterialDistanceUnlocked();
    }
    ListElement::afterSet(index, originator);
}

SmartPointer<Storable> TouchSettingsCollection::duplicate() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return {};
}

SmartPointer<Element> TouchSettingsCollection::createElement()
{
    auto element = makeSmartPointer<TouchSettingsElement>();
    element->setDefaults();
    return element;
}

std::u16string TouchSettingsCollection::getElementTypeText() const { return TouchSettingsTexts::collectionName; }

} // namespace kvr::mch::cmm
