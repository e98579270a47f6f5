/*
 * Works on sequences of doubles taken as values on a regular grid: evaluates and fits them,
 * resamples scattered points onto such a grid, sums and compares them, does arithmetic in place
 * and moves them to and from arrays and binary streams. The functions keep no state between calls;
 * whatever they need comes in as arguments. Resampling first validates points and grid, then walks
 * the grid once from start to end, which lets the search for the matching interval move only
 * forward. The array and stream functions come in pairs, and each reader relies on the layout its
 * writer produces.
 */
#include "kvr/math/SampledFunctions.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/math/Kahan_p.h"
#include "kvr/math/PointChecks_p.h"
#include "kvr/math/Polynomial.h"

#include <algorithm>
#include <cmath>

namespace kvr::math {

namespace {

constexpr char16_t valuesKey[] = u"Values";

// The segment of the grid that serves x: floor((x - first) / increment), held in
// [0, n - 2]. The bounds are applied before the conversion, so that positions far
// outside the grid (and NaN) never reach an out-of-range integer conversion.
std::size_t segmentOf(double d, double increment, std::size_t n)
{
    const double q = std::floor(d / increment);
    // Written as a negation because every comparison with NaN is false: a NaN quotient lands here
    // together with the negative ones and gives segment 0.
    if (!(q >= 0.0))
        return 0;
    // The last grid point belongs to the segment on its left, so that k + 1 stays a valid index.
    // With n = 5, increment 0.5 and d = 2.0, q is 4 and the result is 3.
    if (q >= static_cast<double>(n - 1))
        return n - 2;
    return static_cast<std::size_t>(q);
}

void checkPoints(const std::vector<double>& positions, const std::vector<double>& values, double first,
                 double increment)
{
    detail::checkEqualLengths(positions.size(), values.size(), cat::FNC_resampleSamples);
    detail::checkAtLeastTwo(positions.size(), cat::FNC_resampleSamples);
    detail::checkStrictlyAscending(positions, cat::FNC_resampleSamples);
    detail::checkGrid(first, increment, cat::FNC_resampleSamples, cat::CLS_SampledFunction);
}

} // namespace

double interpolateSamples(std::span<const double> samples, double first, double increment, double x)
{
    const std::size_t n = samples.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return samples[0];
    const double d = x - first;
    const std::size_t k = segmentOf(d, increment, n);
    // The offset from sample k is not clamped, which is what extends the end segments. For samples
    // 1, 3, 7 with first 0 and increment 2, x = 5 gives k = 1 and 3 + (5 - 2) * (7 - 3) / 2 = 9.
    return samples[k] + (d - increment * static_cast<double>(k)) * (samples[k + 1] - samples[k]) / increment;
}

LinearFunction fitLinearFunction(std::span<const double> samples, double first, double increment)
{
    const std::size_t count = samples.size();
    if (count == 0)
        return {};
    if (count == 1)
        return {0.0, samples[0]};
    const double a = first;
    const double b = increment;
    const double n = static_cast<double>(count);
    const double sy = sumSamples(samples);
    // The sums of the positions and of their squares have closed forms on a regular grid, so no
    // loop is needed. For a = 1, b = 2 and n = 3 the positions are 1, 3, 5, which gives sx = 9 and
    // sxx = 35.
    const double sx = n * ((n - 1.0) * b * 0.5 + a);
    const double sxx = n * ((n - 1.0) * b * (a + b * (2.0 * n - 1.0) / 6.0) + a * a);
    detail::KahanSum weighted;
    // Sums i * samples[i]; the term for i = 0 is zero and is left out.
    for (std::size_t i = 1; i < count; ++i)
        weighted.add(static_cast<double>(i) * samples[i]);
    // The sum of position times sample, split by position = a + b * i into the index-weighted sum
    // and the plain sum.
    const double sxy = b * weighted.sum + a * sy;
    // Slope and intercept from the normal equations, first as numerators and then divided by their
    // common determinant. Samples 2, 6, 10 at positions 1, 3, 5 give sy = 18, sxy = 70, numerators
    // 48 and 0 and determinant 24: slope 2, intercept 0.
    LinearFunction line(n * sxy - sy * sx, sy * sxx - sxy * sx);
    line /= n * sxx - sx * sx;
    return line;
}

void resampleSamples(const std::vector<double>& positions, const std::vector<double>& values, double first,
                     double increment, std::vector<double>& output, bool linear)
{
    // Runs before the test for an empty output, so bad points raise even when there is nothing to
    // fill. The loops below depend on it: two points make k - 1 and k valid, and ascending
    // positions keep the divisor from being zero.
    checkPoints(positions, values, first, increment);
    if (output.empty())
        return;
    // The grid position is accumulated rather than multiplied out; the compensation keeps rounding
    // errors from piling up over a long output.
    detail::KahanSum grid{first, 0.0};
    if (linear) {
        const std::size_t last = positions.size() - 1;
        std::size_t k = 1;
        for (double& sample : output) {
            const double e = grid.sum;
            // k carries over from sample to sample, since the grid only ascends. It starts at 1
            // and stops at last, so positions before the first or after the last point use the end
            // segments.
            while (positions[k] < e && k < last)
                ++k;
            // Measured from the right end of the segment. For positions 0, 2, 6 with values 0, 4,
            // 0, e = 3 selects k = 2 and gives 0 + (0 - 4) * (3 - 6) / (6 - 2) = 3.
            sample = values[k] + (values[k] - values[k - 1]) * (e - positions[k]) / (positions[k] - positions[k - 1]);
            grid.add(increment);
        }
        return;
    }
    PiecewisePolynomial spline;
    createNaturalCubicSpline(positions, values, spline);
    // The grid moves forward: each interval is found from the previous one.
    const std::vector<Polynomial>& pieces = spline.getPolynomials();
    std::uint32_t interval = 0;
    for (double& sample : output) {
        interval = spline.findInterval(grid.sum, interval);
        sample = pieces[interval].getValue(grid.sum);
        grid.add(increment);
    }
}

double compensatedSum(std::span<const double> values, double sum, double compensation)
{
    // A caller can continue an earlier sum by passing in its sum and compensation. Only the sum is
    // returned; the final compensation is dropped.
    detail::KahanSum total{sum, compensation};
    for (const double value : values)
        total.add(value);
    return total.sum;
}

double maxAbsSample(std::span<const double> samples)
{
    double largest = 0.0;
    for (const double sample : samples) {
        if (std::fabs(sample) > largest)
            largest = std::fabs(sample);
    }
    return largest;
}

bool allSamplesNear(std::span<const double> samples, double value, double tolerance)
{
    // True for no samples at all. An infinite sample fails even against an equal infinite value,
    // because their difference is NaN.
    return std::all_of(samples.begin(), samples.end(), [&](double sample) {
        const double difference = sample - value;
        return -tolerance <= difference && difference <= tolerance;
    });
}

void negateSamples(std::vector<double>& samples)
{
    for (double& sample : samples)
        sample = -sample;
}

void scaleSamples(std::vector<double>& samples, double factor)
{
    for (double& sample : samples)
        sample = factor * sample;
}

void divideSamples(std::vector<double>& samples, double divisor)
{
    for (double& sample : samples)
        sample = sample / divisor;
}

void addSamples(std::vector<double>& a, std::span<const double> b)
{
    // The length check is called only when b is too short, so a longer b is accepted and its
    // surplus elements are ignored.
    if (b.size() < a.size())
        detail::checkEqualLengths(a.size(), b.size(), cat::FNC_addSamples);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] + a[i];
}

