/*
 * Announces the module's record classes to the object factory and their data versions to the
 * version registry. One table drives both creation by UID and the list of UIDs, so the two can't
 * drift apart. A second table holds the version transitions. Both have static storage, and
 * initializeModule hands them on.
 */
#include "kvr/math/MathModule.h"

#include "kvr/base/version/TransitionTables.h"
#include "kvr/math/GeometrySettings.h"

#include "kvr/FactoryTable.h"

#include <mutex>

namespace kvr::math {

using namespace kvr::base;

namespace {

// A class missing here can't be created by UID through createObject; adding a row also adds its
// UID to getFactoryUids.
constexpr FactoryRow factoryRows[] = {
    {Position2DCtm::uid, makeDefault<Position2DCtm>},         {Direction3DCtm::uid, makeDefault<Direction3DCtm>},
    {Position3DCtm::uid, makeDefault<Position3DCtm>},         {Orientation3DCtm::uid, makeDefault<Orientation3DCtm>},
    {Pose3DCtm::uid, makeDefault<Pose3DCtm>},                 {Displacement3DCtm::uid, makeDefault<Displacement3DCtm>},
    {DoubleVectorCtm::uid, makeDefault<DoubleVectorCtm>},
};

using Kind = VersionTransitionKind;
constexpr Vrm v081{0, 81, 0, 0};
constexpr std::int32_t direction = Direction3DCtm::uid;
constexpr std::int32_t displacement = Displacement3DCtm::uid;
constexpr std::int32_t orientation = Orientation3DCtm::uid;
constexpr std::int32_t position2D = Position2DCtm::uid;
constexpr std::int32_t position = Position3DCtm::uid;
constexpr std::int32_t pose = Pose3DCtm::uid;
constexpr std::int32_t doubleVector = DoubleVectorCtm::uid;

const VersionTransition mathTransitions[] = {
    {Kind::Birth, direction, v081, 118},
    {Kind::Birth, displacement, v081, 119},
    {Kind::Birth, orientation, v081, 120},
    {Kind::Birth, position2D, v081, 121},
    {Kind::Birth, position, v081, 122},
    {Kind::Birth, pose, v081, 123},
    {Kind::Read, position, {1, 3, 0, 47}, 1},
    {Kind::Read, position, {1, 3, 0, 214}, 1},
    {Kind::Read, direction, {1, 4, 0, 57}, 1},
    {Kind::Read, displacement, {1, 4, 0, 57}, 2},
    {Kind::Read, position, {1, 4, 0, 137}, 2},
    {Kind::Read, direction, {1, 4, 0, 138}, 1},
    {Kind::Birth, doubleVector, {1, 6, 0, 29}, 5},
    {Kind::Read, position, {1, 6, 0, 249}, 1},
    {Kind::Read, direction, {1, 6, 1, 125}, 1},
    {Kind::Read, pose, {1, 6, 1, 125}, 2},
    {Kind::Read, orientation, {1, 6, 1, 125}, 3},
};

} // namespace

std::unique_ptr<Identifiable> createObject(Uid uid) { return makeFromTable(factoryRows, uid); }

std::vector<Uid> getFactoryUids() { return uidsOfTable(factoryRows); }

// The span refers to the static table and owns nothing, so it stays valid after the call.
std::span<const VersionTransition> getMathTransitions() { return mathTransitions; }

void initializeModule()
{
    // Each registration has its own flag. call_once leaves a flag unset when its function throws,
    // so a later call repeats just the registration that failed.
    static std::once_flag factoryRegistered;
    std::call_once(factoryRegistered,
                   [] { GlobalObjectFactory::registerPredefinedFactory(createObject, mathModuleNumber); });
    static std::once_flag transitionsRegistered;
    std::call_once(transitionsRegistered,
                   [] { registerTransitions(mathTransitions, static_cast<std::uint32_t>(std::size(mathTransitions))); });
}

} // namespace kvr::math
