#pragma once
// Functions of one variable given by samples on a regular grid: sample i belongs to
// the position first + increment * i. Long sums are compensated (Kahan) sums.

#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/math/LinearFunction.h"

#include <span>
#include <vector>

namespace kvr::base {
class Array;
class BinaryReader;
class BinaryWriter;
} // namespace kvr::base

namespace kvr::math {

// --- grid evaluation, fitting and resampling -----------------------------------------

// Piecewise-linear value at x, the end segments extended beyond the grid; 0.0 without
// samples, the sample itself with one.
double interpolateSamples(std::span<const double> samples, double first, double increment, double x);

// The least-squares line through the grid points; slope 0 for fewer than two samples.
LinearFunction fitLinearFunction(std::span<const double> samples, double first, double increment);

// Fills every element of `output` with the value at first + increment * j of the
// function through the points: piecewise linear, or the natural cubic spline. The
// points need equal lengths, at least two of them and finite, strictly ascending
// positions; the grid a finite first position and a positive, finite increment.
// Anything else raises before `output` changes.
void resampleSamples(const std::vector<double>& positions, const std::vector<double>& values, double first,
                     double increment, std::vector<double>& output, bool linear);

// --- sums and bounds -------------------------------------------------------------------

double compensatedSum(std::span<const double> values, double sum = 0.0, double compensation = 0.0);
inline double sumSamples(std::span<const double> samples) { return compensatedSum(samples); }
// The largest absolute value, 0.0 for none; NaN elements are passed over.
double maxAbsSample(std::span<const double> samples);
// Every sample within [value - tolerance, value + tolerance]; a NaN sample is not.
bool allSamplesNear(std::span<const double> samples, double value, double tolerance);

// --- element-wise arithmetic in place on the first vector ------------------------------

void negateSamples(std::vector<double>& samples);
void scaleSamples(std::vector<double>& samples, double factor);
// Plain division: a zero divisor gives infinities or NaN.
void divideSamples(std::vector<double>& samples, double divisor);
// a[i] = b[i] + a[i], respectively a[i] - b[i]. Raises before any change when b is
// shorter than a.
void addSamples(std::vector<double>& a, std::span<const double> b);
void subtractSamples(std::vector<double>& a, std::span<const double> b);

// --- transfer --------------------------------------------------------------------------

// An array with one element "Values": the samples as unnamed doubles.
base::SmartPointer<base::Array> samplesToArray(std::span<const double> samples);
void samplesFromArray(const base::Array& array, std::vector<double>& samples);
// A 32-bit count, then the doubles.
void writeSamples(std::span<const double> samples, base::BinaryWriter& writer);
// Grows the vector as the doubles arrive, so a count larger than the stream holds
// fails with the reader's own end-of-stream error instead of reserving memory for
// it. Not transactional: the samples read so far stay.
void readSamples(base::BinaryReader& reader, std::vector<double>& samples);

} // namespace kvr::math
