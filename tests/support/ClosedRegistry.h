#pragma once
// A version-transition registry of a test's own, apart from the process's: the table is
// registered and the registration closed when it is made. Tests keep one in a function's
// static, so that the table is checked once per process.

#include "kvr/base/version/VersionTransition.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

#include <cstdint>
#include <span>

namespace kvr::test {

class ClosedRegistry {
public:
    // The table must live as long as the registry.
    explicit ClosedRegistry(std::span<const kvr::base::VersionTransition> table)
    {
        registry_.registerTransitions(table.data(), static_cast<std::uint32_t>(table.size()));
        registry_.closeRegistration(true);
    }

    const kvr::base::VersionTransitionRegistry& get() const { return registry_; }

private:
    kvr::base::VersionTransitionRegistry registry_;
};

} // namespace kvr::test
