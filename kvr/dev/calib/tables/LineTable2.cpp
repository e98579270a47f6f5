/*
 * Represents a function as grid samples plus a straight line, and keeps the two parts in step
 * through every change. Operations that replace or combine samples first let the base class work
 * on the samples, then settle the line and call extractLine, which shifts the linear share from
 * the samples to the line without altering their sum. Scaling and negation act on both parts alike
 * and need no new extraction.
 */
#include "kvr/dev/calib/tables/LineTable2.h"

#include "kvr/base/data/Array.h"
#include "kvr/math/MathUtilities.h"
#include "kvr/math/SampledFunctions.h"

#include <algorithm>
#include <cmath>

namespace kvr::dev::calib {

namespace {

constexpr char16_t baseLineKey[] = u"BaseLine";

bool nearlyEqual(double a, double b)
{
    // The tolerance is relative: two zeros are equal because 0 <= 0, but zero and any nonzero
    // value of ordinary size differ, since the difference is then the full magnitude.
    return std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * math::epsilon;
}

} // namespace

void LineTable2::addToArray(base::Array& array) const
{
    InterpolationTable::addToArray(array);
    array.addArray(baseLineKey, line_.toArray(), Iid::silent());
}

void LineTable2::fromArray(const base::Array& array, bool notify)
{
    InterpolationTable::fromArray(array, notify);
    line_.fromArray(*array.getArray(baseLineKey), notify);
}

double LineTable2::getValue(double x) const { return InterpolationTable::getValue(x) + line_.getValue(x); }

void LineTable2::resample(const std::vector<double>& positions, const std::vector<double>& values, double increment,
                          bool linear)
{
    InterpolationTable::resample(positions, values, increment, linear);
    // extractLine adds to the line, so the old one must be zeroed first or it would be counted in
    // the new function.
    line_ = {};
    extractLine();
}

void LineTable2::set(double first, double increment, std::vector<double> newSamples)
{
    InterpolationTable::set(first, increment, std::move(newSamples));
    line_ = {};
    extractLine();
}

void LineTable2::clear()
{
    InterpolationTable::clear();
    line_ = {};
}

// Samples that are present but all 0 still make this false; only an empty table qualifies.
bool LineTable2::isZero() const { return samples.empty() && line_.isZero(); }

void LineTable2::negate()
{
    InterpolationTable::negate();
    line_.slope = -line_.slope;
    line_.intercept = -line_.intercept;
}

void LineTable2::multiply(double factor)
{
    InterpolationTable::multiply(factor);
    line_.slope *= factor;
    line_.intercept *= factor;
}

void LineTable2::divide(double divisor)
{
    InterpolationTable::divide(divisor);
    line_ /= divisor;
}

LineTable2& LineTable2::operator+=(const math::LinearFunction& line)
{
    line_.slope += line.slope;
    line_.intercept += line.intercept;
    return *this;
}

LineTable2& LineTable2::operator-=(const math::LinearFunction& line)
{
    line_.slope -= line.slope;
    line_.intercept -= line.intercept;
    return *this;
}

void LineTable2::add(const LineTable2& other)
{
    // Copied before the base class call, so the line added is the one the other table had at the
    // start, even when it is this same table.
    const math::LinearFunction otherLine = other.line_;
    InterpolationTable::operator+=(other);
    *this += otherLine;
    extractLine();
}

void LineTable2::subtract(const LineTable2& other)
{
    const math::LinearFunction otherLine = other.line_;
    InterpolationTable::operator-=(other);
    *this -= otherLine;
    extractLine();
}

bool LineTable2::isSameFunction(const LineTable2& other) const
{
    // The two parts are compared separately, not their sum, so equal functions split differently
    // between samples and line count as different.
    return isEqual(other) && nearlyEqual(line_.slope, other.line_.slope) &&
           nearlyEqual(line_.intercept, other.line_.intercept);
}

void LineTable2::readBinary(base::BinaryReader& reader)
{
    InterpolationTable::readBinary(reader);
    line_.readBinary(reader);
}

void LineTable2::writeBinary(base::BinaryWriter& writer) const
{
    InterpolationTable::writeBinary(writer);
    line_.writeBinary(writer);
}

void LineTable2::read(base::TextReader& reader)
{
    // The text form puts the line first, the binary form puts it last; each reader must keep the
    // order of its own writer.
    line_.read(reader);
    InterpolationTable::read(reader);
}

void LineTable2::write(base::TextWriter& writer) const
{
    line_.write(writer);
    InterpolationTable::write(writer);
}

void LineTable2::extractLine()
{
    if (samples.empty())
        return;
    if (samples.size() == 1) {
        // One sample is the constant function of its value everywhere: it moves into the
        // intercept whole, and the table keeps its value at every position.
        line_.intercept += samples.front();
        samples.clear();
        return;
    }
    const math::LinearFunction fitted = math::fitLinearFunction(samples, firstPosition, positionIncrement);
    if (fitted.isZero())
        return;
    // What leaves the samples enters the line. Samples 1, 3, 5 at positions 0, 1, 2 fit slope 2
    // and intercept 1: the samples become 0, 0, 0 and the value at 2 stays 0 + 5.
    InterpolationTable::subtract(fitted);
    *this += fitted;
}

} // namespace kvr::dev::calib
