#pragma once
// The fixed permissions of the CMM library.

#include "kvr/Namespaces.h"
#include "kvr/base/permission/Permission.h"

namespace kvr::mch::cmm {

inline constexpr std::uint16_t permissionModuleCmm = static_cast<std::uint16_t>(ns::NS_kvr_mch_cmm.moduleNumber);
inline constexpr std::uint16_t permissionGroupCmm = 1;

// The names of the permission sets whose grant follows the usable touch probe and the
// usable video device of the machine.
inline constexpr const char16_t* touchDevicePermissions = u"Touch device permissions";
inline constexpr const char16_t* videoDevicePermissions = u"Video device permissions";

namespace permission {

// With it, a device counts as usable when it is switched on for service; without it,
// when it is present.
KVR_PERMISSION(ServiceFlagForUsableUse, permissionModuleCmm, permissionGroupCmm, 1,
               u"Devices are usable when they are switched on for service");
// The zoom lens of the machine is known (read and stored).
KVR_PERMISSION(ZoomLensDeviceView, permissionModuleCmm, permissionGroupCmm, 2, u"Can see the zoom lens device");

} // namespace permission
} // namespace kvr::mch::cmm
