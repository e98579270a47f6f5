#pragma once
// The correction tables of the calibration-table file: a correction along one machine
// axis as a straight line plus samples on a regular grid, once for the static part and
// once for the part that scales with the hysteresis factor.

#include <cstdint>
#include <vector>

namespace kvr::base {
class BinaryReader;
class BinaryWriter;
} // namespace kvr::base

namespace kvr::dev::calib {

class BaseTable {
public:
    BaseTable() = default;
    BaseTable(const BaseTable&) = default;
    BaseTable& operator=(const BaseTable&) = default;
    virtual ~BaseTable() = default;

    // Builds the table from a forward and a backward measurement (positions ascending).
    // `add`: the measured values add to the current correction instead of replacing it;
    // `linesOnly`: only the straight lines through the values are added.
    virtual void update(bool add, bool linesOnly, const std::vector<double>& forwardPositions,
                        const std::vector<double>& forwardValues, const std::vector<double>& backwardPositions,
                        const std::vector<double>& backwardValues);
    // The table record of the calibration-table file. The count is checked against the
    // bytes left in the stream before anything is reserved: "Corrupt calibration file.".
    virtual void readBinary(base::BinaryReader& reader);
    virtual void writeBinary(base::BinaryWriter& writer) const;
    virtual bool isTranslation() const = 0;

    // Static line plus static samples, plus `hysteresisFactor` times the same of the
    // hysteresis part, at `position`.
    double getValue(double position, double hysteresisFactor) const;
    void setLines(double staticSlope, double staticIntercept, double hysteresisSlope, double hysteresisIntercept);
    // The samples from measured positions (ascending) and their values: kept as they are
    // when the positions lie on a regular grid, else resampled onto a grid with a rounded
    // increment. No positions empty the samples; one position gives one sample (a
    // constant correction). Equal first and last positions of several, non-finite
    // positions or lengths that differ raise and change nothing.
    void setData(const std::vector<double>& positions, const std::vector<double>& staticValues,
                 const std::vector<double>& hysteresisValues);
    // Multiplies the hysteresis samples and line by `factor`.
    void scaleHysteresis(double factor);

    double getFirstPosition() const { return firstPosition_; }
    double getPositionIncrement() const { return positionIncrement_; }
    double getLastPosition() const;
    const std::vector<double>& getStaticSamples() const { return staticSamples_; }
    const std::vector<double>& getHysteresisSamples() const { return hysteresisSamples_; }
    double getStaticSlope() const { return staticSlope_; }
    double getStaticIntercept() const { return staticIntercept_; }
    double getHysteresisSlope() const { return hysteresisSlope_; }
    double getHysteresisIntercept() const { return hysteresisIntercept_; }
    bool hasSamples() const { return !staticSamples_.empty(); }
    // Grid and samples without a check: for readers and tests.
    void setSamples(double firstPosition, double positionIncrement, std::vector<double> staticSamples,
                    std::vector<double> hysteresisSamples);

protected:
    // Bytes of the record after the samples.
    virtual std::uint32_t trailerSize() const { return 0; }

private:
    double staticValue(double position) const;
    double hysteresisValue(double position) const;
    void clearAll();

    double firstPosition_ = 0.0;
    double positionIncrement_ = 0.0;
    std::vector<double> staticSamples_;
    std::vector<double> hysteresisSamples_;
    double staticSlope_ = 0.0;
    double staticIntercept_ = 0.0;
    double hysteresisSlope_ = 0.0;
    double hysteresisIntercept_ = 0.0;
};

// A rotation about one coordinate, with the lever-arm offsets of the two other ones.
class RotationTable : public BaseTable {
public:
    struct Offsets {
        double first = 0.0;
        double second = 0.0;
        bool operator==(const Offsets&) const = default;
    };

    void readBinary(base::BinaryReader& reader) override;
    void writeBinary(base::BinaryWriter& writer) const override;
    bool isTranslation() const override { return false; }

    Offsets& getOffsets() { return offsets_; }
    const Offsets& getOffsets() const { return offsets_; }

protected:
    std::uint32_t trailerSize() const override { return 8; }

private:
    Offsets offsets_;
};

// A translation along one coordinate.
class TranslationTable : public BaseTable {
public:
    using BaseTable::update;
    bool isTranslation() const override { return true; }
    // The update, then the static line moved so that it is 0 at `referencePosition`.
    virtual void update(bool add, bool linesOnly, const std::vector<double>& forwardPositions,
                        const std::vector<double>& forwardValues, const std::vector<double>& backwardPositions,
                        const std::vector<double>& backwardValues, double referencePosition);
};

} // namespace kvr::dev::calib
