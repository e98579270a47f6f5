#include "kvr/mch/cmm/CmmModule.h"

#include "kvr/mch/cmm/CmmPropertiesData.h"

#include <mutex>

namespace kvr::mch::cmm {

namespace {

template <class T>
std::unique_ptr<Identifiable> make()
{
    return std::make_unique<T>();
}

struct FactoryRow {
    Uid uid;
    std::unique_ptr<Identifiable> (*maker)();
};

constexpr FactoryRow factoryRows[] = {
    {LensData::uid, make<LensData>},
    {CmmPropertiesData::uid, make<CmmPropertiesData>},
    {ProbeData::uid, make<ProbeData>},
};

} // namespace

std::unique_ptr<Identifiable> createObject(Uid uid)
{
    for (const FactoryRow& row : factoryRows)
        if (row.uid == uid)
            return row.maker();
    return nullptr;
}

std::vector<Uid> getFactoryUids()
{
    std::vector<Uid> uids;
    for (const FactoryRow& row : factoryRows)
        uids.push_back(row.uid);
    return uids;
}

void initializeModule()
{
    static std::once_flag factoryRegistered;
    std::call_once(factoryRegistered, [] { GlobalObjectFactory::registerPredefinedFactory(createObject, cmmModuleNumber); });
}

} // namespace kvr::mch::cmm
