#!/usr/bin/env python3
"""The step-gauge measurement file through Python's csv module, one run per process.

  step_gauge_csv.py SOURCE TARGET

Reads SOURCE (ASCII, TAB-separated, CR LF) with csv's TAB dialect: the fourteen header
lines, the column names and the rows, each row's fields through int() and float(); then
writes the same lines to TARGET with csv's writer. Prints

  read_seconds write_seconds checksum start_kB read_peak_kB write_peak_kB

where the checksum is the sum of the end planes and of the bit patterns of the doubles
(modulo 2^64, as the benchmark program sums them), and the kB are this process's VmHWM
before the read, right after it and right after the write.
"""
import array
import csv
import sys
import time

HEADER_LINES = 14


def peak_kilobytes():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def checksum(rows):
    total = 0
    doubles = array.array("d")
    for row in rows:
        total += row[0]
        doubles.extend(row[1:])
    return (total + sum(array.array("Q", doubles.tobytes()))) % 2**64


def main(source, target):
    start_kb = peak_kilobytes()
    start = time.perf_counter()
    with open(source, encoding="ascii", newline="") as f:
        reader = csv.reader(f, dialect="excel-tab")
        header = [next(reader) for _ in range(HEADER_LINES)]
        columns = next(reader)
        rows = [[int(row[0])] + [float(field) for field in row[1:]] for row in reader if row]
    read = time.perf_counter() - start
    read_kb = peak_kilobytes()

    start = time.perf_counter()
    with open(target, "w", encoding="ascii", newline="") as f:
        writer = csv.writer(f, dialect="excel-tab")
        writer.writerows(header)
        writer.writerow(columns)
        writer.writerows(rows)
    write = time.perf_counter() - start
    write_kb = peak_kilobytes()

    print("%.6f %.6f %d %d %d %d" % (read, write, checksum(rows), start_kb, read_kb, write_kb))


if __name__ == "__main__":
    main(*sys.argv[1:])
