#pragma once
// The permissions of the toolkit's developer and log tools. Each is constant data
// (made before any code runs, with nothing to order across files); `toolkitPermissions`
// lists them for the code that builds permission sets.

#include "kvr/Namespaces.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/permission/Permission.h"

#include <array>

namespace kvr::ui::qt {

inline constexpr std::uint16_t permissionModuleUiQt = static_cast<std::uint16_t>(ns::NS_kvr_ui_qt.moduleNumber);
inline constexpr std::uint16_t permissionModuleUiQtBase =
    static_cast<std::uint16_t>(ns::NS_kvr_ui_qt_base.moduleNumber);

namespace permission {
KVR_PERMISSION(DumpToDotView, permissionModuleUiQt, ::kvr::base::permissionGroupGeneral, 1, u"Dump to DOT");
} // namespace permission

namespace base::permission {
KVR_PERMISSION(ClipboardInspectorDialogView, permissionModuleUiQtBase, ::kvr::base::permissionGroupGeneral, 1,
               u"Clipboard inspector dialog");
KVR_PERMISSION(ProfilerView, permissionModuleUiQtBase, ::kvr::base::permissionGroupGeneral, 2, u"Profiler");
KVR_PERMISSION(DevelopmentFlagsDialogView, permissionModuleUiQtBase, ::kvr::base::permissionGroupGeneral, 3,
               u"Development flags dialog");
KVR_PERMISSION(LogViewerView, permissionModuleUiQtBase, ::kvr::base::permissionGroupGeneral, 4,
               u"Log viewer dialog");
KVR_PERMISSION(SelectLanguageView, permissionModuleUiQtBase, ::kvr::base::permissionGroupGeneral, 5,
               u"Select language dialog");
KVR_PERMISSION(LogViewerUse, permissionModuleUiQtBase, ::kvr::base::permissionGroupGeneral, 6,
               u"Log viewer dialog use");
KVR_PERMISSION(SaveLogDataView, permissionModuleUiQtBase, ::kvr::base::permissionGroupGeneral, 7,
               u"Save log data");
} // namespace base::permission

// The eight permissions of the toolkit, in declaration order.
inline constexpr std::array<const ::kvr::base::MetaPermission*, 8> toolkitPermissions{
    &permission::DumpToDotView,          &base::permission::ClipboardInspectorDialogView,
    &base::permission::ProfilerView,     &base::permission::DevelopmentFlagsDialogView,
    &base::permission::LogViewerView,    &base::permission::SelectLanguageView,
    &base::permission::LogViewerUse,     &base::permission::SaveLogDataView,
};

} // namespace kvr::ui::qt
