#!/bin/bash
# Reads a CMM settings document of about 20 MB saved at data version 0.81 (touch elements
# with their movement settings, and distribution patterns) through the XML reader and the
# conversions of the transition table, beside the same content at the current data
# version, and runs xmllint --noout on both, in turns whose order changes from round to
# round. Each reader runs in a process of its own and its peak memory is that process's
# own (VmHWM; xmllint's read when it exits). Every read is checked: the converted tree and
# the tree read from the current document give the same digest, and xmllint accepts both.
# Also: both documents read as they are (no conversion, no objects made), so that the
# conversion's own share shows.
# Targets: the conversion adds at most half the current-version read time; peak memory at
# most twice the current-version read's.
# Usage: benchmarks/compare-cmm-document.sh [build directory] [rounds] [touch elements]
# (default build/release, 3 rounds, 7,700 touch elements and as many patterns, which make the
# 0.81 document about 20 MB; build it with:
#  cmake --preset release && cmake --build --preset release --target kvr_cmm_document_benchmark).
set -euo pipefail

build=${1:-build/release}
rounds=${2:-3}
count=${3:-7700}
benchmark=$build/benchmarks/kvr_cmm_document_benchmark
[ -x "$benchmark" ] || { echo "missing $benchmark: build the release preset first" >&2; exit 1; }
command -v xmllint > /dev/null || { echo "xmllint is missing (package libxml2-utils)" >&2; exit 1; }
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

"$python" - "$benchmark" "$KVR_BENCH_DIR" "$rounds" "$count" <<'PY'
import os, subprocess, sys

benchmark, folder, rounds, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
old = os.path.join(folder, "v0.81.xml")
current = os.path.join(folder, "current.xml")

def run(*arguments):
    return subprocess.run([benchmark, *arguments], check=True, capture_output=True, text=True).stdout.split()

digest, old_bytes, current_bytes = (int(x) for x in run("--write", folder, count))

def ours(mode, path):
    seconds, got, peak, start = run(mode, path)
    return float(seconds), int(got), int(peak) / 1024.0, int(start) / 1024.0

def xmllint(path):
    seconds, peak = run("--measure", "xmllint", "--noout", path)
    return float(seconds), float(int(peak)) / 1024.0

readers = {
    "ours 0.81, converted": lambda: ours("--read", old),
    "ours current": lambda: ours("--read", current),
    "ours 0.81, as read": lambda: ours("--parse", old),
    "ours current, as read": lambda: ours("--parse", current),
    "xmllint 0.81": lambda: xmllint(old),
    "xmllint current": lambda: xmllint(current),
}
names = list(readers)
# The files were just written; the programs go into the page cache with a read of the
# smaller document as it is and an xmllint run, outside the timing.
readers["ours 0.81, as read"]()
readers["xmllint 0.81"]()

times = {name: [] for name in names}
peaks = {name: 0.0 for name in names}
added = {name: 0.0 for name in names}
parsed = {}
for r in range(rounds):
    for k in range(len(names)):
        name = names[(r + k) % len(names)]
        result = readers[name]()
        if name.startswith("ours"):
            seconds, got, peak, start = result
            if name.endswith("as read"):
                if parsed.setdefault(name, got) != got:
                    sys.exit(f"{name} gave another tree than before")
            elif got != digest:
                sys.exit(f"{name} gave another tree than the converted document")
            added[name] = max(added[name], peak - start)
        else:
            seconds, peak = result
        times[name].append(seconds)
        peaks[name] = max(peaks[name], peak)

def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2

print(f"{count} touch elements and {count} patterns: 0.81 document {old_bytes / 2**20:.1f} MB, "
      f"current document {current_bytes / 2**20:.1f} MB (UTF-16); {rounds} rounds, order turning; "
      f"both trees verified equal, xmllint accepts both")
print(f"{'':22} {'median [ms]':>12} {'min/max [ms]':>20} {'peak [MB]':>10} {'read adds [MB]':>15}")
for name in names:
    t = times[name]
    extra = f"{added[name]:15.1f}" if name.startswith("ours") else f"{'':15}"
    print(f"{name:22} {median(t) * 1000:12.1f} {min(t) * 1000:9.1f}/{max(t) * 1000:<10.1f} {peaks[name]:10.1f} {extra}")
converted = median(times["ours 0.81, converted"])
plain = median(times["ours current"])
as_read = median(times["ours 0.81, as read"])
print(f"conversion adds over the current-version read: {(converted - plain) * 1000:.1f} ms = "
      f"{(converted - plain) / plain:.2f} x the current read (target <= 0.50)")
making = plain - median(times["ours current, as read"])
print(f"0.81 read with conversion over the same bytes read as they are: {(converted - as_read) * 1000:.1f} ms = "
      f"{(converted - as_read) / plain:.2f} x the current read; less the making of the objects (current read "
      f"over current as read, {making * 1000:.1f} ms): {(converted - as_read - making) / plain:.2f} x")
print(f"peak memory, converted over current: {peaks['ours 0.81, converted'] / peaks['ours current']:.2f} "
      f"(process peaks; target <= 2), read alone: "
      f"{added['ours 0.81, converted'] / added['ours current']:.2f}")
PY
