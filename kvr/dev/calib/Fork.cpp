/*
 * Keeps the geometry of a fork in keyed elements, guarded by the object's read-write mutex.
 * Setters store under the exclusive lock and announce the change after releasing it, so a receiver
 * can call the getters at once. A new fork has no elements until initializeDefaults adds them,
 * which has to happen before its values are read. The collection's factory methods follow that
 * order and, for the two built-in forks, then apply a row of the geometry table.
 */
#include "kvr/dev/calib/Fork.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/StoredMembers_p.h"
#include "kvr/math/GeometrySettings.h"

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

namespace {

// One row of built-in geometry, in the order in which applyBuiltInFork hands it to the setters.
// The row's position in the table is the fork number.
struct BuiltInFork {
    double probeDistance;
    double edgeMidpointDistance;
    math::Vector3DBase shank1;
    math::Vector3DBase shank2;
};

// Millimetres.
constexpr BuiltInFork builtInForks[Fork::builtInForkCount] = {
    {105.0, 63.0, {10.0, 10.0, -50.0}, {-45.0, 0.0, -54.0}},
    {220.0, 118.0, {0.0, 0.0, -50.0}, {-78.0, 0.0, -54.0}},
};

} // namespace

void Fork::initializeDefaults()
{
    const Iid silent = Iid::silent();
    // The probe set starts as an existing but Nil element, so its key is present from the
    // beginning.
    addNil(probeSetKey, silent);
    setQuantityValue(probeDistanceKey, base::QuantityPositiveLength, 0.0, silent);
    setQuantityValue(edgeMidpointDistanceKey, base::QuantityPositiveLength, 0.0, silent);
    addArray(displacementShank1Key, detail::positionOf({0.0, 0.0, 0.0}), silent);
    addArray(displacementShank2Key, detail::positionOf({0.0, 0.0, 0.0}), silent);
    // The elements above were added silently, so the modified mark has to be set separately.
    markChanged();
}

void Fork::storeDistance(const char16_t* key, double distance, const Iid& originator)
{
    // Carries the result out of the locked block, because the announcement must wait until the
    // lock is released.
    bool changed = false;
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        // Comparing and storing happen under one exclusive guard, so no other writer can slip in
        // between.
        changed = setPositiveLengthIfChanged(key, distance, originator);
    }
    if (changed)
        sendChange(originator, 0);
}

// Unlike storeDistance this does not compare: an equal displacement is stored again and announced
// again.
void Fork::storeDisplacement(const char16_t* key, const math::Vector3DBase& displacement, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        setArray(std::u16string_view(key), detail::positionOf(displacement), originator);
    }
    sendChange(originator, 0);
}

void Fork::setProbeDistance(double distance, const Iid& originator)
{
    storeDistance(probeDistanceKey, distance, originator);
}

void Fork::setEdgeMidpointDistance(double distance, const Iid& originator)
{
    storeDistance(edgeMidpointDistanceKey, distance, originator);
}

void Fork::setDisplacementShank1(const math::Vector3DBase& displacement, const Iid& originator)
{
    storeDisplacement(displacementShank1Key, displacement, originator);
}

void Fork::setDisplacementShank2(const math::Vector3DBase& displacement, const Iid& originator)
{
    storeDisplacement(displacementShank2Key, displacement, originator);
}

void Fork::applyBuiltInFork(std::int32_t number, const Iid& originator)
{
    // Keeps the index inside the table; -1 and 2 both return before anything is read or changed.
    if (number < 0 || number >= builtInForkCount)
        return;
    const BuiltInFork& fork = builtInForks[number];
    // Each setter locks and announces on its own. Applying fork 0 to a fork with zero defaults
    // sends four changes; applying it again sends two, since the equal distances stay quiet and
    // the displacements do not.
    setProbeDistance(fork.probeDistance, originator);
    setEdgeMidpointDistance(fork.edgeMidpointDistance, originator);
    setDisplacementShank1(fork.shank1, originator);
    setDisplacementShank2(fork.shank2, originator);
}

double Fork::getProbeDistance() const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getDouble(std::u16string_view(probeDistanceKey));
}

double Fork::getEdgeMidpointDistance() const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getDouble(std::u16string_view(edgeMidpointDistanceKey));
}

math::Vector3DBase Fork::getDisplacement(const char16_t* key) const
{
    // Outlives the guard below, so the class check and the reading of the position need no lock on
    // the fork.
    SmartPointer<Array> stored;
    {
        base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        stored = getArray(std::u16string_view(key));
    }
    const SmartPointer<math::Position3DCtm> position =
        base::storedArrayAs<math::Position3DCtm>(stored, KVR_SITE(cat::FNC_read, cat::CLS_Fork));
    return position.getValidBody()->get();
}

math::Vector3DBase Fork::getDisplacementShank1() const { return getDisplacement(displacementShank1Key); }

math::Vector3DBase Fork::getDisplacementShank2() const { return getDisplacement(displacementShank2Key); }

void Fork::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<Fork>(copy, context);
}

// --- the collection --------------------------------------------------------------------------

SmartPointer<base::Element> ForkCollection::createElement()
{
    auto fork = base::makeSmartPointer<Fork>();
    fork->initializeDefaults();
    return fork;
}

SmartPointer<Fork> ForkCollection::createBuiltInFork0()
{
    auto fork = base::makeSmartPointer<Fork>();
    // Must precede applyBuiltInFork, which replaces the values of elements that are expected to
    // exist.
    fork->initializeDefaults();
    fork->applyBuiltInFork(0, Iid::silent());
    return fork;
}

SmartPointer<Fork> ForkCollection::createBuiltInFork1()
{
    auto fork = base::makeSmartPointer<Fork>();
    fork->initializeDefaults();
    fork->applyBuiltInFork(1, Iid::silent());
    return fork;
}

void ForkCollection::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<ForkCollection>(copy, context);
}

void Forks::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    // Names Forks so that the copy has this class and not that of the base.
    cloneUnderSharedLock<Forks>(copy, context);
}

} // namespace kvr::dev::calib
