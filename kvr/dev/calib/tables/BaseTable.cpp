/*
 * Evaluates, builds and stores a correction along one axis, made of a static function and a
 * hysteresis function, both a straight line plus interpolated samples. setData takes ready samples
 * and leaves the lines alone, while update splits a forward and a backward run into the two
 * functions and can refit the lines. The binary record carries the same state: sample count,
 * lines, grid, then the sample pairs. Both sample vectors share one first position and one
 * increment, and they must stay equally long because the record pairs them by index.
 */
#include "kvr/dev/calib/tables/BaseTable.h"

#include "kvr/Exception.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/dev/calib/tables/CalibrationCoder.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/math/LinearFunction.h"
#include "kvr/math/SampledFunctions.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kvr::dev::calib {

namespace {

// Reals of the calibration-table file are 32-bit floats.
constexpr std::uint32_t realSize = 4;
// readSamplePairs reads file bytes straight into an array of float, which works only while a float
// has the size of a real in the file.
static_assert(sizeof(float) == realSize);
// Six reals before the samples: the four line coefficients, first position, increment.
constexpr std::uint32_t recordHeaderSize = 6 * realSize;
// A grid built from a measurement never exceeds this many points.
constexpr double maxGridPoints = 16.0 * 1024 * 1024;

// Names readBinary as the failing function, so it suits only the helpers on the reading path.
[[noreturn]] void throwCorrupt()
{
    throw Exception(LogTextBase(&cat::MSG_CorruptCalibrationFile), KVR_SITE(cat::FNC_readBinary, cat::CLS_BaseTable));
}

// The comparison keeps the unsigned subtraction from wrapping: a position at or past the end gives
// 0, not a huge remainder.
std::uint32_t bytesLeft(base::BinaryReader& reader)
{
    const base::StreamPointer stream = reader.getStream();
    const std::uint32_t size = stream->getSize();
    const std::uint32_t position = stream->getPosition();
    return size > position ? size - position : 0;
}

// The sample pairs of a table record (static, hysteresis), read a block at a time: a
// table holds up to millions of samples, and a decoder call per number would cost many
// times the reading of the bytes. The count was checked against the bytes left.
void readSamplePairs(base::StreamBase& stream, std::vector<double>& staticSamples,
                     std::vector<double>& hysteresisSamples)
{
    // A block holds 4096 pairs, so a table of 10000 samples is read as 4096, 4096 and 1808 pairs.
    constexpr std::size_t pairsPerBlock = 4096;
    float block[2 * pairsPerBlock];
    for (std::size_t done = 0; done < staticSamples.size();) {
        const std::size_t pairs = std::min(pairsPerBlock, staticSamples.size() - done);
        const auto bytes = static_cast<std::uint32_t>(pairs * 2 * realSize);
        auto* target = reinterpret_cast<char*>(block);
        // A read may deliver fewer bytes than asked for, so the loop continues behind what has
        // arrived. Zero bytes before the block is full means the record is cut short.
        for (std::uint32_t got = 0; got < bytes;) {
            const std::uint32_t n = stream.read(target + got, bytes - got);
            if (n == 0)
                throwCorrupt();
            got += n;
        }
        // The file interleaves the two functions: static at even places, hysteresis at odd ones.
        // Both widen from float to double here.
        for (std::size_t i = 0; i < pairs; ++i) {
            staticSamples[done + i] = block[2 * i];
            hysteresisSamples[done + i] = block[2 * i + 1];
        }
        done += pairs;
    }
}

// The caller passes its own name entry, so the log names the public method that was called instead
// of this helper.
void checkLengths(std::size_t positions, std::size_t values, const LogNameEntry& function)
{
    if (positions != values)
        throw Exception(LogText(&cat::MSG_SampleCountsDiffer, static_cast<std::uint64_t>(positions),
                                static_cast<std::uint64_t>(values)),
                        LogLocation(LogNames{&function, &cat::CLS_BaseTable}, SourceLocation(__FILE__, __LINE__)));
}

// Stops at the first NaN or infinity and reports its index. Run before the grid arithmetic, in
// which such a position would spoil the increment.
void checkFinite(const std::vector<double>& positions, const LogNameEntry& function)
{
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (!std::isfinite(positions[i]))
            throw Exception(LogText(&cat::MSG_PositionNotFinite, static_cast<std::uint64_t>(i)),
                            LogLocation(LogNames{&function, &cat::CLS_BaseTable}, SourceLocation(__FILE__, __LINE__)));
}

} // namespace

