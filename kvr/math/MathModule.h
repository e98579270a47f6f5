#pragma once
// The maths library's announcement at start-up: the class factory of its settings
// records and the table of their data versions.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/version/VersionTransition.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kvr::math {

inline constexpr std::int32_t mathModuleNumber = 5;

// A new empty record of the UID's class; null for any other UID, the two bases
// Vector2DCtm and Vector3DCtm included.
std::unique_ptr<Identifiable> createObject(Uid uid);
// The UIDs that createObject makes, ascending.
std::vector<Uid> getFactoryUids();

// The transition table in registration order. No entry converts: the records are read
// as they were stored at every data version.
std::span<const base::VersionTransition> getMathTransitions();

// Registers createObject for module 5 and the transition table; each once per process.
void initializeModule();

} // namespace kvr::math
