#!/bin/bash
# Writes and reads a step-gauge measurement file of 200,000 rows with ours and reads the
# same file with Python's csv module (TAB dialect, int() and float()), writing it back
# with csv's writer, in turns whose order changes from round to round. Every read is
# checked: ours against the rows made from their index, Python's by the checksum of the
# numbers it read, and the file Python wrote is read back by ours. Each side runs in a
# process of its own, so its peak memory (VmHWM) is its own; ours is given for a quarter
# of the rows too, to show that it grows linearly with them.
# Usage: benchmarks/compare-step-gauge.sh [build directory] [rounds] [rows]
# (default build/release, 5 rounds, 200000 rows; build it with:
#  cmake --preset release && cmake --build --preset release --target kvr_step_gauge_file_benchmark).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
rounds=${2:-5}
rows=${3:-200000}
benchmark=$build/benchmarks/kvr_step_gauge_file_benchmark
[ -x "$benchmark" ] || { echo "missing $benchmark: build the release preset first" >&2; exit 1; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# Files go to $KVR_BENCH_DIR, a new temporary folder unless given.
if [ -z "${KVR_BENCH_DIR:-}" ]; then
    KVR_BENCH_DIR=$(mktemp -d)
    trap 'rm -rf "$KVR_BENCH_DIR"' EXIT
fi
export KVR_BENCH_DIR
export WINEPREFIX=$KVR_BENCH_DIR/prefix
mkdir -p "$WINEPREFIX/drive_c"

"$python" - "$benchmark" "$here/step_gauge_csv.py" "$KVR_BENCH_DIR" "$rounds" "$rows" <<'PY'
import os, subprocess, sys

benchmark, worker, folder, rounds, rows = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
ours_file = os.path.join(folder, "ours.txt")
python_file = os.path.join(folder, "python.txt")

def ours(mode, path, count=rows):
    out = subprocess.run([benchmark, mode, path, str(count)], check=True, capture_output=True, text=True).stdout
    seconds, checksum, peak, start = out.split()
    return float(seconds), int(checksum), int(peak) / 1024.0, int(start) / 1024.0

def python_csv():
    out = subprocess.run([sys.executable, worker, ours_file, python_file],
                         check=True, capture_output=True, text=True).stdout
    read, write, checksum, start, read_peak, write_peak = out.split()
    return float(read), float(write), int(checksum), int(start) / 1024.0, int(read_peak) / 1024.0, int(write_peak) / 1024.0

def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2

_, expected, _, _ = ours("--write", ours_file)
# Both once, outside the timing, so that the programs and the file are in the page cache.
ours("--read", ours_file)
python_csv()

times = {key: [] for key in ("ours read", "ours write", "csv read", "csv write")}
memory = {}
for r in range(rounds):
    for who in (("ours", "csv") if r % 2 == 0 else ("csv", "ours")):
        if who == "ours":
            seconds, checksum, peak, start = ours("--write", ours_file)
            if checksum != expected:
                sys.exit("ours wrote other rows")
            times["ours write"].append(seconds)
            memory["ours write"] = max(memory.get("ours write", (0, 0)), (peak - start, peak))
            seconds, checksum, peak, start = ours("--read", ours_file)
            if checksum != expected:
                sys.exit("ours read other values")
            times["ours read"].append(seconds)
            memory["ours read"] = max(memory.get("ours read", (0, 0)), (peak - start, peak))
        else:
            read, write, checksum, start, read_peak, write_peak = python_csv()
            if checksum != expected:
                sys.exit("Python's csv read other values")
            times["csv read"].append(read)
            times["csv write"].append(write)
            memory["csv read"] = max(memory.get("csv read", (0, 0)), (read_peak - start, read_peak))
            memory["csv write"] = max(memory.get("csv write", (0, 0)), (write_peak - read_peak, write_peak))
            # What Python's csv wrote reads back through ours as the same rows.
            _, checksum, _, _ = ours("--read", python_file)
            if checksum != expected:
                sys.exit("ours read other values from the file Python's csv wrote")

quarter = rows // 4
quarter_file = os.path.join(folder, "quarter.txt")
ours("--write", quarter_file, quarter)
_, _, quarter_peak, quarter_start = ours("--read", quarter_file, quarter)

print(f"{rows:,} rows; file {os.path.getsize(ours_file) / 2**20:.1f} MB as ours writes it, "
      f"{os.path.getsize(python_file) / 2**20:.1f} MB as csv writes it; {rounds} rounds, order alternating; "
      f"every read verified")
print(f"{'':6} {'ours median [ms]':>17} {'csv median [ms]':>16} {'ratio':>6}  ours min/max [ms]  csv min/max [ms]")
for op in ("read", "write"):
    a, b = times["ours " + op], times["csv " + op]
    print(f"{op:6} {median(a) * 1000:17.1f} {median(b) * 1000:16.1f} {median(a) / median(b):6.2f}  "
          f"{min(a) * 1000:8.1f}/{max(a) * 1000:<8.1f} {min(b) * 1000:8.1f}/{max(b) * 1000:.1f}")
print("memory (VmHWM of each process; added = above the process before the timed part):")
for key in ("ours read", "csv read", "ours write", "csv write"):
    added, peak = memory[key]
    print(f"  {key:10}: added {added:6.1f} MB ({added * 2**20 / rows:.0f} bytes a row), process peak {peak:.1f} MB")
print(f"  ours read of {quarter:,} rows: added {quarter_peak - quarter_start:.1f} MB "
      f"({(quarter_peak - quarter_start) * 2**20 / quarter:.0f} bytes a row)")
PY
