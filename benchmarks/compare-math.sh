#!/bin/bash
# Compares the resampling benchmarks with numpy.interp and scipy's natural CubicSpline
# on the same data in one run. Usage: benchmarks/compare-math.sh [build directory]
# (default build/release; build it with: cmake --preset release && cmake --build --preset release).
set -euo pipefail

build=${1:-build/release}
benchmark=$build/benchmarks/kvr_math_benchmarks
[ -x "$benchmark" ] || { echo "missing $benchmark: build the release preset first" >&2; exit 1; }
# Debian's numpy and scipy belong to the system interpreter.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

json=$("$benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null)

"$python" - "$json" <<'PY'
import json, resource, sys, time
import numpy as np
from scipy.interpolate import CubicSpline

def points(count):
    t = np.arange(count, dtype=float)
    x = t + 0.5 * np.sin(t)
    return x, np.sin(0.01 * x)

def median_seconds(run):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return sorted(times)[2]

grid_count = 1000000
results = {}
x, y = points(1000000)
grid = x[0] + (x[-1] - x[0]) / (grid_count - 1) * np.arange(grid_count)
results["BM_LinearResample"] = median_seconds(lambda: np.interp(grid, x, y))
x, y = points(100000)
grid = x[0] + (x[-1] - x[0]) / (grid_count - 1) * np.arange(grid_count)
results["BM_SplineResample"] = median_seconds(lambda: CubicSpline(x, y, bc_type="natural")(grid))
python_peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0

ours = {}
peaks = {}
for b in json.loads(sys.argv[1])["benchmarks"]:
    if b.get("aggregate_name") == "median":
        ours[b["run_name"]] = b["real_time"] / 1000.0  # milliseconds
        peaks[b["run_name"]] = b.get("peak_rss_MB", 0.0)

labels = {"BM_LinearResample": ("linear, 10^6 points -> 10^6 grid", "numpy.interp"),
          "BM_SplineResample": ("natural spline, 10^5 knots -> 10^6 grid", "scipy CubicSpline")}
print(f"{'case':42} {'ours [ms]':>10} {'reference [ms]':>15} {'ratio':>6}")
for name, (label, reference) in labels.items():
    theirs = results[name]
    print(f"{label:42} {ours[name] * 1000:10.1f} {theirs * 1000:15.1f} {ours[name] / theirs:6.2f}  ({reference})")
print(f"peak resident memory: ours {max(peaks.values()):.0f} MB (whole benchmark process), python {python_peak:.0f} MB")
PY
