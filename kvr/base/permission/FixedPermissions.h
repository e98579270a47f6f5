#pragma once
// The fixed permissions of the core and base layers, and the two of the application
// layer that the start-up permission sets need.

#include "kvr/Namespaces.h"
#include "kvr/base/permission/Permission.h"

namespace kvr::base {

// Every permission of these namespaces that is not a log-view permission.
inline constexpr std::uint16_t permissionGroupGeneral = 1;
// The log-view permissions of the base library, switched on and off together.
inline constexpr std::uint16_t permissionGroupLogView = 2;

inline constexpr std::uint16_t permissionModuleBase = static_cast<std::uint16_t>(ns::NS_kvr_base.moduleNumber);
inline constexpr std::uint16_t permissionModuleApp = static_cast<std::uint16_t>(ns::NS_kvr_app.moduleNumber);

namespace permission {

KVR_PERMISSION(LogInfoView, permissionModuleBase, permissionGroupLogView, 2, u"Can see an info log item");
KVR_PERMISSION(LogWarningView, permissionModuleBase, permissionGroupLogView, 3, u"Can see a warning log item");
KVR_PERMISSION(LogFailureView, permissionModuleBase, permissionGroupLogView, 4, u"Can see a failure log item");
KVR_PERMISSION(LogErrorView, permissionModuleBase, permissionGroupLogView, 5, u"Can see an error log item");
KVR_PERMISSION(LogInternalErrorView, permissionModuleBase, permissionGroupLogView, 6,
               u"Can see an internal error log item");
KVR_PERMISSION(LogDebugOnlyView, permissionModuleBase, permissionGroupLogView, 7, u"Can see a debug log item");
KVR_PERMISSION(LogManifestView, permissionModuleBase, permissionGroupLogView, 8, u"Can see the manifest of a saved log");
KVR_PERMISSION(LogManifestAllVersionsView, permissionModuleBase, permissionGroupLogView, 9,
               u"Can see the versions of all applications in the manifest");
KVR_PERMISSION(LogDetailsView, permissionModuleBase, permissionGroupLogView, 10, u"Can see the details of a log item");
KVR_PERMISSION(LogProfileView, permissionModuleBase, permissionGroupLogView, 12, u"Can see a profile log item");
KVR_PERMISSION(PreviewLanguageFile, permissionModuleBase, permissionGroupGeneral, 13,
               u"Can load language test files with a build number");
KVR_PERMISSION(LogTraceView, permissionModuleBase, permissionGroupLogView, 15, u"Can see a trace log item");
KVR_PERMISSION(ShowDeveloperOnlyStringsView, permissionModuleBase, permissionGroupGeneral, 16,
               u"Show development only strings");
KVR_PERMISSION(LogDevelopmentView, permissionModuleBase, permissionGroupLogView, 17, u"Can see a development log item");
KVR_PERMISSION(DevelopmentUse, permissionModuleBase, permissionGroupGeneral, 18, u"Can use development features");
KVR_PERMISSION(DevelopmentView, permissionModuleBase, permissionGroupGeneral, 19, u"Can see development features");
KVR_PERMISSION(LogAnyCompanyView, permissionModuleBase, permissionGroupLogView, 20,
               u"Can see log items of all companies");
KVR_PERMISSION(LogDiagnosticView, permissionModuleBase, permissionGroupLogView, 21, u"Can see a diagnostic log item");
KVR_PERMISSION(PreviewView, permissionModuleBase, permissionGroupGeneral, 22, u"Can view preview-only features");

} // namespace permission
} // namespace kvr::base

// The application layer's: declared here because the start-up sets are built from
// them; the application library uses these and declares no second copy.
namespace kvr::app::permission {

KVR_PERMISSION(ApplicationUse, ::kvr::base::permissionModuleApp, ::kvr::base::permissionGroupGeneral, 1,
               u"Can start this application");
KVR_PERMISSION(SimulationUse, ::kvr::base::permissionModuleApp, ::kvr::base::permissionGroupGeneral, 2,
               u"Can start in simulation mode");

} // namespace kvr::app::permission
