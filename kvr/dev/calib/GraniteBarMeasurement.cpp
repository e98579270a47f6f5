/*
 * Turns two kinds of calibration results into keyed arrays and back: a mounting position, and a
 * run along a granite bar with its samples. Each class pairs addToArray with a fromArray that
 * looks members up by the same key constants, so a change on one side needs the same change on the
 * other. A run writes its samples as nested objects, which write their own position and probe
 * values. Reading overwrites the object member by member, so a caller that needs all or nothing
 * should read into a fresh object.
 */
#include "kvr/dev/calib/GraniteBarMeasurement.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/StoredMembers_p.h"
#include "kvr/math/GeometrySettings.h"

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;
using detail::positionOf;
using detail::requiredMember;

namespace {

// These texts are part of the stored format: once one is changed, data written before no longer
// yields that member. This key and the next are used by both MountingPositionMeasurement and
// GraniteBarMeasurementData.
constexpr char16_t serialNumberKey[] = u"SerialNumber";
constexpr char16_t environmentKey[] = u"Calibrating Environment Info";
constexpr char16_t mountingPositionKey[] = u"MeasuringDeviceMountingPosition";

// The 22 keys from here to "Measurements" belong to the run alone; with the two shared ones above
// they make up its 24 members.
constexpr char16_t isImportedKey[] = u"IsImported";
constexpr char16_t isPositionCorrectedKey[] = u"IsPositionCorrected";
constexpr char16_t isCalibrationBarCorrectedKey[] = u"IsCalibrationBarCorrected";
constexpr char16_t isFilteredKey[] = u"IsFiltered";
constexpr char16_t isCalibrationCorrectedKey[] = u"IsCalibrationCorrected";
constexpr char16_t graniteBarSerialNumberKey[] = u"GraniteBarSerialNumber";
constexpr char16_t probeDistanceKey[] = u"ProbeDistance";
constexpr char16_t shankOffsetKey[] = u"ShankOffsetProbeMidpoint";
constexpr char16_t distanceShankTableKey[] = u"DistanceShankTable";
constexpr char16_t shankPositionZKey[] = u"ShankPositionZ";
constexpr char16_t distanceForkEdgeKey[] = u"DistanceForkEdgeToProbeMidpoint";
constexpr char16_t axialOffsetForkEdgeKey[] = u"AxialOffsetForkEdgeToBarBegin";
constexpr char16_t axialOffsetPositionKey[] = u"AxialOffsetPosition";
constexpr char16_t axisKey[] = u"Axis";
constexpr char16_t repetitionsKey[] = u"NumberOfRepetitions";
constexpr char16_t roundtripsKey[] = u"NumberOfRoundtrips";
constexpr char16_t positionsPerTripKey[] = u"NumberOfPositionsPerTrip";
constexpr char16_t measurementsPerPositionKey[] = u"NumberOfMeasurementsPerPosition";
constexpr char16_t tripIncrementKey[] = u"TripPositionIncrement";
constexpr char16_t roundtripOffsetKey[] = u"RoundtripPositionOffset";
constexpr char16_t usedProbeSetKey[] = u"UsedProbeSet";
constexpr char16_t measurementsKey[] = u"Measurements";

// Keys of one sample. "Values" does not stand beside the other two but one level down, inside the
// array under "Probes".
constexpr char16_t posInScsKey[] = u"PosInScs";
constexpr char16_t probesKey[] = u"Probes";
constexpr char16_t valuesKey[] = u"Values";

// The members written by GraniteBarMeasurementData::addToArray, with room for two more.
constexpr std::uint32_t dataMemberRoom = 26;

// Writing and readLength both take the unit from here, so a length member is a bare number in the
// default length unit on both sides.
const base::Unit& defaultLength() { return *base::UnitManager::getDefaultUnit(base::QuantityLength); }

// The counterpart of positionOf: fetches the nested position object and unwraps it to a plain
// vector. The caller passes its own site, so that a failure names the class being read and not
// this helper.
math::Vector3DBase readPosition(const Array& array, const char16_t* key, const LogLocation& site)
{
    return requiredMember<math::Position3DCtm>(array, key, site)->get();
}

double readLength(const Array& array, const char16_t* key)
{
    return array.getDouble(std::u16string_view(key), defaultLength());
}

} // namespace

