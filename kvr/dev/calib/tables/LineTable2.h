#pragma once
// One part of a correction table: samples on a regular grid plus a straight base line.
// Every operation that sets or combines samples moves the least-squares line of the
// samples into the base line, so that the samples keep only what a line does not
// describe.

#include "kvr/math/InterpolationTable.h"
#include "kvr/math/LinearFunction.h"

namespace kvr::dev::calib {

class LineTable2 : public math::InterpolationTable {
public:
    LineTable2() = default;
    LineTable2(const LineTable2&) = default;
    LineTable2& operator=(const LineTable2&) = default;
    ~LineTable2() override = default;

    const math::LinearFunction& getLine() const { return line_; }
    void setLine(const math::LinearFunction& line) { line_ = line; }
    bool hasSamples() const { return !samples.empty(); }

    // The interpolation table's members, then "BaseLine": an array with "Slope" and
    // "Intercept".
    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify = false) override;

    // The interpolated samples plus the base line at `x`.
    double getValue(double x) const override;
    // The samples from the measured points, the base line zero, then the line extraction.
    void resample(const std::vector<double>& positions, const std::vector<double>& values, double increment,
                  bool linear) override;
    void set(double firstPosition, double positionIncrement, std::vector<double> samples) override;
    // No samples and a zero base line.
    void clear() override;
    // No samples and the base line 0, 0.
    bool isZero() const;
    void negate() override;
    void multiply(double factor) override;
    // Plain division: a zero divisor gives infinities or NaN.
    void divide(double divisor) override;
    // The line's coefficients added to or subtracted from the base line; the samples stay.
    LineTable2& operator+=(const math::LinearFunction& line);
    LineTable2& operator-=(const math::LinearFunction& line);
    // The other's samples added or subtracted on a common grid, its base line added to or
    // subtracted from this one, then the line extraction.
    void add(const LineTable2& other);
    void subtract(const LineTable2& other);
    // The same function: equal samples (the interpolation table's test) and base lines
    // equal within 2^-52 of their magnitude.
    bool isSameFunction(const LineTable2& other) const;

    // The interpolation table's binary form, then the base line's.
    void readBinary(base::BinaryReader& reader) override;
    void writeBinary(base::BinaryWriter& writer) const override;
    // The base line's text line, then the interpolation table's text block.
    void read(base::TextReader& reader) override;
    void write(base::TextWriter& writer) const override;

    // Moves the least-squares line of the samples into the base line; one sample is a
    // constant that moves into the intercept.
    void extractLine();

private:
    using math::InterpolationTable::add;
    using math::InterpolationTable::subtract;

    math::LinearFunction line_;
};

} // namespace kvr::dev::calib
