#pragma once
// The raw results of two measurements of the basic calibration: the mounting position of
// the measuring device found on a machine, and runs along a granite bar with the fork
// and its digital probes (the run's facts and plan, and its samples: a position and one
// value per probe). They compute nothing; they are stored through their array form.

#include "kvr/base/data/Storable.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"
#include "kvr/dev/calib/ProbeSet.h"
#include "kvr/math/Vector3DBase.h"
#include "kvr/mch/cmm/SerialNumber.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::dev::calib {

// Reading from an array replaces the members as they are read: after a failure those
// read before it keep their new values. A missing element: "Item '...' not found."; a
// nested object of another class: "Incompatible types.".
class MountingPositionMeasurement : public base::Storable {
public:
    static constexpr Uid uid = 0x1D001C;

    MountingPositionMeasurement() = default;
    MountingPositionMeasurement(const MountingPositionMeasurement& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"MountingPositionMeasurement"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // "SerialNumber", "Calibrating Environment Info", "MeasuringDeviceMountingPosition".
    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;

    const mch::cmm::SerialNumber& getSerialNumber() const { return serialNumber_; }
    void setSerialNumber(const mch::cmm::SerialNumber& serialNumber) { serialNumber_ = serialNumber; }
    const CalibratingEnvironmentInfo& getEnvironment() const { return environment_; }
    void setEnvironment(const CalibratingEnvironmentInfo& environment) { environment_ = environment; }
    const math::Vector3DBase& getMountingPosition() const { return mountingPosition_; }
    void setMountingPosition(const math::Vector3DBase& position) { mountingPosition_ = position; }

private:
    mch::cmm::SerialNumber serialNumber_;
    CalibratingEnvironmentInfo environment_;
    math::Vector3DBase mountingPosition_;
};

// One sample: "PosInScs" and "Probes", a plain array whose "Values" holds one unnamed
// Double per probe.
class GraniteBarMeasurement : public base::Storable {
public:
    static constexpr Uid uid = 0x1D001A;

    GraniteBarMeasurement() = default;
    GraniteBarMeasurement(const math::Vector3DBase& position, std::vector<double> values)
        : posInScs_(position), values_(std::move(values))
    {
    }
    GraniteBarMeasurement(const GraniteBarMeasurement& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"GraniteBarMeasurement"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;

    const math::Vector3DBase& getPosInScs() const { return posInScs_; }
    void setPosInScs(const math::Vector3DBase& position) { posInScs_ = position; }
    const std::vector<double>& getValues() const { return values_; }
    std::vector<double>& getValues() { return values_; }
    bool operator==(const GraniteBarMeasurement& other) const
    {
        return posInScs_ == other.posInScs_ && values_ == other.values_;
    }

private:
    math::Vector3DBase posInScs_;
    std::vector<double> values_;
};

// One run along a granite bar: five flags of what has been done to the data, the serial
// numbers of the machine and the bar, the fork geometry (millimetres), the measured axis,
// the environment, the run's plan, the probe set used and the samples in measuring
// order. Read and written as GraniteBarMeasurementData::addToArray lists them.
class GraniteBarMeasurementData : public base::Storable {
public:
    static constexpr Uid uid = 0x1D001B;
    using Samples = std::vector<base::SmartPointer<GraniteBarMeasurement>>;

    // The flags false, lengths 1.0 (0 for the shank Z position and the axial offset),
    // a plan of 1 repetition of 3 round trips of 1 position with 1 sample, increments
    // 1.0 and 0.1, an empty probe set (no elements) and no samples.
    GraniteBarMeasurementData();
    // A copy holds copies of the samples and of the probe set, so that changing one
    // object never shows in the other.
    GraniteBarMeasurementData(const GraniteBarMeasurementData& other);
    GraniteBarMeasurementData& operator=(const GraniteBarMeasurementData&) = delete;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"GraniteBarMeasurementData"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // The 24 members. The probe set is stored as the object itself; an object without
    // one writes a new, empty probe set.
    void addToArray(base::Array& array) const override;
    // The four counts of the plan are taken as stored; room for the samples is made for
    // the number that "Measurements" holds. A "UsedProbeSet" that holds nothing leaves
    // the object without a probe set.
    void fromArray(const base::Array& array, bool notify) override;

    bool isImported = false;
    bool isPositionCorrected = false;
    bool isCalibrationBarCorrected = false;
    bool isFiltered = false;
    bool isCalibrationCorrected = false;
    mch::cmm::SerialNumber serialNumber;
    std::u16string graniteBarSerialNumber;
    double probeDistance = 1.0;
    math::Vector3DBase shankOffsetProbeMidpoint;
    double distanceShankTable = 1.0;
    double shankPositionZ = 0.0;
    double distanceForkEdgeToProbeMidpoint = 1.0;
    double axialOffsetForkEdgeToBarBegin = 1.0;
    double axialOffsetPosition = 0.0;
    std::uint32_t axis = 0;
    CalibratingEnvironmentInfo environment;
    std::int32_t numberOfRepetitions = 1;
    std::int32_t numberOfRoundtrips = 3;
    std::int32_t numberOfPositionsPerTrip = 1;
    std::int32_t numberOfMeasurementsPerPosition = 1;
    double tripPositionIncrement = 1.0;
    double roundtripPositionOffset = 0.1;

    const base::SmartPointer<ProbeSet>& getUsedProbeSet() const { return usedProbeSet_; }
    void setUsedProbeSet(const base::SmartPointer<ProbeSet>& probeSet) { usedProbeSet_ = probeSet; }
    const Samples& getMeasurements() const { return measurements_; }
    Samples& getMeasurements() { return measurements_; }

private:
    base::SmartPointer<ProbeSet> usedProbeSet_;
    Samples measurements_;
};

} // namespace kvr::dev::calib