// --- mounting position -----------------------------------------------------------------------

SmartPointer<base::Storable> MountingPositionMeasurement::duplicate() const
{
    return SmartPointer<base::Storable>(new MountingPositionMeasurement(*this));
}

void MountingPositionMeasurement::addToArray(Array& array) const
{
    const Iid silent = Iid::silent();
    array.addWString(serialNumberKey, serialNumber_.toWString(), silent);
    array.addArray(environmentKey, CalibratingEnvironmentInfoCtm::create(environment_), silent);
    array.addArray(mountingPositionKey, positionOf(mountingPosition_), silent);
}

// Each member is replaced as soon as it is read. If the position is missing, the serial number and
// environment are already new while the position is still the old one.
void MountingPositionMeasurement::fromArray(const Array& array, bool)
{
    const LogLocation site = KVR_SITE(cat::FNC_read, cat::CLS_MountingPositionMeasurement);
    serialNumber_ = mch::cmm::SerialNumber(array.getWString(std::u16string_view(serialNumberKey)));
    environment_ =
        requiredMember<CalibratingEnvironmentInfoCtm>(array, environmentKey, site)->toCalibratingEnvironmentInfo();
    mountingPosition_ = readPosition(array, mountingPositionKey, site);
}

// --- one sample ------------------------------------------------------------------------------

SmartPointer<base::Storable> GraniteBarMeasurement::duplicate() const
{
    return SmartPointer<base::Storable>(new GraniteBarMeasurement(*this));
}

// Builds the nested levels from the inside out. For two probes with 0.5 and 0.7, "Probes" holds
// "Values", which holds the doubles 0.5 and 0.7 in that order; a value is tied to its probe by
// this order alone.
void GraniteBarMeasurement::addToArray(Array& array) const
{
    const Iid silent = Iid::silent();
    array.addArray(posInScsKey, positionOf(posInScs_), silent);
    auto values = base::makeSmartPointer<Array>();
    // The values are added without a key and so cannot be told apart by one; duplicates must be
    // allowed before the first is added.
    values->allowDuplicateIds();
    values->reserve(static_cast<std::uint32_t>(values_.size()));
    for (const double value : values_)
        values->addDouble(value, silent);
    auto probes = base::makeSmartPointer<Array>();
    probes->addArray(valuesKey, values, silent);
    array.addArray(probesKey, probes, silent);
}

void GraniteBarMeasurement::fromArray(const Array& array, bool)
{
    const LogLocation site = KVR_SITE(cat::FNC_read, cat::CLS_GraniteBarMeasurement);
    posInScs_ = readPosition(array, posInScsKey, site);
    // One lookup per level, "Probes" and then "Values" inside it. If either fails, posInScs_ has
    // already been replaced.
    const SmartPointer<Array> values =
        requiredMember<Array>(*requiredMember<Array>(array, probesKey, site), valuesKey, site);
    // The stored size alone decides how many values remain: reading 3 into a sample that held 5
    // leaves 3, and an empty array leaves none.
    const std::uint32_t count = values->getSize();
    values_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        values_[i] = values->getDouble(i);
}

// --- a run along the bar ---------------------------------------------------------------------

GraniteBarMeasurementData::GraniteBarMeasurementData() : usedProbeSet_(new ProbeSet) {}

