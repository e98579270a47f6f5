#pragma once
// A function of one variable given by samples on a regular grid, interpolated
// linearly between neighbouring samples and extended by its end segments. Calibration
// tables derive from it and override its virtual operations.

#include "kvr/base/data/ArraySupport.h"
#include "kvr/math/LinearFunction.h"

#include <vector>

namespace kvr::math {

// Sample i belongs to firstPosition + positionIncrement * i. Every modifying operation
// except the readers and extendGrid removes the samples of a table whose samples all
// lie within 2^-52 of zero: an empty table is 0 everywhere, so both describe the
// same function.
class InterpolationTable : public base::ArraySupport {
public:
    InterpolationTable() = default;
    InterpolationTable(const InterpolationTable&) = default;
    InterpolationTable& operator=(const InterpolationTable&) = default;
    ~InterpolationTable() override = default;

    using base::ArraySupport::toArray;
    // "FirstPosition", "PositionIncrement" and "Samples" (an array holding "Values").
    void addToArray(base::Array& array) const override;
    // Zero samples are not removed.
    void fromArray(const base::Array& array, bool notify = false) override;

    virtual double getValue(double x) const;
    // Re-grids from scattered points: the grid starts at the whole multiple of the
    // increment at or below the first position and reaches the last one. Raises before
    // any change for unequal lengths, fewer than two points, positions that are not
    // finite and strictly ascending, or an increment that is not positive and finite;
    // raises "Can not convert." when the sample count is out of range.
    virtual void resample(const std::vector<double>& positions, const std::vector<double>& values, double increment,
                          bool linear);
    virtual void set(double firstPosition, double positionIncrement, std::vector<double> samples);
    // Removes the samples; the grid stays.
    virtual void clear();
    virtual bool isEmpty() const;
    virtual void negate();
    // Adds or subtracts the line's value at each grid position.
    virtual void add(const LinearFunction& line);
    virtual void subtract(const LinearFunction& line);
    virtual void multiply(double factor);
    // Plain division: a zero divisor gives infinities or NaN.
    virtual void divide(double divisor);
    // The count is checked against the bytes left in the stream. Not transactional.
    virtual void readBinary(base::BinaryReader& reader);
    // The text form; "Input file has invalid format." for a wrong keyword, a last
    // position that is not first + (n - 1) * increment exactly, or a position that
    // is not its grid position. The table grows line by line. Not transactional.
    virtual void read(base::TextReader& reader);
    virtual void writeBinary(base::BinaryWriter& writer) const;
    virtual void write(base::TextWriter& writer) const;

    // Extends the grid over the other's (extendGrid), then adds or subtracts the
    // other's interpolated value at each grid position.
    InterpolationTable& operator+=(const InterpolationTable& other);
    InterpolationTable& operator-=(const InterpolationTable& other);
    // Same first and last positions and sample count, and the same values at the grid
    // midpoints, within 2^-52 of the largest magnitude; two empty tables are equal.
    bool isEqual(const InterpolationTable& other) const;

    double getFirstPosition() const { return firstPosition; }
    double getPositionIncrement() const { return positionIncrement; }
    // Only meaningful with samples.
    double getLastPosition() const;
    const std::vector<double>& getSamples() const { return samples; }

    // Makes this grid cover the other's with the smaller increment, this table's
    // values interpolated onto it. Keeps zero samples.
    void extendGrid(const InterpolationTable& other);
    void removeZeroSamples();

protected:
    double firstPosition = 0.0;
    double positionIncrement = 1.0;
    std::vector<double> samples;
};

} // namespace kvr::math