// The last grid point, one increment less than the number of samples: 5 samples from 10 with
// increment 2 end at 18. Without samples the subtraction would wrap, so the first position is
// returned instead.
double BaseTable::getLastPosition() const
{
    if (staticSamples_.empty())
        return firstPosition_;
    return firstPosition_ + static_cast<double>(staticSamples_.size() - 1) * positionIncrement_;
}

// The samples hold what the line leaves over, so the two are summed. Without samples the line
// alone is the correction.
double BaseTable::staticValue(double position) const
{
    double value = staticSlope_ * position + staticIntercept_;
    if (!staticSamples_.empty())
        value += math::interpolateSamples(staticSamples_, firstPosition_, positionIncrement_, position);
    return value;
}

double BaseTable::hysteresisValue(double position) const
{
    double value = hysteresisSlope_ * position + hysteresisIntercept_;
    if (!hysteresisSamples_.empty())
        value += math::interpolateSamples(hysteresisSamples_, firstPosition_, positionIncrement_, position);
    return value;
}

// The sign of the factor selects the direction of travel: update uses 1 for the forward run and -1
// for the backward run.
double BaseTable::getValue(double position, double hysteresisFactor) const
{
    return staticValue(position) + hysteresisFactor * hysteresisValue(position);
}

void BaseTable::setLines(double staticSlope, double staticIntercept, double hysteresisSlope,
                         double hysteresisIntercept)
{
    staticSlope_ = staticSlope;
    staticIntercept_ = staticIntercept;
    hysteresisSlope_ = hysteresisSlope;
    hysteresisIntercept_ = hysteresisIntercept;
}

// The vectors are taken by value and moved in. Their lengths are not compared here, so the caller
// must pass equally long ones.
void BaseTable::setSamples(double firstPosition, double positionIncrement, std::vector<double> staticSamples,
                           std::vector<double> hysteresisSamples)
{
    firstPosition_ = firstPosition;
    positionIncrement_ = positionIncrement;
    staticSamples_ = std::move(staticSamples);
    hysteresisSamples_ = std::move(hysteresisSamples);
}

// Leaves first position and increment as they are; update ignores them once there are no samples.
void BaseTable::clearAll()
{
    staticSamples_.clear();
    hysteresisSamples_.clear();
    setLines(0.0, 0.0, 0.0, 0.0);
}

// Samples and line take the same factor, so the hysteresis function scales evenly at every
// position. The static part is untouched.
void BaseTable::scaleHysteresis(double factor)
{
    for (double& sample : hysteresisSamples_)
        sample *= factor;
    hysteresisSlope_ *= factor;
    hysteresisIntercept_ *= factor;
}

