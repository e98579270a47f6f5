#pragma once
// The base library's announcement at start-up: the class factory through which stored
// objects of its classes are made from their UIDs, and the table of the data-version
// transitions of its stored classes.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/version/VersionTransition.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kvr::base {

inline constexpr std::int32_t baseModuleNumber = 2;

// A new default object of the class catalogue's class for the UID (log sequences with
// the capacity 2000); null for a UID outside the catalogue, and for a catalogue class
// whose maker is not available in this program.
std::unique_ptr<Identifiable> createObject(Uid uid);
// The UIDs of the class catalogue, ascending.
std::vector<Uid> getCatalogueUids();
// A catalogue class whose code lives in a library above this one is made by the maker
// that library provides; a UID that is not such a class of the catalogue is the fatal
// "Assert failed".
void provideCatalogueMaker(Uid uid, ObjectFactoryFunction maker);

// The transition table in registration order.
std::span<const VersionTransition> getBaseTransitions();

// Registers createObject with the global object factory for module 2 and the
// transition table with the transition tables; each step once per process.
void initializeModule();

} // namespace kvr::base
