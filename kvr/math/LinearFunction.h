#pragma once
// The straight line y = slope * x + intercept, the linear part of correction tables.

#include "kvr/base/data/ArraySupport.h"

namespace kvr::base {
class Array;
class BinaryReader;
class BinaryWriter;
class TextReader;
class TextWriter;
} // namespace kvr::base

namespace kvr::math {

// Stored only inside an owner: as the array elements "Slope" and "Intercept", as two
// binary doubles, or as the text line "Line" TAB "Slope" TAB s TAB "Intercept" TAB i.
class LinearFunction : public base::ArraySupport {
public:
    LinearFunction() = default;
    LinearFunction(double slope, double intercept) : slope(slope), intercept(intercept) {}
    LinearFunction(const LinearFunction&) = default;
    LinearFunction& operator=(const LinearFunction&) = default;

    double getValue(double x) const { return slope * x + intercept; }
    // Exact comparison with 0.0; -0.0 counts as zero.
    bool isZero() const { return slope == 0.0 && intercept == 0.0; }
    // Plain division: a zero divisor gives infinities or NaN.
    LinearFunction& operator/=(double divisor);

    using base::ArraySupport::toArray;
    // Adds "Slope" and "Intercept" silently; fails as the array does when they exist.
    void addToArray(base::Array& array) const override;
    // Fails as the array does when a key is missing. `notify` is not used: a line
    // sends no change notices.
    void fromArray(const base::Array& array, bool notify = false) override;

    void readBinary(base::BinaryReader& reader);
    void writeBinary(base::BinaryWriter& writer) const;
    // Reads one keyword line. A wrong keyword raises "Input file has invalid format.",
    // a reader at the end of its text "End of file reached.";
    // not transactional: a failure after the slope leaves the new slope stored.
    void read(base::TextReader& reader);
    void write(base::TextWriter& writer) const;

    double slope = 0.0;
    double intercept = 0.0;
};

} // namespace kvr::math
