#pragma once
// The CMM library's announcement at start-up: the class factory through which its
// stored objects are made from their UIDs, and the table of their data-version
// transitions.

#include "kvr/GlobalObjectFactory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvr::mch::cmm {

inline constexpr std::int32_t cmmModuleNumber = 8;

// A new empty object of the class of the UID; null for any UID the factory does not make.
std::unique_ptr<Identifiable> createObject(Uid uid);
// The UIDs that createObject makes, ascending.
std::vector<Uid> getFactoryUids();

// Registers createObject with the global object factory for module 8, then the transition
// table; each once per process.
void initializeModule();

} // namespace kvr::mch::cmm
