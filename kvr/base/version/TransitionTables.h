#pragma once
// The tables of version transitions that the libraries register at start-up. Each
// library keeps its table in static storage for the whole process and hands it over
// once; the conversion machinery reads the tables in registration order.

#include "kvr/base/version/VersionTransition.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kvr::base {

using TransitionTable = std::span<const VersionTransition>;

// Registers the table with the process's version-transition registry, which throws at
// the first inconsistent record, and appends it; the records must outlive the process's
// use of them.
void registerTransitions(const VersionTransition* table, std::uint32_t count);
// The tables registered so far, in registration order.
std::vector<TransitionTable> getRegisteredTransitionTables();

} // namespace kvr::base
