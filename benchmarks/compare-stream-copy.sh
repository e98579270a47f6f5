#!/bin/bash
# Compares the stream-copy benchmarks with cat copying a file of the same size on the
# same machine. Usage: benchmarks/compare-stream-copy.sh [build directory]
# (default build/release; build it with: cmake --preset release && cmake --build --preset release).
set -euo pipefail

build=${1:-build/release}
benchmark=$build/benchmarks/kvr_stream_benchmarks
[ -x "$benchmark" ] || { echo "missing $benchmark: build the release preset first" >&2; exit 1; }

# Files go to $KVR_BENCH_DIR, a new temporary folder unless given.
if [ -z "${KVR_BENCH_DIR:-}" ]; then
    KVR_BENCH_DIR=$(mktemp -d)
    trap 'rm -rf "$KVR_BENCH_DIR"' EXIT
else
    trap 'rm -f "$KVR_BENCH_DIR/cat-source.bin" "$KVR_BENCH_DIR/cat-target.bin"' EXIT
fi
export KVR_BENCH_DIR
source=$KVR_BENCH_DIR/cat-source.bin
target=$KVR_BENCH_DIR/cat-target.bin
size=$((256 * 1024 * 1024))
head -c $size /dev/urandom > "$source"

# Median of five timed runs of a command, in seconds.
median_seconds() {
    local times=()
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        "$@"
        end=$(date +%s%N)
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | awk '{ printf "%.4f", $1 / 1e9 }'
}
to_null() { cat "$source" > /dev/null; }
to_file() { cat "$source" > "$target"; }
dd_to_file() { dd if="$source" of="$target" bs=128K status=none; }

cat "$source" > /dev/null # into the page cache
cat_null=$(median_seconds to_null)
cat_file=$(median_seconds to_file)
dd_file=$(median_seconds dd_to_file)

json=$("$benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null)
median_of() {
    python3 -c 'import json,sys
data = json.load(sys.stdin)
for b in data["benchmarks"]:
    if b["run_name"].startswith(sys.argv[1]) and b.get("aggregate_name") == "median":
        print("%.4f" % (b["real_time"] / 1000.0))' "$1" <<< "$json"
}
stream_null=$(median_of BM_BufferedFileStreamToNull/4096)
stream_file=$(median_of BM_BufferedFileStreamToFile/4096)
stream_null_large=$(median_of BM_BufferedFileStreamToNull/65536)
stream_file_large=$(median_of BM_BufferedFileStreamToFile/65536)
memory_step=$(median_of BM_MemoryStreamCopy/4096)
memory_sized=$(median_of BM_MemoryStreamCopy/268435456)
memory_warm=$(median_of BM_MemoryStreamCopyIntoGrownStream)

rate() { awk -v s="$1" 'BEGIN { printf "%7.0f MB/s", 256 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }
printf '%-52s %8ss %s\n' "cat file > /dev/null" "$cat_null" "$(rate "$cat_null")"
printf '%-52s %8ss %s  (%s of cat)\n' "buffered file stream -> discarding stream, 4 KiB" "$stream_null" "$(rate "$stream_null")" "$(ratio "$stream_null" "$cat_null")"
printf '%-52s %8ss %s  (%s of cat)\n' "  the same in 64 KiB chunks" "$stream_null_large" "$(rate "$stream_null_large")" "$(ratio "$stream_null_large" "$cat_null")"
printf '%-52s %8ss %s\n' "cat file > file (in-kernel copy_file_range)" "$cat_file" "$(rate "$cat_file")"
printf '%-52s %8ss %s\n' "dd bs=128K file -> file" "$dd_file" "$(rate "$dd_file")"
printf '%-52s %8ss %s  (%s of cat, %s of dd)\n' "buffered file stream -> buffered file stream, 4 KiB" "$stream_file" "$(rate "$stream_file")" "$(ratio "$stream_file" "$cat_file")" "$(ratio "$stream_file" "$dd_file")"
printf '%-52s %8ss %s  (%s of cat, %s of dd)\n' "  the same in 64 KiB chunks" "$stream_file_large" "$(rate "$stream_file_large")" "$(ratio "$stream_file_large" "$cat_file")" "$(ratio "$stream_file_large" "$dd_file")"
printf '%-52s %8ss %s\n' "memory stream -> new memory stream, step 4096" "$memory_step" "$(rate "$memory_step")"
printf '%-52s %8ss %s\n' "memory stream -> new memory stream, step 256 MB" "$memory_sized" "$(rate "$memory_sized")"
printf '%-52s %8ss %s\n' "memory stream -> grown memory stream" "$memory_warm" "$(rate "$memory_warm")"
