/*
 * Computes the position correction of a machine from eighteen tables and moves those tables, with
 * the squareness angles, to and from a binary file. The correction looks up six tables per axis
 * record at that axis's own position and sums the three resulting vectors; the squareness matrices
 * are kept apart and applied through their own calls. Reading brings older layouts to the current
 * one, folding their hysteresis strength into the tables, so writing needs just one layout.
 * Reading and writing must keep the same field order, because the fields carry no tags. Access for
 * change refreshes the time stamp, while scaling the hysteresis leaves it alone.
 */
#include "kvr/dev/calib/tables/CalibrationTable.h"

#include "kvr/Exception.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/dev/calib/tables/CalibrationCoder.h"
#include "kvr/dev/calib/Messages.h"

#include <cmath>

namespace kvr::dev::calib {

namespace {

[[noreturn]] void throwCorruptTable()
{
    throw Exception(LogTextBase(&cat::MSG_CorruptCalibrationFile),
                    KVR_SITE(cat::FNC_read, cat::CLS_CalibrationTable));
}

// The caller passes its own function and class names because the source location recorded here is
// that of this helper, whichever check failed.
[[noreturn]] void throwUnexpectedValue(const LogNameEntry& function, const LogNameEntry& cls)
{
    throw Exception(LogTextBase(&cat::MSG_UnexpectedValue),
                    LogLocation(LogNames{&function, &cls}, SourceLocation(__FILE__, __LINE__)));
}

} // namespace

// --- squareness -------------------------------------------------------------------------

CalibrationTableSquareness::CalibrationTableSquareness() { setAngles(0.0, 0.0, 0.0); }

// Goes through setAngles since one angle affects several entries of both matrices. A plane above 2
// makes at() throw while only the local copy exists, so the object stays as it was.
void CalibrationTableSquareness::setAngle(std::uint32_t plane, double angle)
{
    std::array<double, 3> angles = angles_;
    angles.at(plane) = angle;
    setAngles(angles[0], angles[1], angles[2]);
}

// The columns are unit vectors: (1, 0, 0), (sa, ca, 0) and (sb, d, h). The sine of each plane's
// angle is the dot product of its two axes, so d follows from sa * sb + ca * d = sc, and h brings
// the third column to length 1. With xy = 0.1 and the others 0, sa is about 0.0998, ca 0.9950, d 0
// and h 1. The inverse is written out in closed form and shares the divisors ca and h.
SquarenessEntries computeSquareness(double xy, double xz, double yz)
{
    const double sa = std::sin(xy);
    const double ca = std::cos(xy);
    const double sb = std::sin(xz);
    const double sc = std::sin(yz);
    const double d = (sc - sb * sa) / ca;
    const double h = std::sqrt(1.0 - sb * sb - d * d);
    return {{1.0, sa, sb, ca, d, h}, {1.0, -sa / ca, (sa * d - sb * ca) / (ca * h), 1.0 / ca, -d / (ca * h), 1.0 / h}};
}

void CalibrationTableSquareness::setAngles(double xy, double xz, double yz)
{
    // Both matrices are computed and checked in locals before a member is assigned, so angles and
    // matrices stay in step when this throws.
    const SquarenessEntries entries = computeSquareness(xy, xz, yz);
    // cos a = 0 or a negative root would make every corrected position infinite or NaN.
    for (std::size_t i = 0; i < entries.matrix.size(); ++i)
        if (!std::isfinite(entries.matrix[i]) || !std::isfinite(entries.inverse[i]))
            throwUnexpectedValue(cat::FNC_setAngle, cat::CLS_CalibrationTableSquareness);
    angles_ = {xy, xz, yz};
    fillUpperTriangle(matrix_, entries.matrix);
    fillUpperTriangle(inverse_, entries.inverse);
}

void fillUpperTriangle(math::UpperTriangle& target, const std::array<double, 6>& entries)
{
    target.set(0, 0, entries[0]);
    target.set(0, 1, entries[1]);
    target.set(0, 2, entries[2]);
    target.set(1, 1, entries[3]);
    target.set(1, 2, entries[4]);
    target.set(2, 2, entries[5]);
}

namespace {

// The entry (0,0) is taken as 1 and left out of the product. All three results are computed before
// p is set, since p is both input and output.
void multiply(const math::UpperTriangle& m, math::Vector3DBase& p)
{
    const double x = p.x + m.get(0, 1) * p.y + m.get(0, 2) * p.z;
    const double y = m.get(1, 1) * p.y + m.get(1, 2) * p.z;
    const double z = m.get(2, 2) * p.z;
    p.set(x, y, z);
}

} // namespace

// Takes machine axis coordinates into the right-angled frame, as the matrix columns are the
// machine axes; applyInverse goes the other way.
void CalibrationTableSquareness::apply(math::Vector3DBase& position) const { multiply(matrix_, position); }

void CalibrationTableSquareness::applyInverse(math::Vector3DBase& position) const { multiply(inverse_, position); }

// --- the table ----------------------------------------------------------------------------

CalibrationTable::CalibrationTable() { axes_[1].negative = true; }

BaseTable& CalibrationTable::getTable(const CalibrationTableId& id)
{
    // The stamp is set before the lookup, so asking for a table for change counts as a change even
    // if nothing is then written to it, or if the id is out of range and at() throws.
    time_ = AnsiTime();
    return const_cast<BaseTable&>(std::as_const(*this).getTable(id));
}

const BaseTable& CalibrationTable::getTable(const CalibrationTableId& id) const
{
    const CalibrationTableAxis& axis = axes_.at(id.axis);
    if (id.kind == CalibrationTableId::rotation)
        return axis.rotations.at(id.component);
    return axis.translations.at(id.component);
}

// The kind of the id is not looked at: a translation id gives the offsets of the rotation table
// with the same axis and component.
RotationTable::Offsets& CalibrationTable::getRotationOffsets(const CalibrationTableId& id)
{
    time_ = AnsiTime();
    return axes_.at(id.axis).rotations.at(id.component).getOffsets();
}

void CalibrationTable::setTableData(const CalibrationTableId& id, std::vector<double> positions,
                                    std::vector<double> staticValues, std::vector<double> hysteresisValues)
{
    // Only the two ends are compared, so the order in between is not checked here. All three
    // vectors are reversed together to keep each value with its position: positions 300, 200, 100
    // with static values 3, 2, 1 become 100, 200, 300 with 1, 2, 3.
    if (!positions.empty() && positions.back() < positions.front()) {
        std::reverse(positions.begin(), positions.end());
        std::reverse(staticValues.begin(), staticValues.end());
        std::reverse(hysteresisValues.begin(), hysteresisValues.end());
    }
    getTable(id).setData(positions, staticValues, hysteresisValues);
}

// The factors multiply what the tables hold now, so repeated calls accumulate: 2 and then 3 gives
// 6.
void CalibrationTable::scaleHysteresis(const math::Vector3DBase& factors)
{
    const std::array<double, 3> factor{factors.x, factors.y, factors.z};
    for (std::size_t k = 0; k < axes_.size(); ++k) {
        for (RotationTable& table : axes_[k].rotations)
            table.scaleHysteresis(factor[k]);
        for (TranslationTable& table : axes_[k].translations)
            table.scaleHysteresis(factor[k]);
    }
}

math::Vector3DBase CalibrationTable::getCorrection(const math::Vector3DBase& position,
                                                   const math::Vector3DBase& hysteresis,
                                                   const math::Vector3DBase& leverArmOffset) const
{
    const std::array<double, 3> p{position.x, position.y, position.z};
    const std::array<double, 3> h{hysteresis.x, hysteresis.y, hysteresis.z};
    // The lever arm before the caller's offset is added, one per axis record. The use-Y flag
    // matters for the Y record alone, and the Z record has no lever arm of its own.
    const std::array<math::Vector3DBase, 3> levers{
        math::Vector3DBase(0.0, 0.0, position.z),
        math::Vector3DBase(position.x, useY_ ? position.y : 0.0, position.z),
        math::Vector3DBase(),
    };
    math::Vector3DBase correction;
    for (std::size_t k = 0; k < axes_.size(); ++k) {
        const CalibrationTableAxis& axis = axes_[k];
        math::Vector3DBase lever = levers[k];
        lever += leverArmOffset;
        const double d = p[k];
        const double e = h[k];
        const double rx = axis.rotations[0].getValue(d, e);
        const double ry = axis.rotations[1].getValue(d, e);
        const double rz = axis.rotations[2].getValue(d, e);
        const RotationTable::Offsets& ox = axis.rotations[0].getOffsets();
        const RotationTable::Offsets& oy = axis.rotations[1].getOffsets();
        const RotationTable::Offsets& oz = axis.rotations[2].getOffsets();
        // Translation plus the cross product of lever arm and rotation, where each product has its
        // own rotation offset: first and second of one table belong to different components. With
        // rz = 0.001, oz.first = 20 and lever.y = 100, the x component gains 0.12, while y loses
        // (oz.second + lever.x) * 0.001.
        math::Vector3DBase c(axis.translations[0].getValue(d, e) + (oz.first + lever.y) * rz - (oy.first + lever.z) * ry,
                             axis.translations[1].getValue(d, e) + (ox.first + lever.z) * rx - (oz.second + lever.x) * rz,
                             axis.translations[2].getValue(d, e) + (oy.second + lever.x) * ry - (ox.second + lever.y) * rx);
        // Flips the whole contribution of this record, translations and rotations alike, before it
        // enters the sum.
        if (axis.negative)
            c.negate();
        correction += c;
    }
    return correction;
}

// --- the binary file ------------------------------------------------------------------------

void CalibrationTable::read(base::BinaryReader& reader)
{
    double version = 0.0;
    reader >> version;
    // The version is stored as a float, and 4.2 comes back as about 4.1999998. Rounding to one
    // decimal restores 4.2; without it the test for the time stamp below would fail and every
    // later field would be read from the wrong place.
    version = std::floor(10.0 * version + 0.5) / 10.0;
    // A newer file has fields this reader does not know; NaN is no version at all.
    if (!(version <= fileVersion))
        throwCorruptTable();
    // Only version 4.2 holds the time; for an earlier one time_ keeps the value it had.
    if (version >= fileVersion) {
        std::int32_t seconds = 0;
        reader >> seconds;
        time_ = AnsiTime(seconds);
    }
    // Files before 4.1 hold two extra reals here, and the strength and compensation further on.
    // Version 4.1 has neither these nor the time.
    const bool old = version < 4.1;
    if (old) {
        double ignored = 0.0;
        reader >> ignored >> ignored;
    }
    double xy = 0.0;
    double xz = 0.0;
    double yz = 0.0;
    reader >> xy >> xz >> yz;
    squareness_.setAngles(xy, xz, yz);
    std::uint8_t useY = 0;
    reader >> useY;
    useY_ = useY != 0;
    // Factors of 1 stand for no scaling, so newer files skip the scaling at the end.
    math::Vector3DBase strength(1.0, 1.0, 1.0);
    if (old) {
        math::Vector3DBase compensation;
        reader >> strength.x >> strength.y >> strength.z >> compensation.x >> compensation.y >> compensation.z;
        if (compensation != math::Vector3DBase())
            throwUnexpectedValue(cat::FNC_read, cat::CLS_CalibrationTable);
    }
    for (CalibrationTableAxis& axis : axes_) {
        std::uint8_t negative = 0;
        reader >> negative;
        axis.negative = negative != 0;
        // Rotation and translation tables alternate by component, in the same order as writeBinary
        // puts them.
        for (std::size_t c = 0; c < 3; ++c) {
            axis.rotations[c].readBinary(reader);
            axis.translations[c].readBinary(reader);
        }
    }
    // The strength scales the tables of this file, so it applies once they are read.
    if (strength != math::Vector3DBase(1.0, 1.0, 1.0))
        scaleHysteresis(strength);
}

void CalibrationTable::writeBinary(base::BinaryWriter& writer) const
{
    // The file holds the angles as floats: angles whose floats give no finite squareness
    // matrix (an angle beyond the float range, say) would make a file that never reads
    // again, so they are refused before anything is written.
    CalibrationTableSquareness asStored;
    // Uses the same narrowing as the encoder, so the check sees the very angles a later read will
    // get. The trial object throws on bad ones and leaves this table untouched.
    asStored.setAngles(CalibrationEncoder::narrow(squareness_.getAngle(0)),
                       CalibrationEncoder::narrow(squareness_.getAngle(1)),
                       CalibrationEncoder::narrow(squareness_.getAngle(2)));
    // The version goes first because read chooses the layout by it. No strength is written: the
    // scaling of an old file is already in its tables, and a second one would count it twice.
    writer << fileVersion << static_cast<std::int32_t>(time_.getTime());
    writer << squareness_.getAngle(0) << squareness_.getAngle(1) << squareness_.getAngle(2);
    writer << static_cast<std::uint8_t>(useY_ ? 1 : 0);
    for (const CalibrationTableAxis& axis : axes_) {
        writer << static_cast<std::uint8_t>(axis.negative ? 1 : 0);
        for (std::size_t c = 0; c < 3; ++c) {
            axis.rotations[c].writeBinary(writer);
            axis.translations[c].writeBinary(writer);
        }
    }
}

} // namespace kvr::dev::calib