void BaseTable::setData(const std::vector<double>& positions, const std::vector<double>& staticValues,
                        const std::vector<double>& hysteresisValues)
{
    // The checks come before the first assignment, so input they reject leaves the table as it
    // was.
    checkLengths(positions.size(), staticValues.size(), cat::FNC_setData);
    checkLengths(positions.size(), hysteresisValues.size(), cat::FNC_setData);
    const std::size_t count = positions.size();
    if (count == 0) {
        staticSamples_.clear();
        hysteresisSamples_.clear();
        return;
    }
    checkFinite(positions, cat::FNC_setData);
    if (count == 1) {
        // One measured value: a constant correction, on a grid of unit increment.
        firstPosition_ = positions.front();
        positionIncrement_ = 1.0;
        staticSamples_ = staticValues;
        hysteresisSamples_ = hysteresisValues;
        return;
    }
    // Equal ends give an increment of 0 that no rounding turns into a grid.
    if (positions.front() == positions.back())
        throw Exception(LogText(&cat::MSG_EqualEnds, static_cast<std::uint64_t>(count)),
                        KVR_SITE(cat::FNC_setData, cat::CLS_BaseTable));

    const double first = positions.front();
    // The spacing a regular grid with these ends would have: n positions enclose n - 1 intervals,
    // so 0 to 10 with 5 positions gives 2.5. It is negative for descending positions.
    double increment = (positions.back() - first) / static_cast<double>(count - 1);
    bool regular = true;
    for (std::size_t i = 0; i < count && regular; ++i) {
        // A position of 0 on the grid gives 0 / 0, which counts as on the grid.
        const double deviation = (positions[i] - first - static_cast<double>(i) * increment) / positions[i];
        // The deviation is relative to the position: 20.00001 where 20 is expected gives about
        // 5e-7 and passes. The negated comparison lets the NaN of 0 / 0 pass too; a position of 0
        // that is off the grid gives an infinity and fails.
        regular = !(std::fabs(deviation) > 1e-6);
    }
    if (regular) {
        firstPosition_ = first;
        positionIncrement_ = increment;
        staticSamples_ = staticValues;
        hysteresisSamples_ = hysteresisValues;
        return;
    }

    // The increment rounded to its leading decimal digit(s): 0.2346 gives 0.2, 23.46 gives 23.
    // The ends differ and are finite, so the magnitude is at least the smallest double
    // and a few hundred steps always reach 1.
    double magnitude = std::fabs(increment);
    double factor = 1.0;
    // Shifts the decimal point until one digit stands before it and remembers the shift in factor:
    // 0.2346 becomes 2.346 with factor 0.1. Values of 1 or more skip the loop and are rounded to
    // whole numbers.
    for (int step = 0; magnitude < 1.0 && step < 400; ++step) {
        magnitude *= 10.0;
        factor *= 0.1;
    }
    // Rounding works on the magnitude, and copysign then restores the direction, so a descending
    // grid stays descending.
    increment = std::copysign(std::floor(magnitude + 0.5) * factor, increment);
    // One point more than there are intervals, with a broken interval rounded up so that the grid
    // reaches the last position. A span of 10 with increment 3 gives floor(5.33) = 5 points, up to
    // 12; a span of 9 gives floor(4.9999) = 4 points and no surplus one.
    const double sampleCount = std::floor((positions.back() - first) / increment + 1.9999);
    // Written as a negated range so that a NaN is refused as well. It must precede the conversion
    // to an integer size and the allocation.
    if (!(sampleCount >= 1.0 && sampleCount <= maxGridPoints))
        throw Exception(LogText(&cat::MSG_GridTooLarge, static_cast<std::uint64_t>(maxGridPoints)),
                        KVR_SITE(cat::FNC_setData, cat::CLS_BaseTable));
    // Resampling fills local vectors first; the members change only after both have succeeded.
    std::vector<double> staticSamples(static_cast<std::size_t>(sampleCount));
    std::vector<double> hysteresisSamples(staticSamples.size());
    math::resampleSamples(positions, staticValues, first, increment, staticSamples, true);
    math::resampleSamples(positions, hysteresisValues, first, increment, hysteresisSamples, true);
    firstPosition_ = first;
    positionIncrement_ = increment;
    staticSamples_ = std::move(staticSamples);
    hysteresisSamples_ = std::move(hysteresisSamples);
}

