#pragma once
// The fixed permissions of the CMM library: its single permissions, each in the general
// group or in a group of its own device action, and the shared-list families of its
// collections.

#include "kvr/Namespaces.h"
#include "kvr/base/permission/Permission.h"

#include <span>

namespace kvr::mch::cmm {

inline constexpr std::uint16_t permissionModuleCmm = static_cast<std::uint16_t>(ns::NS_kvr_mch_cmm.moduleNumber);
inline constexpr std::uint16_t permissionGroupCmm = 1;
// The groups of the device actions, switched on and off with their devices.
inline constexpr std::uint16_t permissionGroupQualifyProbe = 10041;
inline constexpr std::uint16_t permissionGroupTouchAvailability = 10042;
inline constexpr std::uint16_t permissionGroupQualifyLens = 10045;
inline constexpr std::uint16_t permissionGroupVideoAvailability = 10046;

// The names of the permission sets whose grant follows the usable touch probe and the
// usable video device of the machine.
inline constexpr const char16_t* touchDevicePermissions = u"Touch device permissions";
inline constexpr const char16_t* videoDevicePermissions = u"Video device permissions";

namespace permission {

using base::permissionGroupSharedListCtrl;
using base::permissionGroupSharedListEdit;
using base::permissionGroupSharedListUse;
using base::permissionGroupSharedListView;

// With it, a device counts as usable when it is switched on for service; without it,
// when it is present.
KVR_PERMISSION(ServiceFlagForUsableUse, permissionModuleCmm, permissionGroupCmm, 1,
               u"Devices are usable when they are switched on for service");

KVR_PERMISSION(CalibrationCmmDialogActionView, permissionModuleCmm, permissionGroupCmm, 18, u"View Tools.calib debug");
KVR_PERMISSION(CalibrationFactoryAlignmentView, permissionModuleCmm, permissionGroupCmm, 20,
               u"View the calibration factory alignment");
KVR_PERMISSION(CheckCalibrationView, permissionModuleCmm, permissionGroupCmm, 19,
               u"View the switch to switch between record and playback");
KVR_PERMISSION(MeasuringDeviceServiceView, permissionModuleCmm, permissionGroupCmm, 8, u"View measuring device service");
KVR_PERMISSION(QualifyLensActionView, permissionModuleCmm, permissionGroupQualifyLens, 3, u"Qualify lens");
KVR_PERMISSION(QualifyProbeActionView, permissionModuleCmm, permissionGroupQualifyProbe, 6, u"Qualify probe");
KVR_PERMISSION(TouchAvailabilityFlagEdit, permissionModuleCmm, permissionGroupTouchAvailability, 4,
               u"Touch availability edit");
KVR_PERMISSION(VideoAvailabilityFlagEdit, permissionModuleCmm, permissionGroupVideoAvailability, 5,
               u"Video Measuring Device");
// The zoom lens of the machine is known (read and stored).
KVR_PERMISSION(ZoomLensDeviceView, permissionModuleCmm, permissionGroupCmm, 7, u"View zoom lens device");

// The shared-list families: the collection's name with View, Use, Ctrl and Edit,
// numbered upwards in that order.
#define KVR_CMM_SHARED_LIST_PERMISSIONS(collection, first)                                                            \
    KVR_PERMISSION(collection##View, permissionModuleCmm, permissionGroupSharedListView, (first),                      \
                   u## #collection " SharedListView");                                                                 \
    KVR_PERMISSION(collection##Use, permissionModuleCmm, permissionGroupSharedListUse, (first) + 1,                    \
                   u## #collection " SharedListUse");                                                                  \
    KVR_PERMISSION(collection##Ctrl, permissionModuleCmm, permissionGroupSharedListCtrl, (first) + 2,                  \
                   u## #collection " SharedListCtrl");                                                                 \
    KVR_PERMISSION(collection##Edit, permissionModuleCmm, permissionGroupSharedListEdit, (first) + 3,                  \
                   u## #collection " SharedListEdit")

KVR_CMM_SHARED_LIST_PERMISSIONS(FocusSettingsCollection, 10001);
KVR_CMM_SHARED_LIST_PERMISSIONS(LinkSettingsCollection, 10005);
KVR_CMM_SHARED_LIST_PERMISSIONS(TouchSettingsCollection, 10009);
KVR_CMM_SHARED_LIST_PERMISSIONS(VideoSettingsCollection, 10013);
KVR_CMM_SHARED_LIST_PERMISSIONS(LensCollection, 10017);
KVR_CMM_SHARED_LIST_PERMISSIONS(LightCollection, 10021);
KVR_CMM_SHARED_LIST_PERMISSIONS(ProbeCollection, 10025);

#undef KVR_CMM_SHARED_LIST_PERMISSIONS

// Every permission the library declares.
inline constexpr const base::MetaPermission* declaredPermissions[] = {
    &ServiceFlagForUsableUse,
    &CalibrationCmmDialogActionView,
    &CalibrationFactoryAlignmentView,
    &CheckCalibrationView,
    &MeasuringDeviceServiceView,
    &QualifyLensActionView,
    &QualifyProbeActionView,
    &TouchAvailabilityFlagEdit,
    &VideoAvailabilityFlagEdit,
    &ZoomLensDeviceView,
    &FocusSettingsCollectionView,
    &FocusSettingsCollectionUse,
    &FocusSettingsCollectionCtrl,
    &FocusSettingsCollectionEdit,
    &LinkSettingsCollectionView,
    &LinkSettingsCollectionUse,
    &LinkSettingsCollectionCtrl,
    &LinkSettingsCollectionEdit,
    &TouchSettingsCollectionView,
    &TouchSettingsCollectionUse,
    &TouchSettingsCollectionCtrl,
    &TouchSettingsCollectionEdit,
    &VideoSettingsCollectionView,
    &VideoSettingsCollectionUse,
    &VideoSettingsCollectionCtrl,
    &VideoSettingsCollectionEdit,
    &LensCollectionView,
    &LensCollectionUse,
    &LensCollectionCtrl,
    &LensCollectionEdit,
    &LightCollectionView,
    &LightCollectionUse,
    &LightCollectionCtrl,
    &LightCollectionEdit,
    &ProbeCollectionView,
    &ProbeCollectionUse,
    &ProbeCollectionCtrl,
    &ProbeCollectionEdit,
};

} // namespace permission
} // namespace kvr::mch::cmm
