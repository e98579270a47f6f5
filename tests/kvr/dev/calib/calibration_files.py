#!/usr/bin/env python3
"""Calibration-table files made and checked by Python's struct, independent of our coder.

  calibration_files.py write FOLDER   the files of versions 4.0, 4.1 and 4.2 and the
                                      squareness reference, from the canonical table
  calibration_files.py check FILE     parses a 4.2 file written by our coder from the
                                      canonical table and compares every field

The canonical table is defined here and, with the same formulas, in the C++ test.
"""
import math
import struct
import sys

import numpy as np

TIME = 1700000000
ANGLES = (1.0e-4, -2.0e-4, 3.0e-4)
USE_Y = 1


def table_values(axis, slot):
    """One table record: slot 0..5 is rotation X, translation X, rotation Y, ... ."""
    index = axis * 6 + slot
    count = index % 4
    lines = [0.1 * (axis + 1) + 0.01 * slot + k / 3.0 for k in range(4)]  # si, ss, hi, hs
    first = -10.0 * index / 7.0
    increment = 0.5 + index / 9.0
    samples = [(0.001 * (i + 1) * (slot + 1) + axis / 30.0, -0.0001 * (i + index) / 3.0) for i in range(count)]
    offsets = (index / 11.0, -index / 13.0) if slot % 2 == 0 else None
    return count, lines, first, increment, samples, offsets


def negative(axis):
    return 1 if axis == 1 else 0


def pack_table(axis, slot):
    count, lines, first, increment, samples, offsets = table_values(axis, slot)
    data = struct.pack('<i6f', count, *lines, first, increment)
    for s, h in samples:
        data += struct.pack('<2f', s, h)
    if offsets is not None:
        data += struct.pack('<2f', *offsets)
    return data


def pack_axes():
    data = b''
    for axis in range(3):
        data += struct.pack('<B', negative(axis))
        for slot in range(6):
            data += pack_table(axis, slot)
    return data


def pack_file(version, strength=(1.0, 1.0, 1.0), compensation=(0.0, 0.0, 0.0)):
    data = struct.pack('<f', version)
    if version >= 4.15:
        data += struct.pack('<i', TIME)
    if version < 4.05:
        data += struct.pack('<2f', 12.5, -3.25)
    data += struct.pack('<3fB', *ANGLES, USE_Y)
    if version < 4.05:
        data += struct.pack('<3f3f', *strength, *compensation)
    return data + pack_axes()


def squareness(a, b, c):
    """The matrix whose columns are unit axes with X.Y = sin a, X.Z = sin b, Y.Z = sin c."""
    gram = np.array([[1.0, math.sin(a), math.sin(b)],
                     [math.sin(a), 1.0, math.sin(c)],
                     [math.sin(b), math.sin(c), 1.0]])
    matrix = np.linalg.cholesky(gram).T
    return matrix, np.linalg.inv(matrix)


SQUARENESS_ANGLES = [
    (0.0, 0.0, 0.0),
    (1.0e-4, -2.0e-4, 3.0e-4),
    (0.01, 0.02, -0.03),
    (-0.3, 0.2, 0.1),
    (0.5, -0.4, 0.6),
]


def write(folder):
    files = {
        'v40_strength.bin': pack_file(4.0, strength=(2.0, 1.0, 1.0)),
        'v40_compensation.bin': pack_file(4.0, compensation=(0.0, 0.5, 0.0)),
        'v41.bin': pack_file(4.1),
        'v42.bin': pack_file(4.2),
    }
    import os
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    with open(os.path.join(folder, 'squareness.txt'), 'w') as f:
        for angles in SQUARENESS_ANGLES:
            matrix, inverse = squareness(*angles)
            values = list(angles) + [matrix[i, j] for i in range(3) for j in range(i, 3)] \
                + [inverse[i, j] for i in range(3) for j in range(i, 3)]
            f.write(' '.join(repr(float(v)) for v in values) + '\n')


def check(path):
    with open(path, 'rb') as f:
        data = f.read()
    expected = pack_file(4.2)
    if len(data) != len(expected):
        print(f'{path}: {len(data)} bytes, expected {len(expected)}')
        return 1
    offset = 0

    def take(fmt):
        nonlocal offset
        values = struct.unpack_from(fmt, data, offset)
        offset += struct.calcsize(fmt)
        return values

    def same(what, got, want):
        if np.float32(got) != np.float32(want):
            raise ValueError(f'{what}: {got!r}, expected {np.float32(want)!r}')

    try:
        (version,) = take('<f')
        same('version', version, 4.2)
        (time,) = take('<i')
        if time != TIME:
            raise ValueError(f'time {time}')
        for name, got, want in zip(('XY', 'XZ', 'YZ'), take('<3f'), ANGLES):
            same('angle ' + name, got, want)
        if take('<B')[0] != USE_Y:
            raise ValueError('use-Y flag')
        for axis in range(3):
            if take('<B')[0] != negative(axis):
                raise ValueError(f'negative flag of axis {axis}')
            for slot in range(6):
                count, lines, first, increment, samples, offsets = table_values(axis, slot)
                where = f'axis {axis} table {slot}'
                (got_count,) = take('<i')
                if got_count != count:
                    raise ValueError(f'{where}: count {got_count}')
                for k, (got, want) in enumerate(zip(take('<6f'), lines + [first, increment])):
                    same(f'{where} field {k}', got, want)
                for i, (s, h) in enumerate(samples):
                    got_s, got_h = take('<2f')
                    same(f'{where} static {i}', got_s, s)
                    same(f'{where} hysteresis {i}', got_h, h)
                if offsets is not None:
                    for got, want in zip(take('<2f'), offsets):
                        same(f'{where} offset', got, want)
    except (ValueError, struct.error) as error:
        print(f'{path}: {error}')
        return 1
    return 0


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'write':
        write(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == 'check':
        sys.exit(check(sys.argv[2]))
    print(__doc__)
    sys.exit(2)
