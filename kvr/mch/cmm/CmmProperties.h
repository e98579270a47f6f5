#pragma once
// The fixed properties of one measuring machine: its serial number, its accuracy and
// which probing devices it can carry, carries and has switched on for service. The
// properties keep the permission sets "Touch device permissions" and "Video device
// permissions" granted exactly while the touch probe and the video device are usable.
//
// One recursive lock guards the members and the permission updates. Permission events
// arrive synchronously on the thread that changes a permission, also while that thread
// holds the lock inside fromArray; the lock order is the permission sender's listener
// list first, then this lock.

#include "kvr/Iid.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/permission/PermissionEvent.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/WeakPointer.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/math/Vector3DBase.h"
#include "kvr/mch/cmm/SerialNumber.h"

namespace kvr::mch::cmm {

class CmmProperties : public base::SmartWeakBodyTmpl<base::Mutex>,
                      public base::ArraySupport,
                      public base::PublicChangeEventSender {
public:
    // Nothing fitted, IgnoreControl set, the default serial number, accuracy 0. Starts
    // following the permission "ServiceFlagForUsableUse".
    CmmProperties();
    CmmProperties(const CmmProperties&) = delete;
    CmmProperties& operator=(const CmmProperties&) = delete;
    ~CmmProperties() override;

    // The stored form, in this order: "Type", "Accuracy" (a length in the default
    // unit), "SerialNumberSuffix", the six touch and video flags, "ZoomLensAvailable"
    // (only while "ZoomLensDeviceView" is granted), "MotorizedProbeHeadAvailable",
    // "IgnoreControl". Additions use the ordinary originator.
    void addToArray(base::Array& array) const override;
    // Reads the stored form; the serial number and accuracy are required, the flags
    // default to false ("IgnoreControl" to true). "ZoomLensAvailable" is read only
    // while "ZoomLensDeviceView" is granted and is false otherwise. Type 0 with an
    // empty suffix, the stored form of a serial number never set, reads as the default
    // serial number. With `notify`, the permission sets follow and one change is sent.
    // Failures ("Array empty." for an empty array) come wrapped in an exception of
    // this operation; members read before the failure keep their new values.
    void fromArray(const base::Array& array, bool notify) override;

    // With "ServiceFlagForUsableUse" granted the service flag counts, else the
    // available flag.
    bool isTouchUsable() const;
    bool isVideoUsable() const;
    // Grant the device permission sets as the usable flags say; nothing when the
    // current permissions have no such set.
    void updateTouchPermissions();
    void updateVideoPermissions();

    // A ChangeEvent (index -1, empty texts) to the listeners; nothing for the silent
    // originator.
    void sendChange(const Iid& originator) const;

    const Iid& getIid() const { return iid_; }
    const SerialNumber& getSerialNumber() const { return serialNumber_; }
    double getAccuracy() const;
    bool isTouchProbeCapable() const;
    bool isTouchProbeAvailable() const;
    bool isTouchProbeService() const;
    bool isVideoCapable() const;
    bool isVideoAvailable() const;
    bool isVideoService() const;
    bool isMotorizedProbeHeadAvailable() const;
    bool isZoomLensAvailable() const;
    bool isIgnoreControl() const;

private:
    // A member function of the properties connected to at most one permission sender.
    class PermissionListener {
    public:
        using Callback = bool (CmmProperties::*)(base::PermissionEvent&);
        PermissionListener(CmmProperties& target, Callback callback) : target_(target), callback_(callback) {}
        // Leaves the sender it followed first; false when it already follows this one.
        bool connect(base::PermissionEventSender* sender);
        void disconnect();

    private:
        CmmProperties& target_;
        Callback callback_;
        base::PermissionEventSender* sender_ = nullptr;
    };

    bool onServicePermissionChanged(base::PermissionEvent& event);
    void readLocked(const base::Array& array, bool notify);
    void updatePermissions(const char16_t* setName, bool usable);

    const Iid iid_;
    mutable base::Mutex lock_;
    PermissionListener serviceListener_;
    bool touchProbeCapable_ = false;
    bool touchProbeAvailable_ = false;
    bool touchProbeService_ = false;
    bool videoCapable_ = false;
    bool videoAvailable_ = false;
    bool videoService_ = false;
    bool motorizedProbeHeadAvailable_ = false;
    bool zoomLensAvailable_ = false;
    bool ignoreControl_ = true;
    SerialNumber serialNumber_;
    // Not stored; kept for the machine's own use.
    math::Vector3DBase vector_;
    double accuracy_ = 0.0;
};

} // namespace kvr::mch::cmm
