// Resampling scattered points onto a regular grid: piecewise linear through 10^6
// points onto 10^6 grid positions, and the natural cubic spline through 10^5 knots
// onto 10^6 grid positions. compare-math.sh runs numpy.interp and scipy's CubicSpline
// on the same data beside them.

#include "kvr/math/Polynomial.h"
#include "kvr/math/SampledFunctions.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <vector>

namespace {

// Strictly ascending positions, unevenly spaced (each step between 0.5 and 1.5), and
// a smooth function of them; compare-math.sh builds the same data.
void makePoints(std::size_t count, std::vector<double>& x, std::vector<double>& y)
{
    x.resize(count);
    y.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        x[i] = t + 0.5 * std::sin(t);
        y[i] = std::sin(0.01 * x[i]);
    }
}

void reportPeakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void resample(benchmark::State& state, std::size_t pointCount, bool linear)
{
    constexpr std::size_t gridCount = 1000000;
    std::vector<double> x, y;
    makePoints(pointCount, x, y);
    const double first = x.front();
    const double increment = (x.back() - x.front()) / static_cast<double>(gridCount - 1);
    std::vector<double> output(gridCount);
    for (auto _ : state) {
        kvr::math::resampleSamples(x, y, first, increment, output, linear);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * gridCount));
    reportPeakMemory(state);
}

void BM_LinearResample(benchmark::State& state) { resample(state, 1000000, true); }
BENCHMARK(BM_LinearResample)->Unit(benchmark::kMillisecond);

void BM_SplineResample(benchmark::State& state) { resample(state, 100000, false); }
BENCHMARK(BM_SplineResample)->Unit(benchmark::kMillisecond);

// The construction alone, without the grid.
void BM_SplineConstruction(benchmark::State& state)
{
    std::vector<double> x, y;
    makePoints(100000, x, y);
    for (auto _ : state) {
        kvr::math::PiecewisePolynomial spline;
        kvr::math::createNaturalCubicSpline(x, y, spline);
        benchmark::DoNotOptimize(spline.getNodes().data());
    }
}
BENCHMARK(BM_SplineConstruction)->Unit(benchmark::kMillisecond);

} // namespace
