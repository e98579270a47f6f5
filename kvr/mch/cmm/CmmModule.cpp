/*
 * Makes the objects of this module creatable by their uid. A single table pairs each uid with a
 * function that makes the object; creation and the list of supported uids both read it, so they
 * cannot disagree. Initialization hands the creating function to the global factory under the
 * module's number and also registers the array transitions.
 */
#include "kvr/mch/cmm/CmmModule.h"

#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/mch/cmm/ClearanceSettings.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/mch/cmm/FocusSettings.h"
#include "kvr/mch/cmm/LinkSettings.h"
#include "kvr/mch/cmm/PointDistributions.h"
#include "kvr/mch/cmm/PositionOffsetQualifiers.h"
#include "kvr/mch/cmm/TouchSettingsElement.h"
#include "kvr/mch/cmm/VideoSettings.h"

#include "kvr/FactoryTable.h"
#include "kvr/base/collection/CollectionFactory.h"

#include <mutex>

namespace kvr::mch::cmm {

namespace {

using base::makeCollection;

// A new type becomes creatable through createObject by adding a row here. Collections use
// makeCollection and the other types makeDefault, so the maker has to match the kind of type.
constexpr FactoryRow factoryRows[] = {
    {FocusMoveSettingsElm::uid, makeDefault<FocusMoveSettingsElm>},
    {TouchSettingsElement::uid, makeDefault<TouchSettingsElement>},
    {LinkMoveSettingsElement::uid, makeDefault<LinkMoveSettingsElement>},
    {VideoMoveSettingsElm::uid, makeDefault<VideoMoveSettingsElm>},
    {VideoSettingsCollection::uid, makeCollection<VideoSettingsCollection>},
    {TouchSettingsCollection::uid, makeCollection<TouchSettingsCollection>},
    {FocusSettingsCollection::uid, makeCollection<FocusSettingsCollection>},
    {LinkSettingsCollection::uid, makeCollection<LinkSettingsCollection>},
    {LensData::uid, makeDefault<LensData>},
    {CmmPropertiesData::uid, makeDefault<CmmPropertiesData>},
    {ProbeData::uid, makeDefault<ProbeData>},
    {ClearanceSettings::uid, makeDefault<ClearanceSettings>},
    {PatternOfDistribution::uid, makeDefault<PatternOfDistribution>},
    {CircleDistribution::uid, makeDefault<CircleDistribution>},
    {PlaneDistribution::uid, makeDefault<PlaneDistribution>},
    {SphereDistribution::uid, makeDefault<SphereDistribution>},
    {LineDistribution::uid, makeDefault<LineDistribution>},
    {CylinderDistribution::uid, makeDefault<CylinderDistribution>},
    {ConeDistribution::uid, makeDefault<ConeDistribution>},
    {PositionOffsetQualifier::uid, makeDefault<PositionOffsetQualifier>},
    {PositionOffsetQualifierCollection::uid, makeCollection<PositionOffsetQualifierCollection>},
    {PositionOffsetQualificationSphere::uid, makeDefault<PositionOffsetQualificationSphere>},
    {PositionOffsetQualificationSphereCollection::uid, makeCollection<PositionOffsetQualificationSphereCollection>},
};

} // namespace

std::unique_ptr<Identifiable> createObject(Uid uid) { return makeFromTable(factoryRows, uid); }

std::vector<Uid> getFactoryUids() { return uidsOfTable(factoryRows); }

void initializeModule()
{
    static std::once_flag factoryRegistered;
    // The flag lets repeated or concurrent calls register the factory just once; if the
    // registration throws, the flag stays unset and the next call tries again.
    std::call_once(factoryRegistered, [] { GlobalObjectFactory::registerPredefinedFactory(createObject, cmmModuleNumber); });
    // Stands outside the once-flag, so it is reached on repeated calls of initializeModule too.
    registerArrayTransitions();
}

} // namespace kvr::mch::cmm
