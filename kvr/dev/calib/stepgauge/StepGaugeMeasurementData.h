#pragma once
// The rows of a step-gauge measurement run and the data objects that hold them with
// the run's shared facts: measurement rows (end face, position in the SCS, nominal
// length, deviation) and verification rows (start and end face, nominal length at the
// reference temperature, nominal length, deviation). Both have an array form and a
// TAB-separated text form of one column-name line and one line per row.

#include "kvr/dev/calib/stepgauge/StepGaugeBaseData.h"
#include "kvr/math/Vector3DBase.h"

#include <vector>

namespace kvr::dev::calib {

class StepGaugeMeasurement : public StepGaugeBaseMeasurement {
public:
    static constexpr Uid uid = 0x1D0016;

    StepGaugeMeasurement() : StepGaugeBaseMeasurement(0, 0, 0.0, 0.0) {}
    StepGaugeMeasurement(std::int32_t startPlane, std::int32_t endPlane, const math::Vector3DBase& posInScs,
                         double nominalLength, double deviation)
        : StepGaugeBaseMeasurement(startPlane, endPlane, nominalLength, deviation), posInScs_(posInScs)
    {
    }
    StepGaugeMeasurement(const StepGaugeMeasurement& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StepGaugeBaseMeasurement::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeMeasurement"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // End plane, x, y, z, nominal length, deviation: the start plane is not part of the
    // text form. Further fields are ignored.
    bool readRow(base::TextReader& reader) override;
    void writeRow(base::TextWriter& writer) const override;
    void writeColumnNames(base::TextWriter& writer) const override;

    void addToArray(base::Array& array) const override;
    // "PosInScs" of another class than Position3DCtm: "Incompatible types.".
    void fromArray(const base::Array& array, bool notify) override;

    const math::Vector3DBase& getPosInScs() const { return posInScs_; }
    void setPosInScs(const math::Vector3DBase& position) { posInScs_ = position; }
    bool operator==(const StepGaugeMeasurement& other) const;

private:
    math::Vector3DBase posInScs_;
};

class StepGaugeVerification : public StepGaugeBaseMeasurement {
public:
    static constexpr Uid uid = 0x1D0017;

    StepGaugeVerification() : StepGaugeBaseMeasurement(0, 0, 0.0, 0.0) {}
    StepGaugeVerification(std::int32_t startPlane, std::int32_t endPlane, double nominalLengthAtReferenceTemperature,
                          double nominalLength, double deviation)
        : StepGaugeBaseMeasurement(startPlane, endPlane, nominalLength, deviation),
          nominalLengthAtReferenceTemperature_(nominalLengthAtReferenceTemperature)
    {
    }
    StepGaugeVerification(const StepGaugeVerification& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StepGaugeBaseMeasurement::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeVerification"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // Start plane, end plane, nominal length at reference temperature, nominal length,
    // deviation.
    bool readRow(base::TextReader& reader) override;
    void writeRow(base::TextWriter& writer) const override;
    void writeColumnNames(base::TextWriter& writer) const override;

    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;

    double getNominalLengthAtReferenceTemperature() const { return nominalLengthAtReferenceTemperature_; }
    void setNominalLengthAtReferenceTemperature(double length) { nominalLengthAtReferenceTemperature_ = length; }
    bool operator==(const StepGaugeVerification& other) const;

private:
    double nominalLengthAtReferenceTemperature_ = 0.0;
};

// The shared facts and the list of rows of class Row.
template <class Row>
class StepGaugeBaseDataTmpl : public StepGaugeBaseData {
public:
    static constexpr Uid uid = 0x1D0014;
    using Rows = std::vector<base::SmartPointer<Row>>;

    StepGaugeBaseDataTmpl() = default;
    // The rows are copied, so that changing a row of the copy leaves the source as it
    // was.
    StepGaugeBaseDataTmpl(const StepGaugeBaseDataTmpl& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StepGaugeBaseData::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeBaseDataTmpl"; }

    // Drops the column-name line ("End of file reached." when there is none), then reads
    // rows up to the end of the input or the first empty line. A row that does not read
    // fails; the rows before it stay in the list.
    void readMeasurements(base::TextReader& reader) override;
    void writeMeasurements(base::TextWriter& writer) const override;

    void addToArray(base::Array& array) const override;
    // "Measurements" that holds another object than a Row: "Incompatible types.".
    void fromArray(const base::Array& array, bool notify) override;

    const Rows& getMeasurements() const { return measurements_; }
    Rows& getMeasurements() { return measurements_; }

private:
    Rows measurements_;
};

extern template class StepGaugeBaseDataTmpl<StepGaugeMeasurement>;
extern template class StepGaugeBaseDataTmpl<StepGaugeVerification>;

class StepGaugeMeasurementData : public StepGaugeBaseDataTmpl<StepGaugeMeasurement> {
public:
    static constexpr Uid uid = 0x1D0018;

    // Not a round trip, no trips.
    StepGaugeMeasurementData() = default;
    StepGaugeMeasurementData(const StepGaugeMeasurementData& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StepGaugeBaseDataTmpl::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeMeasurementData"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // The common header, then "Roundtrip" (true only for "1") and "NumberOfTrips".
    void readHeader(base::TextReader& reader) override;
    void writeHeader(base::TextWriter& writer) const override;

    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;

    bool isRoundtrip() const { return roundtrip_; }
    void setRoundtrip(bool roundtrip) { roundtrip_ = roundtrip; }
    std::int32_t getNumberOfTrips() const { return numberOfTrips_; }
    void setNumberOfTrips(std::int32_t count) { numberOfTrips_ = count; }

private:
    bool roundtrip_ = false;
    std::int32_t numberOfTrips_ = 0;
};

class StepGaugeVerificationData : public StepGaugeBaseDataTmpl<StepGaugeVerification> {
public:
    static constexpr Uid uid = 0x1D0019;

    StepGaugeVerificationData() = default;
    StepGaugeVerificationData(const StepGaugeVerificationData& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StepGaugeBaseDataTmpl::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeVerificationData"; }
    base::SmartPointer<base::Storable> duplicate() const override;
};

} // namespace kvr::dev::calib