void BaseTable::update(bool add, bool linesOnly, const std::vector<double>& forwardPositions,
                       const std::vector<double>& forwardValues, const std::vector<double>& backwardPositions,
                       const std::vector<double>& backwardValues)
{
    checkLengths(forwardPositions.size(), forwardValues.size(), cat::FNC_update);
    checkLengths(backwardPositions.size(), backwardValues.size(), cat::FNC_update);
    if (forwardPositions.empty() || backwardPositions.empty())
        throw Exception(LogTextBase(&cat::MSG_NoMeasurement),
                        KVR_SITE(cat::FNC_update, cat::CLS_BaseTable));
    checkFinite(forwardPositions, cat::FNC_update);
    checkFinite(backwardPositions, cat::FNC_update);

    // Working copies, because the present correction may be added to them and they may be
    // resampled.
    std::vector<double> forward = forwardValues;
    std::vector<double> backward = backwardValues;
    // Without `add` the present correction is folded into the measured values, with hysteresis
    // factor 1 forward and -1 backward, and the table is then emptied. The order matters: getValue
    // needs the old lines and samples that clearAll removes.
    if (!add) {
        for (std::size_t i = 0; i < forward.size(); ++i)
            forward[i] += getValue(forwardPositions[i], 1.0);
        for (std::size_t i = 0; i < backward.size(); ++i)
            backward[i] += getValue(backwardPositions[i], -1.0);
        clearAll();
    }

    // Taking front and back as the extremes relies on ascending positions.
    double start = std::min(forwardPositions.front(), backwardPositions.front());
    double end = std::max(forwardPositions.back(), backwardPositions.back());
    double increment = 1.0;
    // True only with `add`, since clearAll has otherwise removed the samples. The new grid then
    // also covers the old range and keeps the old increment; in the other case the increment stays
    // 1.
    if (hasSamples()) {
        start = std::min(start, firstPosition_);
        end = std::max(end, getLastPosition());
        increment = positionIncrement_;
    }
    // Moves the ends outward to whole numbers: 10.3 to 99.5 becomes 10 to 100, which is 91 points
    // at increment 1.
    start = std::floor(start);
    end = std::ceil(end);
    const double points = std::round((end - start) / increment) + 1.0;
    // Also refuses a table whose stored increment is 0 or negative, since the grid here runs
    // upward from start.
    if (!(increment > 0.0 && points >= 1.0 && points <= maxGridPoints))
        throw Exception(LogText(&cat::MSG_GridTooLarge, static_cast<std::uint64_t>(maxGridPoints)),
                        KVR_SITE(cat::FNC_update, cat::CLS_BaseTable));
    const std::size_t count = static_cast<std::size_t>(points);

    // Checks whether a run already lies on the new grid, within one relative machine epsilon, so
    // that its values can be used unchanged.
    const auto onGrid = [&](const std::vector<double>& positions) {
        if (positions.size() != count)
            return false;
        constexpr double tolerance = std::numeric_limits<double>::epsilon();
        for (std::size_t i = 0; i < count; ++i) {
            const double grid = start + static_cast<double>(i) * increment;
            if (std::fabs(positions[i] - grid) > tolerance * std::max(std::fabs(positions[i]), std::fabs(grid)))
                return false;
        }
        return true;
    };
    // One run off the grid is enough to resample both, because the loop below pairs them by index
    // and needs both at the same positions.
    if (!onGrid(forwardPositions) || !onGrid(backwardPositions)) {
        std::vector<double> resampledForward(count);
        std::vector<double> resampledBackward(count);
        math::resampleSamples(forwardPositions, forward, start, increment, resampledForward, true);
        math::resampleSamples(backwardPositions, backward, start, increment, resampledBackward, true);
        forward = std::move(resampledForward);
        backward = std::move(resampledBackward);
    }

    std::vector<double> staticGrid(count);
    std::vector<double> hysteresisGrid(count);
    // Half the sum is the static part and what is left of the forward run is the hysteresis: 5
    // forward and 3 backward give 4 and 1, so that 4 + 1 and 4 - 1 restore the runs.
    for (std::size_t i = 0; i < count; ++i) {
        staticGrid[i] = (forward[i] + backward[i]) / 2.0;
        hysteresisGrid[i] = forward[i] - staticGrid[i];
    }

    // The fitted lines are added to those of the table and the point values are dropped. With
    // `add` the existing samples stay; otherwise clearAll has left lines of 0 and no samples.
    if (linesOnly) {
        const math::LinearFunction staticLine = math::fitLinearFunction(staticGrid, start, increment);
        const math::LinearFunction hysteresisLine = math::fitLinearFunction(hysteresisGrid, start, increment);
        setLines(staticSlope_ + staticLine.slope, staticIntercept_ + staticLine.intercept,
                 hysteresisSlope_ + hysteresisLine.slope, hysteresisIntercept_ + hysteresisLine.intercept);
        return;
    }

    // Evaluates the old correction at the new grid points and adds it, which carries old samples
    // over to a grid with another origin. After clearAll this adds 0.
    for (std::size_t i = 0; i < count; ++i) {
        const double grid = start + static_cast<double>(i) * increment;
        staticGrid[i] += staticValue(grid);
        hysteresisGrid[i] += hysteresisValue(grid);
    }
    // The lines are 0 now: the straight part of each sample vector becomes its line.
    const math::LinearFunction staticLine = math::fitLinearFunction(staticGrid, start, increment);
    const math::LinearFunction hysteresisLine = math::fitLinearFunction(hysteresisGrid, start, increment);
    for (std::size_t i = 0; i < count; ++i) {
        const double grid = start + static_cast<double>(i) * increment;
        staticGrid[i] -= staticLine.getValue(grid);
        hysteresisGrid[i] -= hysteresisLine.getValue(grid);
    }
    // The old lines and samples were read by the loop above, so they are replaced only now. The
    // old line is already contained in the new one.
    setSamples(start, increment, std::move(staticGrid), std::move(hysteresisGrid));
    setLines(staticLine.slope, staticLine.intercept, hysteresisLine.slope, hysteresisLine.intercept);
}