// Written by hand because a member-wise copy would share the probe set and the samples through
// their smart pointers. Every new member must be added to this list; one left out would get its
// default from the class instead of the source's value.
GraniteBarMeasurementData::GraniteBarMeasurementData(const GraniteBarMeasurementData& other)
    : Storable(other),
      isImported(other.isImported),
      isPositionCorrected(other.isPositionCorrected),
      isCalibrationBarCorrected(other.isCalibrationBarCorrected),
      isFiltered(other.isFiltered),
      isCalibrationCorrected(other.isCalibrationCorrected),
      serialNumber(other.serialNumber),
      graniteBarSerialNumber(other.graniteBarSerialNumber),
      probeDistance(other.probeDistance),
      shankOffsetProbeMidpoint(other.shankOffsetProbeMidpoint),
      distanceShankTable(other.distanceShankTable),
      shankPositionZ(other.shankPositionZ),
      distanceForkEdgeToProbeMidpoint(other.distanceForkEdgeToProbeMidpoint),
      axialOffsetForkEdgeToBarBegin(other.axialOffsetForkEdgeToBarBegin),
      axialOffsetPosition(other.axialOffsetPosition),
      axis(other.axis),
      environment(other.environment),
      numberOfRepetitions(other.numberOfRepetitions),
      numberOfRoundtrips(other.numberOfRoundtrips),
      numberOfPositionsPerTrip(other.numberOfPositionsPerTrip),
      numberOfMeasurementsPerPosition(other.numberOfMeasurementsPerPosition),
      tripPositionIncrement(other.tripPositionIncrement),
      roundtripPositionOffset(other.roundtripPositionOffset)
{
    // A source without a probe set gives a copy without one, since the pointer starts out null
    // here and not with the empty set of the default constructor.
    if (other.usedProbeSet_)
        usedProbeSet_ = base::smartDowncast<ProbeSet>(other.usedProbeSet_->cloneWithReferences(false, true));
    measurements_.reserve(other.measurements_.size());
    for (const SmartPointer<GraniteBarMeasurement>& sample : other.measurements_)
        measurements_.push_back(SmartPointer<GraniteBarMeasurement>(new GraniteBarMeasurement(*sample.getValidBody())));
}

SmartPointer<base::Storable> GraniteBarMeasurementData::duplicate() const
{
    return SmartPointer<base::Storable>(new GraniteBarMeasurementData(*this));
}

void GraniteBarMeasurementData::addToArray(Array& array) const
{
    const Iid silent = Iid::silent();
    const base::Unit& length = defaultLength();
    // The room comes on top of what the array already holds: with 3 elements present this asks for
    // 29, of which 27 are used afterwards.
    array.reserve(array.getSize() + dataMemberRoom);
    array.addBool(isImportedKey, isImported, silent);
    array.addBool(isPositionCorrectedKey, isPositionCorrected, silent);
    array.addBool(isCalibrationBarCorrectedKey, isCalibrationBarCorrected, silent);
    array.addBool(isFilteredKey, isFiltered, silent);
    array.addBool(isCalibrationCorrectedKey, isCalibrationCorrected, silent);
    array.addWString(serialNumberKey, serialNumber.toWString(), silent);
    array.addWString(graniteBarSerialNumberKey, graniteBarSerialNumber, silent);
    // Eight members are written with the length unit; fromArray has to read the same eight through
    // readLength.
    array.addDouble(probeDistanceKey, probeDistance, length, silent);
    array.addArray(shankOffsetKey, positionOf(shankOffsetProbeMidpoint), silent);
    array.addDouble(distanceShankTableKey, distanceShankTable, length, silent);
    array.addDouble(shankPositionZKey, shankPositionZ, length, silent);
    array.addDouble(distanceForkEdgeKey, distanceForkEdgeToProbeMidpoint, length, silent);
    array.addDouble(axialOffsetForkEdgeKey, axialOffsetForkEdgeToBarBegin, length, silent);
    array.addDouble(axialOffsetPositionKey, axialOffsetPosition, length, silent);
    array.addUInt(axisKey, axis, silent);
    array.addArray(environmentKey, CalibratingEnvironmentInfoCtm::create(environment), silent);
    array.addInt(repetitionsKey, numberOfRepetitions, silent);
    array.addInt(roundtripsKey, numberOfRoundtrips, silent);
    array.addInt(positionsPerTripKey, numberOfPositionsPerTrip, silent);
    array.addInt(measurementsPerPositionKey, numberOfMeasurementsPerPosition, silent);
    array.addDouble(tripIncrementKey, tripPositionIncrement, length, silent);
    array.addDouble(roundtripOffsetKey, roundtripPositionOffset, length, silent);
    // An object without a probe set is written with an empty one, so it reads back with an empty
    // set and not with a null pointer.
    array.addArray(usedProbeSetKey, usedProbeSet_ ? usedProbeSet_ : base::makeSmartPointer<ProbeSet>(), silent);

    auto samples = base::makeSmartPointer<Array>();
    samples->allowDuplicateIds();
    samples->reserve(static_cast<std::uint32_t>(measurements_.size()));
    // Passes on the sample objects themselves without duplicating them first. Their order is the
    // measuring order, which fromArray keeps by reading by index.
    for (const SmartPointer<GraniteBarMeasurement>& sample : measurements_)
        samples->addStorable(SmartPointer<base::Storable>(sample.getValidBody()), silent);
    array.addArray(measurementsKey, samples, silent);
}

