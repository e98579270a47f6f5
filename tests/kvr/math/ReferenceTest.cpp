// The numbers of the maths library against an independent implementation: the tables
// that reference_tables.py writes with numpy, scipy and math.fsum when this test
// program is built (into the folder KVR_MATH_REFERENCE_DIR).

#include "kvr/math/MathUtilities.h"
#include "kvr/math/Polynomial.h"
#include "kvr/math/SampledFunctions.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kvr::math;
using Values = std::vector<double>;

struct ReferenceCase {
    std::string name;
    std::map<std::string, Values> entries;

    const Values& operator[](const std::string& key) const
    {
        const auto found = entries.find(key);
        if (found == entries.end())
            throw std::runtime_error("case " + name + " has no " + key);
        return found->second;
    }
};

std::vector<ReferenceCase> loadReference(const std::string& file)
{
    const char* folder = KVR_MATH_REFERENCE_DIR;
    std::ifstream in(std::string(folder) + "/" + file);
    if (!in) {
        ADD_FAILURE() << "no reference table " << folder << "/" << file;
        return {};
    }
    std::vector<ReferenceCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("case ", 0) == 0) {
            cases.push_back({line.substr(5), {}});
            continue;
        }
        if (line == "end" || line.empty())
            continue;
        std::istringstream tokens(line);
        std::string key;
        std::string number;
        tokens >> key;
        Values& values = cases.back().entries[key];
        while (tokens >> number) {
            double value = 0;
            const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
            if (result.ec != std::errc() || result.ptr != number.data() + number.size())
                throw std::runtime_error("not a number in " + file + ": " + number);
            values.push_back(value);
        }
    }
    return cases;
}

double largestMagnitude(const Values& values) { return maxAbsSample(values); }

// The worst error of `computed` against `expected`, each relative to the larger of
// `scale` and the expected value (far outside the knots the end cubics grow large).
double worstRelativeError(const Values& computed, const Values& expected, double scale)
{
    double worst = 0;
    for (std::size_t i = 0; i < computed.size(); ++i)
        worst = std::max(worst, std::fabs(computed[i] - expected[i]) / std::max(scale, std::fabs(expected[i])));
    return worst;
}

// The steepest segment of a piecewise-linear function.
double steepestSlope(const Values& x, const Values& y)
{
    double steepest = 0;
    for (std::size_t i = 1; i < y.size(); ++i)
        steepest = std::max(steepest, std::fabs((y[i] - y[i - 1]) / (x[i] - x[i - 1])));
    return steepest;
}

// The spline pieces are polynomials in global x: where the knots lie close together
// compared with their distance from 0, the coefficients are much larger than the
// values and cancel when evaluated, so each case allows the digits its knots cost.
// The scipy values are evaluated piece by piece in local coordinates.
TEST(Reference, NaturalCubicSplinesMatchScipy)
{
    const std::map<std::string, double> tolerance = {
        // Some random knots lie 10^-3 apart.
        {"random", 3e-10},
        // Knots 1.4e-4 apart near 1.
        {"clustered", 3e-7},
        {"widely scaled", 1e-14},
        // Knots one unit apart near 1000.
        {"machine axis", 2e-7},
        {"large values", 5e-12},
        {"three knots", 1e-14},
    };
    const auto cases = loadReference("spline.txt");
    EXPECT_EQ(cases.size(), tolerance.size());
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double scale = largestMagnitude(c["y"]);
        const double allowed = tolerance.at(c.name);

        PiecewisePolynomial spline;
        createNaturalCubicSpline(c["x"], c["y"], spline);
        Values computed;
        for (const double x : c["at"])
            computed.push_back(spline.getValue(x));
        const double scattered = worstRelativeError(computed, c["value"], scale);
        EXPECT_LE(scattered, allowed) << "at scattered positions";

        const Values& grid = c["grid"];
        Values resampled(static_cast<std::size_t>(grid[2]));
        resampleSamples(c["x"], c["y"], grid[0], grid[1], resampled, false);
        const double onGrid = worstRelativeError(resampled, c["gridValue"], scale);
        EXPECT_LE(onGrid, allowed) << "on the grid";
    }
}

// A few roundings of the largest value, plus what a few roundings of the position x
// (and of the grid's first position) change on the steepest segment.
double linearTolerance(double largest, double x, double first, double slope)
{
    return 8 * epsilon * (largest + (std::fabs(x) + std::fabs(first)) * slope);
}

TEST(Reference, LinearInterpolationMatchesNumpy)
{
    const auto cases = loadReference("linear.txt");
    EXPECT_EQ(cases.size(), 3u);
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Values& grid = c["grid"];
        const Values& samples = c["samples"];
        Values positions;
        for (std::size_t i = 0; i < samples.size(); ++i)
            positions.push_back(grid[0] + grid[1] * static_cast<double>(i));
        const double slope = steepestSlope(positions, samples);
        const Values& at = c["at"];
        const Values& expected = c["value"];
        for (std::size_t i = 0; i < at.size(); ++i) {
            const double allowed = linearTolerance(largestMagnitude(samples), at[i], grid[0], slope);
            ASSERT_NEAR(interpolateSamples(samples, grid[0], grid[1], at[i]), expected[i], allowed) << "at " << at[i];
        }

        const Values& inner = c["resampleGrid"];
        Values resampled(static_cast<std::size_t>(inner[2]));
        resampleSamples(c["x"], c["y"], inner[0], inner[1], resampled, true);
        const double pointSlope = steepestSlope(c["x"], c["y"]);
        for (std::size_t j = 0; j < resampled.size(); ++j) {
            const double e = inner[0] + inner[1] * static_cast<double>(j);
            const double allowed = linearTolerance(largestMagnitude(c["y"]), e, inner[0], pointSlope);
            ASSERT_NEAR(resampled[j], c["resampled"][j], allowed) << "grid point " << j;
        }
    }
}

TEST(Reference, LeastSquaresLinesMatchNumpyPolyfit)
{
    const auto cases = loadReference("fit.txt");
    EXPECT_EQ(cases.size(), 4u);
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Values& grid = c["grid"];
        const LinearFunction line = fitLinearFunction(c["samples"], grid[0], grid[1]);
        const double slope = c["line"][0];
        const double intercept = c["line"][1];
        // Compared as values of the line at both ends of the grid, relative to the
        // largest sample: the closed-form sums lose the digits that the grid's
        // distance from 0 costs, which the value at the grid shows directly.
        const double last = grid[0] + grid[1] * (grid[2] - 1);
        const double scale = largestMagnitude(c["samples"]);
        for (const double x : {grid[0], last})
            EXPECT_NEAR(line.getValue(x), slope * x + intercept, 1e-12 * scale) << "at " << x;
        EXPECT_NEAR(line.slope, slope, 1e-9 * std::fabs(slope));
    }
}

TEST(Reference, CompensatedSumsMatchFsumWithinKahansBound)
{
    const auto cases = loadReference("sums.txt");
    EXPECT_EQ(cases.size(), 5u);
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Values& values = c["values"];
        const double absolute = c["absoluteSum"][0];
        const double n = static_cast<double>(values.size());
        // |error| <= (2u + n u^2) * sum |x_i|, u = 2^-53.
        const double u = epsilon / 2;
        const double bound = (2 * u + n * u * u) * absolute;
        EXPECT_LE(std::fabs(sumSamples(values) - c["sum"][0]), bound);
    }
}

} // namespace
