/*
 * Holds a function as samples on an evenly spaced grid, given by a first position and an
 * increment, and evaluates it by interpolation. Calculations that change the samples end by
 * dropping them all when they are close to zero, so an empty table is how a zero result is kept;
 * loading keeps the samples as stored. Adding or subtracting another table first puts this one on
 * a grid that covers both, then combines the two point by point. The table can be stored as a
 * keyed array, as binary data or as text lines, and the reading and writing sides of each form
 * must stay in step.
 */
#include "kvr/math/InterpolationTable.h"

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Tokenizer.h"
#include "kvr/base/data/ValueConverter.h"
#include "kvr/math/MathUtilities.h"
#include "kvr/math/Messages.h"
#include "kvr/math/PointChecks_p.h"
#include "kvr/math/SampledFunctions.h"
#include "kvr/math/TextForm_p.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvr::math {

namespace {

// These keys name elements of the stored array and also serve as keywords of the text form, so
// changing the first three alters both formats.
constexpr char16_t firstPositionKey[] = u"FirstPosition";
constexpr char16_t incrementKey[] = u"PositionIncrement";
constexpr char16_t samplesKey[] = u"Samples";
constexpr char16_t lastPositionKey[] = u"LastPosition";
constexpr char16_t sizeKey[] = u"Size";
constexpr char16_t positionKey[] = u"Position";
constexpr char16_t valueKey[] = u"Value";

[[noreturn]] void invalidTableFormat()
{
    throw Exception(LogTextBase(&cat::MSG_InvalidInputFormat), KVR_SITE(cat::FNC_read, cat::CLS_InterpolationTable));
}

// Consumes one token per call, so the calls in read must follow the order in which write puts out
// the keywords.
void expectKeyword(base::Tokenizer& tokens, const char16_t* keyword)
{
    if (tokens.next() != keyword)
        invalidTableFormat();
}

// The number of grid points from `first` in steps of `increment` up to and including
// the first one at or beyond `end`; "Can not convert." when that is no 32-bit count.
std::size_t gridCount(double first, double end, double increment)
{
    // With first 0, end 1 and increment 0.4, the quotient 2.5 rounds up to 3 steps, giving 4
    // points: 0, 0.4, 0.8 and 1.2.
    return std::size_t{base::ValueConverter::doubleToUInt(std::ceil((end - first) / increment), false)} + 1;
}

// The tolerance grows with the larger magnitude. Two zeros still match, because the comparison
// includes equality.
bool relativelyEqual(double a, double b) { return std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * epsilon; }

double gridPosition(double first, double increment, std::size_t i)
{
    // Multiplying by the index instead of adding the increment repeatedly keeps rounding errors
    // from building up along the grid.
    return first + increment * static_cast<double>(i);
}

} // namespace

void InterpolationTable::addToArray(base::Array& array) const
{
    array.addDouble(firstPositionKey, firstPosition, Iid::silent());
    array.addDouble(incrementKey, positionIncrement, Iid::silent());
    array.addArray(samplesKey, samplesToArray(samples), Iid::silent());
}

void InterpolationTable::fromArray(const base::Array& array, bool)
{
    // The keys must match those of addToArray. The samples are taken over without the zero check
    // that calculations apply.
    firstPosition = array.getDouble(firstPositionKey);
    positionIncrement = array.getDouble(incrementKey);
    samplesFromArray(*array.getArray(samplesKey), samples);
}

double InterpolationTable::getValue(double x) const
{
    return interpolateSamples(samples, firstPosition, positionIncrement, x);
}

void InterpolationTable::resample(const std::vector<double>& positions, const std::vector<double>& values,
                                  double increment, bool linear)
{
    // The checks come before any member changes. At least two strictly ascending positions are
    // needed so that front and back are the bounds of the data.
    detail::checkGrid(0.0, increment, cat::FNC_resample, cat::CLS_InterpolationTable);
    detail::checkEqualLengths(positions.size(), values.size(), cat::FNC_resample);
    detail::checkAtLeastTwo(positions.size(), cat::FNC_resample);
    detail::checkStrictlyAscending(positions, cat::FNC_resample);
    // Rounds the start down to a multiple of the increment. Positions from 0.7 to 1.6 with
    // increment 0.5 start at 0.5 and need 4 points, up to 2.0.
    const double first = increment * std::floor(positions.front() / increment);
    std::vector<double> resampled(gridCount(first, positions.back(), increment));
    resampleSamples(positions, values, first, increment, resampled, linear);
    positionIncrement = increment;
    firstPosition = first;
    samples = std::move(resampled);
    removeZeroSamples();
}