// Members are found by key, so their order in the array does not matter. The order of reading
// decides what is already replaced when one fails: a missing "Axis" leaves the flags, serial
// numbers and fork geometry new, but the environment, plan, probe set and samples old.
void GraniteBarMeasurementData::fromArray(const Array& array, bool)
{
    const LogLocation site = KVR_SITE(cat::FNC_read, cat::CLS_GraniteBarMeasurementData);
    isImported = array.getBool(std::u16string_view(isImportedKey));
    isPositionCorrected = array.getBool(std::u16string_view(isPositionCorrectedKey));
    isCalibrationBarCorrected = array.getBool(std::u16string_view(isCalibrationBarCorrectedKey));
    isFiltered = array.getBool(std::u16string_view(isFilteredKey));
    isCalibrationCorrected = array.getBool(std::u16string_view(isCalibrationCorrectedKey));
    serialNumber = mch::cmm::SerialNumber(array.getWString(std::u16string_view(serialNumberKey)));
    graniteBarSerialNumber = array.getWString(std::u16string_view(graniteBarSerialNumberKey));
    probeDistance = readLength(array, probeDistanceKey);
    shankOffsetProbeMidpoint = readPosition(array, shankOffsetKey, site);
    distanceShankTable = readLength(array, distanceShankTableKey);
    shankPositionZ = readLength(array, shankPositionZKey);
    distanceForkEdgeToProbeMidpoint = readLength(array, distanceForkEdgeKey);
    axialOffsetForkEdgeToBarBegin = readLength(array, axialOffsetForkEdgeKey);
    axialOffsetPosition = readLength(array, axialOffsetPositionKey);
    axis = array.getUInt(std::u16string_view(axisKey));
    environment =
        requiredMember<CalibratingEnvironmentInfoCtm>(array, environmentKey, site)->toCalibratingEnvironmentInfo();
    numberOfRepetitions = array.getInt(std::u16string_view(repetitionsKey));
    numberOfRoundtrips = array.getInt(std::u16string_view(roundtripsKey));
    numberOfPositionsPerTrip = array.getInt(std::u16string_view(positionsPerTripKey));
    numberOfMeasurementsPerPosition = array.getInt(std::u16string_view(measurementsPerPositionKey));
    tripPositionIncrement = readLength(array, tripIncrementKey);
    roundtripPositionOffset = readLength(array, roundtripOffsetKey);

    // The index is looked up first so that the type can be tested before any cast. Nil is a valid
    // value here and gives a null pointer, which is why this member does not go through
    // requiredMember.
    const std::uint32_t probeSetIndex = array.getIndex(std::u16string_view(usedProbeSetKey));
    usedProbeSet_ = array.getType(probeSetIndex) == base::ValueTypeIds::Nil
                        ? SmartPointer<ProbeSet>()
                        : base::storedArrayAs<ProbeSet>(array.getArray(probeSetIndex), site);

    // The plan's counts come from the file and may be anything; the samples to append
    // are those that "Measurements" holds.
    const SmartPointer<Array> stored = requiredMember<Array>(array, measurementsKey, site);
    // Cleared only after the stored array has been found, so a missing "Measurements" keeps the
    // old samples.
    measurements_.clear();
    measurements_.reserve(stored->getSize());
    for (std::uint32_t i = 0; i < stored->getSize(); ++i) {
        // Holds the object while the raw pointer from the cast is handed to the new smart pointer
        // below.
        const SmartPointer<base::Storable> element = stored->getStorable(i);
        auto* sample = dynamic_cast<GraniteBarMeasurement*>(element.get());
        // The cast gives null for an empty element as well as for one of another class. If the
        // third of five elements is wrong, the loop throws at i = 2 and the first two samples stay
        // in measurements_.
        if (!sample)
            throw Exception(LogTextBase(&base::cat::MSG_IncompatibleTypes), site);
        measurements_.push_back(SmartPointer<GraniteBarMeasurement>(sample));
    }
}

} // namespace kvr::dev::calib
