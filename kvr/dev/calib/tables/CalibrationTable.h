#pragma once
// The calibration table of the older calibration model: a time stamp, the squareness
// of the coordinate planes, and for each machine axis three rotation and three
// translation tables, with the correction they give for a machine position. Its file
// is the binary calibration-table file (every real a 32-bit float; read for versions up
// to 4.2, written as 4.2) or, read only, the older keyword text form.

#include "kvr/AnsiTime.h"
#include "kvr/dev/calib/tables/BaseTable.h"
#include "kvr/math/Matrix.h"
#include "kvr/math/Vector3DBase.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kvr::base {
class TextReader;
} // namespace kvr::base

namespace kvr::dev::calib {

// Names one of the 18 tables: a rotation about, or a translation along, `component`
// in the record of machine axis `axis` (0 X, 1 Y, 2 Z).
struct CalibrationTableId {
    enum Kind : std::uint8_t { rotation = 0, translation = 1 };
    Kind kind = rotation;
    std::uint8_t component = 0;
    std::uint8_t axis = 0;
    bool operator==(const CalibrationTableId&) const = default;
};

// The upper-triangular squareness matrix of the angles of the planes XY, XZ and YZ
// (radians), whose columns are the machine axes in a right-angled frame, and its
// inverse, each as the entries (0,0), (0,1), (0,2), (1,1), (1,2) and (2,2). Entries are
// infinite or not a number where the angles allow no such matrix.
struct SquarenessEntries {
    std::array<double, 6> matrix;
    std::array<double, 6> inverse;
};
SquarenessEntries computeSquareness(double xy, double xz, double yz);
// Sets the six entries into a 3 x 3 upper triangle.
void fillUpperTriangle(math::UpperTriangle& target, const std::array<double, 6>& entries);

// The angles of the planes XY, XZ and YZ (radians) with the upper-triangular squareness
// matrix, whose columns are the machine axes in a right-angled frame, and its inverse.
class CalibrationTableSquareness {
public:
    CalibrationTableSquareness();
    CalibrationTableSquareness(const CalibrationTableSquareness&) = default;
    CalibrationTableSquareness& operator=(const CalibrationTableSquareness&) = default;

    double getAngle(std::uint32_t plane) const { return angles_.at(plane); }
    // Recomputes both matrices; angles that give a matrix with an infinite or undefined
    // entry raise "Unexpected value in calibration file." and change nothing.
    void setAngle(std::uint32_t plane, double angle);
    void setAngles(double xy, double xz, double yz);

    const math::UpperTriangle& getMatrix() const { return matrix_; }
    const math::UpperTriangle& getInverse() const { return inverse_; }
    void apply(math::Vector3DBase& position) const;
    void applyInverse(math::Vector3DBase& position) const;

private:
    std::array<double, 3> angles_{};
    math::UpperTriangle matrix_{3};
    math::UpperTriangle inverse_{3};
};

class CalibrationTableAxis {
public:
    bool negative = false;
    std::array<RotationTable, 3> rotations;
    std::array<TranslationTable, 3> translations;
};

class CalibrationTable {
public:
    static constexpr double fileVersion = 4.2;

    // Time now, angles 0, only the Y axis record negative, use-Y flag clear, tables empty.
    CalibrationTable();

    // --- the binary file: the reader and writer must be over the calibration coders -----
    // Replaces every field the file holds, in file order; what was read before an error
    // stays. A count that does not fit the bytes left, a version above 4.2 or not a
    // number: "Corrupt calibration file."; a linear compensation of an old file or angles
    // without a finite squareness matrix: "Unexpected value in calibration file.".
    void read(base::BinaryReader& reader);
    // Angles that the file's floats turn into a squareness without a finite matrix:
    // "Unexpected value in calibration file.", and nothing is written.
    void writeBinary(base::BinaryWriter& writer) const;
    // --- the keyword text form (read only) ------------------------------------------------
    void read(base::TextReader& reader);
    // Sets all 18 rotation offsets from the legacy machine parameters of a text file.
    void mapLegacyParameters(const std::map<std::int32_t, double>& parameters, double tableType);

    // The correction vector of a machine position.
    math::Vector3DBase getCorrection(const math::Vector3DBase& position, const math::Vector3DBase& hysteresis,
                                     const math::Vector3DBase& leverArmOffset) const;

    // For change: both set the time to now.
    BaseTable& getTable(const CalibrationTableId& id);
    RotationTable::Offsets& getRotationOffsets(const CalibrationTableId& id);
    const BaseTable& getTable(const CalibrationTableId& id) const;

    // Copies the vectors, reverses them when the last position is smaller than the first,
    // then setData on the table.
    void setTableData(const CalibrationTableId& id, std::vector<double> positions, std::vector<double> staticValues,
                      std::vector<double> hysteresisValues);
    // Multiplies the hysteresis part of every table of axis record k by factors[k].
    void scaleHysteresis(const math::Vector3DBase& factors);

    const AnsiTime& getTime() const { return time_; }
    void setTime(const AnsiTime& time) { time_ = time; }
    CalibrationTableSquareness& getSquareness() { return squareness_; }
    const CalibrationTableSquareness& getSquareness() const { return squareness_; }
    CalibrationTableAxis& getAxis(std::uint32_t axis) { return axes_.at(axis); }
    const CalibrationTableAxis& getAxis(std::uint32_t axis) const { return axes_.at(axis); }
    bool getUseY() const { return useY_; }
    void setUseY(bool useY) { useY_ = useY; }

private:
    AnsiTime time_;
    CalibrationTableSquareness squareness_;
    std::array<CalibrationTableAxis, 3> axes_;
    bool useY_ = false;
};

} // namespace kvr::dev::calib