void InterpolationTable::set(double first, double increment, std::vector<double> newSamples)
{
    // The grid is stored as given. The increment must not be zero, since extendGrid divides by it.
    firstPosition = first;
    positionIncrement = increment;
    samples = std::move(newSamples);
    removeZeroSamples();
}

// The first position and the increment keep their values; emptiness depends on the samples alone.
void InterpolationTable::clear() { samples.clear(); }

bool InterpolationTable::isEmpty() const { return samples.empty(); }

void InterpolationTable::negate()
{
    negateSamples(samples);
    removeZeroSamples();
}

void InterpolationTable::add(const LinearFunction& line)
{
    // The line is evaluated at the existing grid points, so an empty table stays empty.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] += line.intercept + line.slope * gridPosition(firstPosition, positionIncrement, i);
    removeZeroSamples();
}

void InterpolationTable::subtract(const LinearFunction& line)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] -= line.intercept + line.slope * gridPosition(firstPosition, positionIncrement, i);
    removeZeroSamples();
}

void InterpolationTable::multiply(double factor)
{
    scaleSamples(samples, factor);
    // Multiplying finite samples by 0, for example, leaves an empty table.
    removeZeroSamples();
}

void InterpolationTable::divide(double divisor)
{
    divideSamples(samples, divisor);
    removeZeroSamples();
}

void InterpolationTable::readBinary(base::BinaryReader& reader)
{
    // Position, increment, samples: the same order as in writeBinary.
    reader.read(firstPosition);
    reader.read(positionIncrement);
    readSamples(reader, samples);
}

void InterpolationTable::writeBinary(base::BinaryWriter& writer) const
{
    base::BinaryEncoder& encoder = writer.getEncoder();
    base::StreamBase& stream = *writer.getStream();
    encoder.write(firstPosition, stream);
    encoder.write(positionIncrement, stream);
    writeSamples(samples, writer);
}

void InterpolationTable::read(base::TextReader& reader)
{
    base::Tokenizer tokens(detail::readLine(reader), detail::tab, 0);
    expectKeyword(tokens, samplesKey);
    expectKeyword(tokens, sizeKey);
    const std::uint32_t count = StringConverter::wstringToUInt(tokens.next());
    samples.clear();
    // An empty table has no further lines. Returning here also keeps count - 1 below from wrapping
    // around.
    if (count == 0)
        return;
    expectKeyword(tokens, firstPositionKey);
    firstPosition = detail::toDouble(tokens.next());
    expectKeyword(tokens, lastPositionKey);
    const double lastPosition = detail::toDouble(tokens.next());
    expectKeyword(tokens, incrementKey);
    positionIncrement = detail::toDouble(tokens.next());
    // Exact comparison relies on write computing the last position with the same formula. The
    // negated form also rejects a NaN.
    if (!(gridPosition(firstPosition, positionIncrement, count - 1) == lastPosition))
        invalidTableFormat();

    tokens.setText(detail::readLine(reader));
    expectKeyword(tokens, positionKey);
    expectKeyword(tokens, valueKey);
    for (std::uint32_t i = 0; i < count; ++i) {
        tokens.setText(detail::readLine(reader));
        const double position = detail::toDouble(tokens.next());
        // Each row repeats its position, which must agree with the grid within rounding; the
        // stored grid, not the row, defines the position.
        if (!relativelyEqual(position, gridPosition(firstPosition, positionIncrement, i)))
            invalidTableFormat();
        samples.push_back(detail::toDouble(tokens.next()));
    }
}

void InterpolationTable::write(base::TextWriter& writer) const
{
    detail::KeywordLine header(writer);
    header << samplesKey << sizeKey << static_cast<unsigned int>(samples.size());
    // Without samples the header ends after the size 0, which is where read stops as well.
    if (!samples.empty()) {
        header << firstPositionKey << firstPosition << lastPositionKey << getLastPosition() << incrementKey
               << positionIncrement;
    }
    header.end();
    if (samples.empty())
        return;
    detail::KeywordLine columns(writer);
    columns << positionKey << valueKey;
    columns.end();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        detail::KeywordLine line(writer);
        line << gridPosition(firstPosition, positionIncrement, i) << samples[i];
        line.end();
    }
}

