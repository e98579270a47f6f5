#!/usr/bin/env python3
"""Step-gauge measurement files read and written by Python's csv module, independent of ours.

  measurement_file.py doubles IN OUT   reads the measurement file IN (UTF-16 with its
                                       byte-order mark, TAB-separated, CR LF), checks the
                                       header keywords and the column names and writes
                                       every row's fields, each through float(), to OUT
                                       as little-endian doubles
  measurement_file.py write OUT        writes the canonical file as another tool would:
                                       ASCII, csv's own CR LF line ends, shortest floats

The canonical rows are defined here and, with the same formulas, in the C++ test.
"""
import csv
import struct
import sys

HEADER = ["SerialNumber", "StepGaugeSerialNumber", "StepGaugeCertificateNumber", "MeasurementType",
          "Temperature", "Location", "Operator", "MeasurementTime", "StaticCalibrationTableTime",
          "DynamicCalibrationTableTime", "AlignmentXDirInKcs", "NrOfMeasurements", "Roundtrip", "NumberOfTrips"]
COLUMNS = ["EndPlane", "PosInScs.X", "PosInScs.Y", "PosInScs.Z", "NominalLength", "Deviation"]
ROWS = 25


def canonical_row(i):
    return [i + 1, i / 3.0, -0.1 * i, 1e-7 * i, 20.0 * (i + 1), (i - 12) / 7000.0]


def doubles(source, target):
    with open(source, encoding="utf-16", newline="") as f:
        lines = list(csv.reader(f, dialect="excel-tab"))
    for keyword, line in zip(HEADER, lines):
        if line[0] != keyword:
            sys.exit("header line %r is not %s" % (line, keyword))
    if lines[len(HEADER)] != COLUMNS:
        sys.exit("column names %r" % lines[len(HEADER)])
    with open(target, "wb") as out:
        for line in lines[len(HEADER) + 1:]:
            if len(line) != len(COLUMNS):
                sys.exit("row %r" % line)
            out.write(struct.pack("<%dd" % len(line), *(float(field) for field in line)))


def write(target):
    header = [["SerialNumber", "-"], ["StepGaugeSerialNumber", "512304 KB017"],
              ["StepGaugeCertificateNumber", "KLM 20091147"],
              ["MeasurementType", "Touch", "Normal", "XYZ2", "3"], ["Temperature", repr(293.15)],
              ["Location", "Hall 3"], ["Operator", "Ann"],
              ["MeasurementTime", "1700000000", "2023-11-14T22:13:20"],
              ["StaticCalibrationTableTime", "1600000000"], ["DynamicCalibrationTableTime", "1650000000"],
              ["AlignmentXDirInKcs", "0", "0", "2"], ["NrOfMeasurements", str(ROWS)],
              ["Roundtrip", "1"], ["NumberOfTrips", "2"]]
    with open(target, "w", encoding="ascii", newline="") as f:
        writer = csv.writer(f, dialect="excel-tab")
        writer.writerows(header)
        writer.writerow(COLUMNS)
        for i in range(ROWS):
            writer.writerow(canonical_row(i))


if __name__ == "__main__":
    if sys.argv[1] == "doubles":
        doubles(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        sys.exit("unknown command " + sys.argv[1])
