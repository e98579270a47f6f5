/*
 * Gathers the addresses of permission objects from two namespaces in one vector, for tests that
 * loop over them and name the one that fails.
 */
#pragma once
// Every fixed permission that the core, base and application layers declare.

#include "kvr/base/permission/FixedPermissions.h"

#include <string>
#include <vector>

namespace kvr::base::test {

inline const std::vector<const Permission*>& fixedPermissions()
{
    // Filled on the first call and shared by later ones. A newly declared permission does not
    // appear by itself; its address has to be added here.
    static const std::vector<const Permission*> all{
        &permission::LogInfoView,          &permission::LogWarningView,
        &permission::LogFailureView,       &permission::LogErrorView,
        &permission::LogInternalErrorView, &permission::LogDebugOnlyView,
        &permission::LogManifestView,      &permission::LogManifestAllVersionsView,
        &permission::LogDetailsView,       &permission::LogProfileView,
        &permission::PreviewLanguageFile,  &permission::LogTraceView,
        &permission::ShowDeveloperOnlyStringsView, &permission::LogDevelopmentView,
        &permission::DevelopmentUse,       &permission::DevelopmentView,
        &permission::LogAnyCompanyView,    &permission::LogDiagnosticView,
        &permission::PreviewView,          &app::permission::ApplicationUse,
        &app::permission::SimulationUse,
    };
    return all;
}

// The name as narrow text, for failure messages.
inline std::string nameOf(const Permission& permission)
{
    const std::u16string name = permission.getName();
    // Each UTF-16 unit is cut to one char, so only ASCII names come out unchanged.
    return {name.begin(), name.end()};
}

} // namespace kvr::base::test
