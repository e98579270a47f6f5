#!/usr/bin/env python3
"""Writes the reference tables of the maths tests, computed by numpy, scipy and
math.fsum: an implementation independent of ours.

Usage: reference_tables.py <output folder>

Every file holds named cases:
    case <name>
    <key> <number> <number> ...
    end
Numbers are written by repr(), which reads back to the same double.
"""

import math
import os
import sys

import numpy as np
from scipy.interpolate import CubicSpline

SEED = 20261217


def line(key, values):
    return key + " " + " ".join(repr(float(v)) for v in values) + "\n"


def write_cases(folder, name, cases):
    with open(os.path.join(folder, name), "w", encoding="ascii") as out:
        for case_name, entries in cases:
            out.write("case " + case_name + "\n")
            for key, values in entries:
                out.write(line(key, values))
            out.write("end\n")


def grid(first, increment, count):
    # The grid positions as the library defines them: first + increment * i.
    return [first + increment * i for i in range(count)]


def spline_cases(rng):
    """Natural cubic splines: values at scattered points inside and beyond the end
    knots (both sides extrapolate the end cubics), and on a regular grid."""
    knots = {}
    x = np.sort(rng.uniform(0.0, 10.0, 25))
    knots["random"] = (x, rng.uniform(-1.0, 1.0, x.size))
    x = np.concatenate([np.linspace(0.0, 1e-3, 8), [0.5, 0.7], np.linspace(1.0, 1.001, 8)])
    knots["clustered"] = (x, np.sin(3.0 * x) + rng.normal(0.0, 1e-4, x.size))
    x = np.logspace(-3.0, 3.0, 30)
    knots["widely scaled"] = (x, np.log10(x) + rng.uniform(-0.1, 0.1, x.size))
    x = 1000.0 + np.cumsum(rng.uniform(0.5, 1.5, 30))
    knots["machine axis"] = (x, 1e-3 * np.sin(x / 3.0) + rng.normal(0.0, 1e-6, x.size))
    x = np.linspace(-50.0, 50.0, 21)
    knots["large values"] = (x, 1e6 * rng.uniform(-1.0, 1.0, x.size))
    knots["three knots"] = (np.array([0.0, 1.0, 3.0]), np.array([1.0, -1.0, 2.0]))

    cases = []
    for name, (x, y) in knots.items():
        assert np.all(np.diff(x) > 0.0)
        spline = CubicSpline(x, y, bc_type="natural", extrapolate=True)
        span = x[-1] - x[0]
        at = np.concatenate([x, rng.uniform(x[0], x[-1], 100),
                             rng.uniform(x[0] - 0.2 * span, x[0], 10),
                             rng.uniform(x[-1], x[-1] + 0.2 * span, 10)])
        increment = span / 97.0
        first = increment * math.floor(x[0] / increment)
        count = 120
        positions = grid(first, increment, count)
        cases.append((name, [
            ("x", x), ("y", y),
            ("at", at), ("value", spline(at)),
            ("grid", [first, increment, count]), ("gridValue", spline(positions)),
        ]))
    return cases


def linear_cases(rng):
    """Piecewise-linear values inside the grid (numpy.interp clamps outside it)."""
    cases = []
    for name, first, increment, count in [("unit grid", 0.0, 1.0, 11), ("fine grid", -3.0, 0.01, 700),
                                          ("machine axis", 1000.0, 2.5, 200)]:
        samples = rng.uniform(-1e-2, 1e-2, count)
        positions = grid(first, increment, count)
        at = np.concatenate([positions, rng.uniform(positions[0], positions[-1], 200)])
        # Scattered points resampled onto a grid that stays inside them.
        x = np.sort(rng.uniform(first, positions[-1], 40))
        y = rng.uniform(-1.0, 1.0, x.size)
        step = (x[-1] - x[0]) / 63.0
        inner = grid(x[0], step, 60)
        cases.append((name, [
            ("grid", [first, increment, count]), ("samples", samples),
            ("at", at), ("value", np.interp(at, positions, samples)),
            ("x", x), ("y", y),
            ("resampleGrid", [x[0], step, 60]), ("resampled", np.interp(inner, x, y)),
        ]))
    return cases


def fit_cases(rng):
    """Least-squares lines through grid samples by numpy.polyfit."""
    cases = []
    for name, first, increment, count, slope, intercept, noise in [
            ("noisy line", 0.0, 0.1, 50, 2.5, -1.0, 0.1),
            ("machine axis", -500.0, 5.0, 201, 1e-5, 3e-3, 1e-4),
            ("many samples", 10.0, 0.001, 20000, -0.25, 4.0, 1.0),
            ("two samples", 1.0, 3.0, 2, 0.5, 0.5, 0.0)]:
        positions = np.array(grid(first, increment, count))
        samples = slope * positions + intercept + rng.normal(0.0, noise, count) if noise else \
            slope * positions + intercept
        fitted_slope, fitted_intercept = np.polyfit(positions, samples, 1)
        cases.append((name, [("grid", [first, increment, count]), ("samples", samples),
                             ("line", [fitted_slope, fitted_intercept])]))
    return cases


def sum_cases(rng):
    """Exactly rounded sums by math.fsum."""
    series = {
        "cancelling giants": [1e16, 1.0, -1e16],
        "one and many tiny": [1.0] + [1e-16] * 100000,
        "tenths": [0.1] * 200000,
        "mixed magnitudes": list(rng.standard_normal(20000) * 10.0 ** rng.uniform(-8, 8, 20000)),
        "alternating": [(-1.0) ** i * (1.0 + i * 1e-10) for i in range(20000)],
    }
    return [(name, [("values", values), ("sum", [math.fsum(values)]),
                    ("absoluteSum", [math.fsum(abs(v) for v in values)])])
            for name, values in series.items()]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(SEED)
    write_cases(folder, "spline.txt", spline_cases(rng))
    write_cases(folder, "linear.txt", linear_cases(rng))
    write_cases(folder, "fit.txt", fit_cases(rng))
    write_cases(folder, "sums.txt", sum_cases(rng))


if __name__ == "__main__":
    main()
