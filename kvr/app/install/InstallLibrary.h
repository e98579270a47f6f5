#pragma once
// The install library's announcement at start-up (its class factory and data-version
// transitions) and the password of the payload archive appended to the installer.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/version/VersionTransition.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kvr::app::install {

// A new InstallLink, InstallFile or InstallScript for its UID; null for every other
// UID, the abstract InstallTargets included.
std::unique_ptr<Identifiable> createObject(Uid uid);

// The births of the three stored classes at 0.80.0.
std::span<const base::VersionTransition> getInstallTransitions();

// Registers createObject with the global object factory for module 52 and the
// transition table with the transition tables; each step once per process.
void registerInstallLibrary();

// The password the payload archive was encrypted with when the installer was built:
// the build setting's 32 characters, one byte each. Never log or show it.
std::vector<std::uint8_t> getArchivePassword();

} // namespace kvr::app::install
