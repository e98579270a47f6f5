#pragma once
// Makes an empty object of a class from its UID, through the factory function that
// the class's library registered for its namespace number (the UID's high half).

#include "kvr/Identifiable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvr {

// Given the whole UID: a new object, or null for a UID the library does not know.
using ObjectFactoryFunction = std::unique_ptr<Identifiable> (*)(Uid uid);

class GlobalObjectFactory {
public:
    GlobalObjectFactory() = delete;

    static constexpr std::int32_t maximumFactoryId = 152;

    // Stores the library's factory for its namespace number (1 to 152); a later
    // registration for the same number replaces the earlier one. Raises "Invalid
    // factory ID" for any other number.
    static void registerPredefinedFactory(ObjectFactoryFunction factory, std::int32_t factoryId);
    // Consulted, in registration order, for UIDs of 0xFFFF or less.
    static void registerGeneralFactory(ObjectFactoryFunction factory);

    // A new object of the class, or null; with throwIfFailed a UID that nothing can
    // make raises "Unable to make the specified object". A factory's own exception
    // passes through.
    static std::unique_ptr<Identifiable> make(Uid uid, bool throwIfFailed = false);

    // The namespace name of a namespace number, "unknown" for a number without one.
    static std::u16string getFactoryName(std::int32_t factoryId);
};

} // namespace kvr
