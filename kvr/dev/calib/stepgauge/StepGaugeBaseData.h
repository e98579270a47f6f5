#pragma once
// What all rows of one step-gauge measurement run share (the machine, the gauge, the
// kind of measurement, the environment, the active calibration tables, the gauge's
// alignment and the number of measurements), stored as an array and read and written
// as the twelve-line header of a measurement file; and the common part of one row.

#include "kvr/AnsiTime.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"
#include "kvr/dev/calib/stepgauge/StepGauge.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementType.h"
#include "kvr/math/Vector3DBase.h"
#include "kvr/mch/cmm/SerialNumber.h"

#include <array>
#include <cstdint>

namespace kvr::dev::calib {

class StepGaugeBaseData : public base::Storable {
public:
    static constexpr Uid uid = 0x1D0013;

    // The default serial number, a gauge of brand Koba without numbers, a measurement
    // type without members, now at 0 degrees Celsius, both table times now, the
    // alignment (1, 0, 0) and no measurements.
    StepGaugeBaseData();
    // Shares the measurement type; everything else is copied.
    StepGaugeBaseData(const StepGaugeBaseData& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeBaseData"; }

    // The twelve header lines, each a keyword and TAB-separated fields; the reader hands
    // lines over without their CR LF. A line without its keyword: "Corrupt measurement
    // file."; too few lines or fields: "End of file reached."; a field that does not
    // convert: the conversion's own message. Members are set line by line: after a
    // failure those of the lines before it keep their new values.
    virtual void readHeader(base::TextReader& reader);
    // The same lines, each ended by CR LF; a time line carries the time as text too. A
    // time outside the signed 32-bit range: "Can not convert.".
    virtual void writeHeader(base::TextWriter& writer) const;
    // The column-name line and the rows that follow the header.
    virtual void readMeasurements(base::TextReader& reader) = 0;
    virtual void writeMeasurements(base::TextWriter& writer) const = 0;

    void addToArray(base::Array& array) const override;
    // A missing member: "Item '...' not found."; a nested record of another class:
    // "Incompatible types.". Nothing changes then.
    void fromArray(const base::Array& array, bool notify) override;

    const mch::cmm::SerialNumber& getCmmSerialNumber() const { return cmmSerialNumber_; }
    void setCmmSerialNumber(const mch::cmm::SerialNumber& serialNumber) { cmmSerialNumber_ = serialNumber; }
    const StepGaugeInfo& getStepGaugeInfo() const { return stepGaugeInfo_; }
    void setStepGaugeInfo(const StepGaugeInfo& info) { stepGaugeInfo_ = info; }
    const base::SmartPointer<StepGaugeMeasurementType>& getMeasurementType() const { return measurementType_; }
    void setMeasurementType(const base::SmartPointer<StepGaugeMeasurementType>& type) { measurementType_ = type; }
    const CalibratingEnvironmentInfo& getEnvironment() const { return environment_; }
    void setEnvironment(const CalibratingEnvironmentInfo& environment) { environment_ = environment; }
    // Index 0 the static calibration table, 1 the dynamic one.
    const AnsiTime& getCalibrationTableTime(std::uint32_t index) const { return calibrationTableTimes_.at(index); }
    void setCalibrationTableTime(std::uint32_t index, const AnsiTime& time) { calibrationTableTimes_.at(index) = time; }
    const math::Direction3D& getAlignmentXDirInKcs() const { return alignmentXDirInKcs_; }
    void setAlignmentXDirInKcs(const math::Direction3D& direction) { alignmentXDirInKcs_ = direction; }
    std::int32_t getNumberOfMeasurements() const { return numberOfMeasurements_; }
    void setNumberOfMeasurements(std::int32_t count) { numberOfMeasurements_ = count; }

private:
    mch::cmm::SerialNumber cmmSerialNumber_;
    StepGaugeInfo stepGaugeInfo_;
    base::SmartPointer<StepGaugeMeasurementType> measurementType_;
    CalibratingEnvironmentInfo environment_;
    std::array<AnsiTime, 2> calibrationTableTimes_;
    math::Direction3D alignmentXDirInKcs_;
    std::int32_t numberOfMeasurements_ = 0;
};

// The common part of one measured row: the gauge faces it spans and the nominal length
// and deviation between them (millimetres).
class StepGaugeBaseMeasurement : public base::Storable {
public:
    static constexpr Uid uid = 0x1D0015;

    StepGaugeBaseMeasurement(std::int32_t startPlane, std::int32_t endPlane, double nominalLength, double deviation)
        : startPlane_(startPlane), endPlane_(endPlane), nominalLength_(nominalLength), deviation_(deviation)
    {
    }
    StepGaugeBaseMeasurement(const StepGaugeBaseMeasurement& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeBaseMeasurement"; }

    // The next row of the reader; false at the end of the input or at an empty line.
    virtual bool readRow(base::TextReader& reader) = 0;
    virtual void writeRow(base::TextWriter& writer) const = 0;
    virtual void writeColumnNames(base::TextWriter& writer) const = 0;

    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;

    std::int32_t getStartPlane() const { return startPlane_; }
    void setStartPlane(std::int32_t plane) { startPlane_ = plane; }
    std::int32_t getEndPlane() const { return endPlane_; }
    void setEndPlane(std::int32_t plane) { endPlane_ = plane; }
    double getNominalLength() const { return nominalLength_; }
    void setNominalLength(double length) { nominalLength_ = length; }
    double getDeviation() const { return deviation_; }
    void setDeviation(double deviation) { deviation_ = deviation; }

private:
    std::int32_t startPlane_;
    std::int32_t endPlane_;
    double nominalLength_;
    double deviation_;
};

} // namespace kvr::dev::calib