void subtractSamples(std::vector<double>& a, std::span<const double> b)
{
    if (b.size() < a.size())
        detail::checkEqualLengths(a.size(), b.size(), cat::FNC_subtractSamples);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = a[i] - b[i];
}

base::SmartPointer<base::Array> samplesToArray(std::span<const double> samples)
{
    base::SmartPointer<base::Array> values = base::makeSmartPointer<base::Array>();
    // The doubles have no names of their own, so the list must accept repeated identifiers before
    // the first one is added.
    values->allowDuplicateIds();
    values->reserve(static_cast<std::uint32_t>(samples.size()));
    for (const double sample : samples)
        values->addDouble(sample, Iid::silent());
    base::SmartPointer<base::Array> array = base::makeSmartPointer<base::Array>();
    array->addArray(valuesKey, values, Iid::silent());
    return array;
}

void samplesFromArray(const base::Array& array, std::vector<double>& samples)
{
    const base::SmartPointer<base::Array> values = array.getArray(valuesKey);
    const std::uint32_t count = values->getSize();
    samples.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        samples[i] = values->getDouble(i);
}

void writeSamples(std::span<const double> samples, base::BinaryWriter& writer)
{
    base::BinaryEncoder& encoder = writer.getEncoder();
    base::StreamBase& stream = *writer.getStream();
    encoder.write(static_cast<std::uint32_t>(samples.size()), stream);
    for (const double sample : samples)
        encoder.write(sample, stream);
}

void readSamples(base::BinaryReader& reader, std::vector<double>& samples)
{
    std::uint32_t count = 0;
    reader.read(count);
    const base::StreamPointer stream = reader.getStream();
    const std::uint32_t size = stream->getSize();
    const std::uint32_t position = stream->getPosition();
    // The comparison keeps the unsigned subtraction from wrapping around when the position is at
    // or past the end.
    const std::uint32_t available = size > position ? (size - position) / sizeof(double) : 0;
    // Cleared only after the count has been read, so a failure up to that point leaves the old
    // samples in place.
    samples.clear();
    // The smaller number limits only the reservation; the loop still runs to count. With 80 bytes
    // left and a count of 1000, room for 10 is reserved and the eleventh read fails.
    samples.reserve(std::min(count, available));
    for (std::uint32_t i = 0; i < count; ++i) {
        double sample = 0.0;
        reader.read(sample);
        samples.push_back(sample);
    }
}

} // namespace kvr::math
