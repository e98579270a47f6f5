#include "kvr/base/version/TransitionTables.h"

#include "kvr/base/version/VersionTransitionRegistry.h"

#include <mutex>

namespace kvr::base {

namespace {

struct Tables {
    std::mutex mutex;
    std::vector<TransitionTable> tables;
};

Tables& tables()
{
    static Tables instance;
    return instance;
}

} // namespace

void registerTransitions(const VersionTransition* table, std::uint32_t count)
{
    Tables& registered = tables();
    std::lock_guard lock(registered.mutex);
    VersionTransitionRegistry::global().registerTransitions(table, count);
    registered.tables.emplace_back(table, count);
}

std::vector<TransitionTable> getRegisteredTransitionTables()
{
    Tables& registered = tables();
    std::lock_guard lock(registered.mutex);
    return registered.tables;
}

} // namespace kvr::base
