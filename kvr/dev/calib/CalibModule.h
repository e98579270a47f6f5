#pragma once
// The calibration library's class factory: a new, empty object of each stored class of
// the library for its UID.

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

} // namespace kvr::dev::calib
