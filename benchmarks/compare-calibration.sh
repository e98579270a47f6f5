#!/bin/bash
# Reads the calibration-table file (18 tables of 100,000 samples) in its binary and its
# text form with ours and with numpy.fromfile / numpy.loadtxt on the same files, in
# turns whose order changes from round to round, and checks that every reader got the
# same values; then times ours correcting 10^6 positions. Ours runs as a process of its
# own per read, so its peak memory is the read's; it is given for a file of half the
# samples too, to show that it grows with the samples.
# Usage: benchmarks/compare-calibration.sh [build directory] [rounds]
# (default build/release, 5 rounds; build it with:
#  cmake --preset release && cmake --build --preset release --target kvr_calibration_benchmark).
set -euo pipefail

build=${1:-build/release}
rounds=${2:-5}
benchmark=$build/benchmarks/kvr_calibration_benchmark
[ -x "$benchmark" ] || { echo "missing $benchmark: build the release preset first" >&2; exit 1; }
# Debian's numpy belongs to the system interpreter.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# Files go to $KVR_BENCH_DIR, a new temporary folder unless given.
if [ -z "${KVR_BENCH_DIR:-}" ]; then
    KVR_BENCH_DIR=$(mktemp -d)
    trap 'rm -rf "$KVR_BENCH_DIR"' EXIT
fi
export KVR_BENCH_DIR
export WINEPREFIX=$KVR_BENCH_DIR/prefix
mkdir -p "$WINEPREFIX/drive_c" "$KVR_BENCH_DIR/full" "$KVR_BENCH_DIR/half"

"$python" - "$benchmark" "$KVR_BENCH_DIR" "$rounds" <<'PY'
import os, subprocess, sys, time, tracemalloc
import numpy as np

benchmark, folder, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])

def write(sub, samples):
    out = subprocess.run([benchmark, "--write", os.path.join(folder, sub), str(samples)],
                         check=True, capture_output=True, text=True).stdout
    return int(out.split()[0])

def ours(form, path):
    out = subprocess.run([benchmark, "--read", form, path], check=True, capture_output=True, text=True).stdout
    seconds, checksum, peak, start = out.split()
    return float(seconds), int(checksum), int(peak) / 1024.0, int(start) / 1024.0

def numpy_binary(path):
    """The file's records with numpy.fromfile: header, then per table its count, six
    reals, the sample pairs and, for a rotation, two offsets."""
    with open(path, "rb") as f:
        np.fromfile(f, "<f4", 1)            # version
        np.fromfile(f, "<i4", 1)            # time
        np.fromfile(f, "<f4", 3)            # squareness angles
        np.fromfile(f, "u1", 1)             # use-Y flag
        tables = []
        for axis in range(3):
            np.fromfile(f, "u1", 1)         # negative
            for slot in range(6):
                count = int(np.fromfile(f, "<i4", 1)[0])
                np.fromfile(f, "<f4", 6)
                tables.append(np.fromfile(f, "<f4", 2 * count).reshape(count, 2))
                if slot % 2 == 0:
                    np.fromfile(f, "<f4", 2)
    return tables

def numpy_text(path):
    """Every row of the text form with numpy.loadtxt; the keyword lines are skipped as
    comments. The rotations' rows are thousandths, as the file means them."""
    return np.loadtxt(path, comments=("Main", "Version", "Time", "Table"))

def checksum_binary(tables):
    return sum(int(t.view(np.uint32).sum(dtype=np.uint64)) for t in tables)

def checksum_text(rows):
    return int(rows[:, 1:3].astype(np.float32).view(np.uint32).sum(dtype=np.uint64))

def timed(read, path):
    tracemalloc.start()
    start = time.perf_counter()
    result = read(path)
    seconds = time.perf_counter() - start
    peak = tracemalloc.get_traced_memory()[1] / 2**20
    tracemalloc.stop()
    return seconds, result, peak

def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2

expected = write("full", 100000)
expected_half = write("half", 50000)
files = {"binary": os.path.join(folder, "full", "data.bin"), "text": os.path.join(folder, "full", "data.txt")}
readers = {"binary": (numpy_binary, checksum_binary, "numpy.fromfile"),
           "text": (numpy_text, checksum_text, "numpy.loadtxt")}
# Both readers once, outside the timing, so that the files are in the page cache.
for form, path in files.items():
    ours(form, path)
    readers[form][0](path)

times = {(form, who): [] for form in files for who in ("ours", "numpy")}
peaks = {}
for r in range(rounds):
    for form, path in files.items():
        order = ("ours", "numpy") if r % 2 == 0 else ("numpy", "ours")
        for who in order:
            if who == "ours":
                seconds, checksum, peak, start = ours(form, path)
                peaks[(form, who)] = (peak, start)
            else:
                read, check, _ = readers[form]
                seconds, result, peak = timed(read, path)
                checksum = check(result)
                peaks[(form, who)] = (peak, 0.0)
                del result
            if checksum != expected:
                sys.exit(f"{who} read other values from the {form} file")
            times[(form, who)].append(seconds)

print(f"18 tables x 100,000 samples; binary {os.path.getsize(files['binary']) / 2**20:.1f} MB, "
      f"text {os.path.getsize(files['text']) / 2**20:.1f} MB; {rounds} rounds, order alternating; values verified")
print(f"{'form':8} {'ours median [ms]':>17} {'reference':>16} {'[ms]':>8} {'ratio':>6} {'target':>7}")
for form, target in (("binary", 2.0), ("text", 1.0)):
    a = median(times[(form, "ours")])
    b = median(times[(form, "numpy")])
    print(f"{form:8} {a * 1000:17.1f} {readers[form][2]:>16} {b * 1000:8.1f} {a / b:6.2f} {'<= ' + str(target):>7}")
    print(f"{'':8} ours min/max {min(times[(form, 'ours')]) * 1000:.1f}/{max(times[(form, 'ours')]) * 1000:.1f} ms, "
          f"numpy min/max {min(times[(form, 'numpy')]) * 1000:.1f}/{max(times[(form, 'numpy')]) * 1000:.1f} ms")

sample_mb = 18 * 100000 * 2 * 8 / 2**20
print(f"memory: the samples as doubles take {sample_mb:.1f} MB (as float32 {sample_mb / 2:.1f} MB)")
for form in files:
    peak, start = peaks[(form, "ours")]
    _, checksum, half_peak, half_start = ours(form, os.path.join(folder, "half", "data.bin" if form == "binary" else "data.txt"))
    if checksum != expected_half:
        sys.exit(f"ours read other values from the half {form} file")
    print(f"  ours {form:6}: peak {peak:.1f} MB, {peak - start:.1f} MB above the process before the read; "
          f"half the samples: {half_peak - half_start:.1f} MB above; "
          f"numpy allocations peak {peaks[(form, 'numpy')][0]:.1f} MB")

out = subprocess.run([benchmark, "--correct", files["binary"]], check=True, capture_output=True, text=True).stdout
seconds, positions = out.split()
print(f"getCorrection: {positions} positions in {float(seconds) * 1000:.1f} ms "
      f"({float(seconds) * 1e9 / int(positions):.0f} ns a position)")
PY
