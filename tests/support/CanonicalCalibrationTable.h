/*
 * Computes a fixed set of calibration values from the axis and slot numbers and writes them into a
 * table. One function yields the numbers for a slot, another finds the matching rotation or
 * translation table, and the filling function joins the two for all 18 slots before it sets the
 * values of the whole table. The numbers must agree with those of the Python script, so a formula
 * can only change in both places.
 */
#pragma once
// The canonical calibration table of calibration_files.py, built with the same formulas.

#include "kvr/dev/calib/tables/CalibrationTable.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kvr::dev::calib::test {

inline constexpr std::int64_t canonicalTime = 1700000000;
inline constexpr double canonicalAngles[3] = {1.0e-4, -2.0e-4, 3.0e-4};

struct TableValues {
    std::size_t count = 0;
    double lines[4] = {}; // static intercept, static slope, hysteresis intercept, hysteresis slope
    double first = 0.0;
    double increment = 0.0;
    std::vector<double> staticSamples;
    std::vector<double> hysteresisSamples;
    RotationTable::Offsets offsets;
};

// Slot 0..5: rotation X, translation X, rotation Y, translation Y, rotation Z, translation Z.
inline TableValues canonicalValues(int axis, int slot)
{
    TableValues v;
    // Numbers the slots 0 to 17 through all axes. Axis 1, slot 2 gives 8, hence 8 % 4 = 0 samples;
    // the counts run from 0 to 3, so tables without samples occur too.
    const int index = axis * 6 + slot;
    v.count = static_cast<std::size_t>(index % 4);
    for (int k = 0; k < 4; ++k)
        v.lines[k] = 0.1 * (axis + 1) + 0.01 * slot + k / 3.0;
    v.first = -10.0 * index / 7.0;
    v.increment = 0.5 + index / 9.0;
    for (std::size_t i = 0; i < v.count; ++i) {
        v.staticSamples.push_back(0.001 * static_cast<double>(i + 1) * (slot + 1) + axis / 30.0);
        v.hysteresisSamples.push_back(-0.0001 * static_cast<double>(static_cast<int>(i) + index) / 3.0);
    }
    // Even slots are rotations, the only tables with offsets; the others keep the default.
    if (slot % 2 == 0)
        v.offsets = {index / 11.0, -index / 13.0};
    return v;
}

inline BaseTable& canonicalSlot(CalibrationTable& table, int axis, int slot)
{
    CalibrationTableAxis& record = table.getAxis(static_cast<std::uint32_t>(axis));
    // Whole-number division pairs the slots: 4 and 5 both give component 2, which is Z.
    const std::size_t component = static_cast<std::size_t>(slot / 2);
    if (slot % 2 == 0)
        return record.rotations[component];
    return record.translations[component];
}

inline void fillCanonical(CalibrationTable& table)
{
    for (int axis = 0; axis < 3; ++axis) {
        for (int slot = 0; slot < 6; ++slot) {
            const TableValues v = canonicalValues(axis, slot);
            BaseTable& target = canonicalSlot(table, axis, slot);
            // The slope goes before the intercept here, the reverse of their order in lines.
            target.setLines(v.lines[1], v.lines[0], v.lines[3], v.lines[2]);
            target.setSamples(v.first, v.increment, v.staticSamples, v.hysteresisSamples);
            // The cast holds because canonicalSlot returns a rotation table for every even slot.
            if (slot % 2 == 0)
                static_cast<RotationTable&>(target).getOffsets() = v.offsets;
        }
        // Only the middle axis is negative, so a mix-up of axes shows.
        table.getAxis(static_cast<std::uint32_t>(axis)).negative = axis == 1;
    }
    table.getSquareness().setAngles(canonicalAngles[0], canonicalAngles[1], canonicalAngles[2]);
    table.setUseY(true);
    table.setTime(AnsiTime(canonicalTime));
}

// Rounds to single precision and widens again, for comparing with a value that went through a
// float: 0.1 becomes about 0.1000000015.
inline double asFloat(double value) { return static_cast<double>(static_cast<float>(value)); }

// The folder of the files calibration_files.py writes when the test program is built.
inline std::string filesFolder() { return KVR_CALIB_FILES_DIR; }

} // namespace kvr::dev::calib::test