void BaseTable::readBinary(base::BinaryReader& reader)
{
    std::int32_t count = 0;
    reader.read(count);
    // The count must fit the bytes the file still holds, before anything is reserved.
    const std::uint64_t needed = recordHeaderSize + 2ULL * realSize * static_cast<std::uint64_t>(count) + trailerSize();
    // A header of 24 bytes, 8 per sample pair and the trailer of the derived class: 100 samples of
    // a rotation need 24 + 800 + 8 = 832. The sum is 64 bits wide so that a large count cannot
    // overflow it. A negative count is tested separately because its unsigned conversion is
    // meaningless.
    if (count < 0 || needed > bytesLeft(reader))
        throwCorrupt();
    double staticIntercept = 0.0;
    double staticSlope = 0.0;
    double hysteresisIntercept = 0.0;
    double hysteresisSlope = 0.0;
    double first = 0.0;
    double increment = 0.0;
    // The record stores intercept before slope, the reverse of the parameter order of setLines.
    // writeBinary uses the same sequence.
    reader >> staticIntercept >> staticSlope >> hysteresisIntercept >> hysteresisSlope >> first >> increment;
    std::vector<double> staticSamples(static_cast<std::size_t>(count));
    std::vector<double> hysteresisSamples(static_cast<std::size_t>(count));
    // The block read bypasses the decoder and suits only the raw floats of this format. With
    // another decoder the numbers go through the reader one by one.
    if (dynamic_cast<const CalibrationDecoder*>(reader.getDecoder().get())) {
        readSamplePairs(*reader.getStream(), staticSamples, hysteresisSamples);
    } else {
        for (std::size_t i = 0; i < staticSamples.size(); ++i)
            reader >> staticSamples[i] >> hysteresisSamples[i];
    }
    // Members are set after the last read, so a record that breaks off leaves the old table in
    // place.
    setLines(staticSlope, staticIntercept, hysteresisSlope, hysteresisIntercept);
    setSamples(first, increment, std::move(staticSamples), std::move(hysteresisSamples));
}

// Must mirror readBinary field by field. The count comes from the static samples and also governs
// the hysteresis samples.
void BaseTable::writeBinary(base::BinaryWriter& writer) const
{
    writer << static_cast<std::int32_t>(staticSamples_.size()) << staticIntercept_ << staticSlope_
           << hysteresisIntercept_ << hysteresisSlope_ << firstPosition_ << positionIncrement_;
    for (std::size_t i = 0; i < staticSamples_.size(); ++i)
        writer << staticSamples_[i] << hysteresisSamples_[i];
}

// The offsets follow the base record as its trailer, already counted in the size check through
// trailerSize. They pass through a local, so a failed read keeps the old pair.
void RotationTable::readBinary(base::BinaryReader& reader)
{
    BaseTable::readBinary(reader);
    Offsets offsets;
    reader >> offsets.first >> offsets.second;
    offsets_ = offsets;
}

void RotationTable::writeBinary(base::BinaryWriter& writer) const
{
    BaseTable::writeBinary(writer);
    writer << offsets_.first << offsets_.second;
}

// Only the static intercept is replaced: with slope 0.002 and reference 500 it becomes -1, and the
// line gives 0 at 500. Samples are not shifted, so their value at the reference position remains
// in the result.
void TranslationTable::update(bool add, bool linesOnly, const std::vector<double>& forwardPositions,
                              const std::vector<double>& forwardValues,
                              const std::vector<double>& backwardPositions,
                              const std::vector<double>& backwardValues, double referencePosition)
{
    BaseTable::update(add, linesOnly, forwardPositions, forwardValues, backwardPositions, backwardValues);
    setLines(getStaticSlope(), -(getStaticSlope() * referencePosition), getHysteresisSlope(),
             getHysteresisIntercept());
}

} // namespace kvr::dev::calib