InterpolationTable& InterpolationTable::operator+=(const InterpolationTable& other)
{
    // The loop overwrites samples while interpolating in the other table, so adding a table to
    // itself needs a separate copy. The copy has another address, so the nested call goes straight
    // to the loop.
    if (&other == this) {
        const InterpolationTable copy(other);
        return *this += copy;
    }
    // Must come before the loop, which visits this table's grid points only.
    extendGrid(other);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = interpolateSamples(other.samples, other.firstPosition, other.positionIncrement,
                                        gridPosition(firstPosition, positionIncrement, i)) +
                     samples[i];
    }
    removeZeroSamples();
    return *this;
}

InterpolationTable& InterpolationTable::operator-=(const InterpolationTable& other)
{
    // A copy is needed for the same reason as in addition: the operand must not change during the
    // loop.
    if (&other == this) {
        const InterpolationTable copy(other);
        return *this -= copy;
    }
    extendGrid(other);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = samples[i] - interpolateSamples(other.samples, other.firstPosition, other.positionIncrement,
                                                     gridPosition(firstPosition, positionIncrement, i));
    }
    removeZeroSamples();
    return *this;
}

bool InterpolationTable::isEqual(const InterpolationTable& other) const
{
    // Empty tables are equal whatever grid values they still hold.
    if (samples.empty())
        return other.samples.empty();
    if (samples.size() != other.samples.size())
        return false;
    const double last = getLastPosition();
    const double otherLast = other.getLastPosition();
    // The tolerance scales with the largest end position of both grids. Equal sizes and matching
    // ends make a separate comparison of the increments unnecessary.
    const double positionTolerance =
        std::max({std::fabs(firstPosition), std::fabs(other.firstPosition), std::fabs(last), std::fabs(otherLast)}) *
        epsilon;
    if (std::fabs(firstPosition - other.firstPosition) > positionTolerance ||
        std::fabs(last - otherLast) > positionTolerance)
        return false;
    const double valueTolerance = std::max(maxAbsSample(samples), maxAbsSample(other.samples)) * epsilon;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double index = static_cast<double>(i);
        // Both tables are evaluated at the mean of their i-th grid positions, so that slightly
        // shifted grids are compared at a common point.
        const double middle =
            (other.firstPosition + other.positionIncrement * index + firstPosition + index * positionIncrement) * 0.5;
        const double difference = getValue(middle) - other.getValue(middle);
        // Written as a negated range test so that a NaN difference counts as unequal.
        if (!(-valueTolerance <= difference && difference <= valueTolerance))
            return false;
    }
    return true;
}

double InterpolationTable::getLastPosition() const
{
    // An empty table yields its first position; size() - 1 would wrap around there.
    return gridPosition(firstPosition, positionIncrement, samples.empty() ? 0 : samples.size() - 1);
}

void InterpolationTable::extendGrid(const InterpolationTable& other)
{
    if (other.samples.empty())
        return;
    // Takes over the other grid filled with zeros, so that the caller's loop then adds to or
    // subtracts from zero.
    if (samples.empty()) {
        firstPosition = other.firstPosition;
        positionIncrement = other.positionIncrement;
        samples.assign(other.samples.size(), 0.0);
        return;
    }
    const double last = getLastPosition();
    const double otherLast = other.getLastPosition();
    // Nothing to do when this grid already spans the other one and is at least as fine.
    if (firstPosition <= other.firstPosition && otherLast <= last && positionIncrement <= other.positionIncrement)
        return;
    // Uses the finer increment and the outer bounds. A grid from 0 to 2 in steps of 1, joined with
    // 0.5 to 2.5 in steps of 0.5, becomes 0 to 2.5 in steps of 0.5, with 6 points.
    const double increment = other.positionIncrement < positionIncrement ? other.positionIncrement : positionIncrement;
    const double start = other.firstPosition < firstPosition ? other.firstPosition : firstPosition;
    const double first = std::floor(start / increment) * increment;
    const double end = otherLast > last ? otherLast : last;
    std::vector<double> extended(gridCount(first, end, increment));
    for (std::size_t i = 0; i < extended.size(); ++i)
        extended[i] = interpolateSamples(samples, firstPosition, positionIncrement, gridPosition(first, increment, i));
    // The old grid is replaced only now because the interpolation above still reads it.
    firstPosition = first;
    positionIncrement = increment;
    samples = std::move(extended);
}

void InterpolationTable::removeZeroSamples()
{
    // The limit is absolute, not relative to the samples, so a table of very small values is
    // emptied too.
    if (allSamplesNear(samples, 0.0, epsilon))
        samples.clear();
}

} // namespace kvr::math
