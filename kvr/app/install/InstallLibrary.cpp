/*
 * Makes the install records known to the framework through a factory that creates an empty record
 * from its UID and a table stating the version in which each stored class first appeared.
 * registerInstallLibrary hands both over, so a stored class added here needs an entry in the
 * switch and in the table.
 */
#include "kvr/app/install/InstallLibrary.h"

#include "kvr/app/install/InstallScript.h"
#include "kvr/app/install/InstallTargets.h"
#include "kvr/base/version/TransitionTables.h"

#include <mutex>

namespace kvr::app::install {

namespace {

constexpr Vrm v080{0, 80, 0, 0};

constexpr base::VersionTransition birth(Uid uid, std::int32_t sub)
{
    return base::VersionTransition(base::VersionTransitionKind::Birth, static_cast<std::int32_t>(uid), v080, sub);
}

const base::VersionTransition installTransitions[] = {
    birth(InstallFile::uid, 1),
    birth(InstallLink::uid, 2),
    birth(InstallScript::uid, 3),
};

} // namespace

std::unique_ptr<Identifiable> createObject(Uid uid)
{
    switch (uid) {
    case InstallLink::uid:
        return std::make_unique<InstallLink>();
    case InstallFile::uid:
        return std::make_unique<InstallFile>();
    case InstallScript::uid:
        return std::make_unique<InstallScript>();
    default:
        return nullptr;
    }
}

std::span<const base::VersionTransition> getInstallTransitions() { return installTransitions; }

void registerInstallLibrary()
{
    // Each step has its own flag, so a throw in the second does not make a later call repeat the
    // first.
    static std::once_flag factoryRegistered;
    std::call_once(factoryRegistered,
                   [] { GlobalObjectFactory::registerPredefinedFactory(createObject, installModuleNumber); });
    static std::once_flag transitionsRegistered;
    std::call_once(transitionsRegistered, [] {
        base::registerTransitions(installTransitions, static_cast<std::uint32_t>(std::size(installTransitions)));
    });
}

} // namespace kvr::app::install
