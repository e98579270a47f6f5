#include "kvr/mch/cmm/CmmModule.h"

#include "kvr/mch/cmm/ArrayTransitions.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"

#include "kvr/FactoryTable.h"

#include <mutex>

namespace kvr::mch::cmm {

namespace {

constexpr FactoryRow factoryRows[] = {
    {LensData::uid, makeDefault<LensData>},
    {CmmPropertiesData::uid, makeDefault<CmmPropertiesData>},
    {ProbeData::uid, makeDefault<ProbeData>},
};

} // namespace

std::unique_ptr<Identifiable> createObject(Uid uid) { return makeFromTable(factoryRows, uid); }

std::vector<Uid> getFactoryUids() { return uidsOfTable(factoryRows); }

void initializeModule()
{
    static std::once_flag factoryRegistered;
    std::call_once(factoryRegistered, [] { GlobalObjectFactory::registerPredefinedFactory(createObject, cmmModuleNumber); });
    registerArrayTransitions();
}

} // namespace kvr::mch::cmm
