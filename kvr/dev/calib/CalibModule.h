#pragma once
// The calibration library's announcement at start-up: the class factory through which
// its stored objects are made from their UIDs, and the table of their data-version
// transitions.

#include "kvr/Identifiable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvr::dev::calib {

inline constexpr std::int32_t calibModuleNumber = 29;

// A new default object of the UID's class; null for any other UID, the abstract
// BaseTable2 included.
std::unique_ptr<Identifiable> createObject(Uid uid);
// The UIDs that createObject makes, in table order.
std::vector<Uid> getFactoryUids();

// Registers createObject with the global object factory for module 29, then the
// transition table; each once per process.
void initializeModule();

} // namespace kvr::dev::calib
