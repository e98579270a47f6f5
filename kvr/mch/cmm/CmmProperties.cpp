/*
 * Keeps one machine's device flags, serial number and accuracy, and turns them into granted or
 * withdrawn permission sets. Data enters through fromArray, which fills the members under the
 * lock, lets the permission sets follow when asked to, and sends its change event only after
 * releasing the lock. The second way in is the service permission: when it changes, the listener's
 * callback works out both usable states again from the members as they stand. Updates nest several
 * locking methods in one another, so they depend on the lock being recursive.
 */
#include "kvr/mch/cmm/CmmProperties.h"

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/mch/cmm/CmmPermissions.h"
#include "kvr/mch/cmm/CmmTexts.h"
#include "kvr/mch/cmm/Messages.h"

namespace kvr::mch::cmm {

using base::Array;
using base::MutexLocker;

namespace {

using Keys = CmmPropertiesTexts;
// Writer and reader share these aliases, so a stored member cannot be written under one key and
// looked up under another.
constexpr const char16_t* keyType = Keys::typeKey;
constexpr const char16_t* keyAccuracy = Keys::accuracyKey;
constexpr const char16_t* keySuffix = Keys::serialNumberSuffixKey;
constexpr const char16_t* keyTouchProbeCapable = Keys::touchProbeCapableKey;
constexpr const char16_t* keyTouchProbeAvailable = Keys::touchProbeAvailableKey;
constexpr const char16_t* keyTouchProbeService = Keys::touchProbeServiceKey;
constexpr const char16_t* keyVideoCapable = Keys::videoCapableKey;
constexpr const char16_t* keyVideoAvailable = Keys::videoAvailableKey;
constexpr const char16_t* keyVideoService = Keys::videoServiceKey;
constexpr const char16_t* keyZoomLensAvailable = Keys::zoomLensAvailableKey;
constexpr const char16_t* keyMotorizedProbeHeadAvailable = Keys::motorizedProbeHeadAvailableKey;
constexpr const char16_t* keyIgnoreControl = Keys::ignoreControlKey;

// The same message, at this operation, with the failure as its cause.
Exception wrapped(const Exception& cause, const LogNameEntry& function)
{
    return Exception(cause, LogTextBase(cause.getMessageEntry()), KVR_SITE(function, cat::CLS_CmmProperties));
}

} // namespace

// Passing null while connected only disconnects and returns true; passing null while not connected
// returns false, since both pointers are then equal.
bool CmmProperties::PermissionListener::connect(base::PermissionEventSender* sender)
{
    if (sender == sender_)
        return false;
    // Has to come before sender_ is overwritten, because the old sender is found through it. It
    // also leaves sender_ null, so if addListener throws, no registration is recorded that was
    // never made.
    disconnect();
    if (sender)
        sender->addListener(&target_, callback_);
    sender_ = sender;
    return true;
}

void CmmProperties::PermissionListener::disconnect()
{
    if (sender_)
        sender_->removeListener(&target_, callback_);
    // Makes a second call do nothing, so the destructor may call this whatever happened before.
    sender_ = nullptr;
}

// The connection is made in the body, when all members have their initial values. serviceListener_
// is declared before the flags, so connecting from its own initialiser could let an event read
// flags not yet set. The permission sets are not updated here.
CmmProperties::CmmProperties() : serviceListener_(*this, &CmmProperties::onServicePermissionChanged)
{
    serviceListener_.connect(base::getPermissionEventSender(permission::ServiceFlagForUsableUse));
}

// The listener holds a plain reference to this object, so it must leave the sender before the
// members go. lock_ is not taken, in keeping with the lock order.
CmmProperties::~CmmProperties() { serviceListener_.disconnect(); }

void CmmProperties::addToArray(Array& array) const
{
    // Held for the whole write, so the stored flags and serial number all come from one state,
    // never from halfway through a fromArray on another thread.
    MutexLocker locker(lock_);
    try {
        const Iid originator = Iid::null();
        array.addInt(keyType, serialNumber_.getMachineType(), originator);
        array.addDouble(keyAccuracy, accuracy_, *base::UnitManager::getDefaultUnit(base::QuantityLength), originator);
        array.addWString(keySuffix, serialNumber_.getSuffix(), originator);
        array.addBool(keyTouchProbeCapable, touchProbeCapable_, originator);
        array.addBool(keyTouchProbeAvailable, touchProbeAvailable_, originator);
        array.addBool(keyTouchProbeService, touchProbeService_, originator);
        array.addBool(keyVideoCapable, videoCapable_, originator);
        array.addBool(keyVideoAvailable, videoAvailable_, originator);
        array.addBool(keyVideoService, videoService_, originator);
        if (base::isPermissionGranted(permission::ZoomLensDeviceView))
            array.addBool(keyZoomLensAvailable, zoomLensAvailable_, originator);
        array.addBool(keyMotorizedProbeHeadAvailable, motorizedProbeHeadAvailable_, originator);
        array.addBool(keyIgnoreControl, ignoreControl_, originator);
    } catch (const Exception& cause) {
        throw wrapped(cause, cat::FNC_addToArray);
    }
}

void CmmProperties::fromArray(const Array& array, bool notify)
{
    {
        // The enclosing block ends the lock before the change is sent. A failed read leaves by the
        // exception and so sends no change event.
        MutexLocker locker(lock_);
        try {
            readLocked(array, notify);
        } catch (const Exception& cause) {
            throw wrapped(cause, cat::FNC_fromArray);
        }
    }
    if (notify && hasValidListeners())
        sendChange(Iid::null());
}

// Expects the caller to hold lock_. Serial number and accuracy are read without a default, ahead
// of the flags.
void CmmProperties::readLocked(const Array& array, bool notify)
{
    // fromArray catches this one too, so the caller gets the same message twice in the chain, the
    // inner exception being the cause.
    if (array.getSize() == 0)
        throw Exception(LogTextBase(&cat::MSG_ArrayEmpty), KVR_SITE(cat::FNC_fromArray, cat::CLS_CmmProperties));
    accuracy_ = array.getDouble(keyAccuracy);
    const std::int32_t type = array.getInt(keyType);
    const std::u16string suffix = array.getWString(keySuffix);
    // A serial number that was never set is stored as type 0 with an empty suffix.
    serialNumber_ = type == 0 && suffix.empty() ? SerialNumber() : SerialNumber(type, suffix);

    videoCapable_ = array.getBool(keyVideoCapable, false);
    videoAvailable_ = array.getBool(keyVideoAvailable, false);
    videoService_ = array.getBool(keyVideoService, false);
    // The three video flags must be stored by now, since the update reads the members and not the
    // array. The touch flags still have their old values here and get their own update below.
    if (notify)
        updateVideoPermissions();
    touchProbeCapable_ = array.getBool(keyTouchProbeCapable, false);
    touchProbeAvailable_ = array.getBool(keyTouchProbeAvailable, false);
    touchProbeService_ = array.getBool(keyTouchProbeService, false);
    if (notify)
        updateTouchPermissions();

    // Serves first as the permission's answer, then as the flag. A stored true gives false without
    // the permission; a missing key gives false with it.
    zoomLensAvailable_ = base::isPermissionGranted(permission::ZoomLensDeviceView);
    if (zoomLensAvailable_)
        zoomLensAvailable_ = array.getBool(keyZoomLensAvailable, false);
    motorizedProbeHeadAvailable_ = array.getBool(keyMotorizedProbeHeadAvailable, false);
    ignoreControl_ = array.getBool(keyIgnoreControl, true);
}

// With available true and service false, the probe is usable while the permission is not granted
// and unusable once it is.
bool CmmProperties::isTouchUsable() const
{
    MutexLocker locker(lock_);
    return base::isPermissionGranted(permission::ServiceFlagForUsableUse) ? touchProbeService_ : touchProbeAvailable_;
}

bool CmmProperties::isVideoUsable() const
{
    MutexLocker locker(lock_);
    return base::isPermissionGranted(permission::ServiceFlagForUsableUse) ? videoService_ : videoAvailable_;
}

// The controller is looked up by name on each call and not kept.
void CmmProperties::updatePermissions(const char16_t* setName, bool usable)
{
    base::PermissionController controller = base::createPermissionController(setName);
    if (controller.isValid())
        controller.setGranted(usable);
}

void CmmProperties::updateTouchPermissions()
{
    // Taken here as well as in isTouchUsable, so that no other thread can change the flags between
    // working out the state and granting it.
    MutexLocker locker(lock_);
    updatePermissions(touchDevicePermissions, isTouchUsable());
}

void CmmProperties::updateVideoPermissions()
{
    MutexLocker locker(lock_);
    updatePermissions(videoDevicePermissions, isVideoUsable());
}

void CmmProperties::sendChange(const Iid& originator) const { sendChangeEvent(iid_, originator, -1); }

// The event's content is not used, because both states are worked out afresh. No change event is
// sent, as the stored properties stay the same.
bool CmmProperties::onServicePermissionChanged(base::PermissionEvent&)
{
    MutexLocker locker(lock_);
    updateTouchPermissions();
    updateVideoPermissions();
    return true;
}

// Each getter returns a copy made under the lock, so it waits for a read running on another
// thread. Two getters called in turn may still see different states.
#define KVR_CMM_GETTER(type, name, member)                                                                             \
    type CmmProperties::name() const                                                                                   \
    {                                                                                                                  \
        MutexLocker locker(lock_);                                                                                     \
        return member;                                                                                                 \
    }
KVR_CMM_GETTER(double, getAccuracy, accuracy_)
KVR_CMM_GETTER(bool, isTouchProbeCapable, touchProbeCapable_)
KVR_CMM_GETTER(bool, isTouchProbeAvailable, touchProbeAvailable_)
KVR_CMM_GETTER(bool, isTouchProbeService, touchProbeService_)
KVR_CMM_GETTER(bool, isVideoCapable, videoCapable_)
KVR_CMM_GETTER(bool, isVideoAvailable, videoAvailable_)
KVR_CMM_GETTER(bool, isVideoService, videoService_)
KVR_CMM_GETTER(bool, isMotorizedProbeHeadAvailable, motorizedProbeHeadAvailable_)
KVR_CMM_GETTER(bool, isZoomLensAvailable, zoomLensAvailable_)
KVR_CMM_GETTER(bool, isIgnoreControl, ignoreControl_)
#undef KVR_CMM_GETTER

} // namespace kvr::mch::cmm
