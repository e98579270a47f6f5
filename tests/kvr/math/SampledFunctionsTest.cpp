/*
 * Checks functions on samples that stand on an even grid, where sample i lies at first + i *
 * increment: interpolating, fitting a line, resampling uneven points onto such a grid, summing,
 * element-wise arithmetic and storing. Rounding, powers, angles and random numbers follow. Tests
 * of refused input fill the target beforehand and compare it afterwards, because a failing call
 * must not have written to it. The random number tests share the one state of std::rand, so they
 * set the seed before they draw.
 */
#include "support/MathTestSupport.h"
#include "support/StreamTestSupport.h"

#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/math/MathUtilities.h"
#include "kvr/math/Messages.h"
#include "kvr/math/SampledFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace kvr::math;
using Samples = std::vector<double>;
namespace mathcat = kvr::math::cat;
namespace basecat = kvr::base::cat;

using kvr::math::test::nan;
using kvr::math::test::inf;

TEST(InterpolateSamples, GridSegmentsAndTheirExtensions)
{
    struct Case {
        const char* name;
        Samples samples;
        double first;
        double increment;
        double x;
        double value;
    };
    // On the shifted grid, (10.75 - 10) / 0.5 = 1.5 is halfway along the segment from 3 to 2,
    // hence 2.5. Outside the grid the end segments are extended. At 1e300 the segment number has
    // to be limited before it becomes an integer, since no integer type could hold it.
    const Case cases[] = {
        {"inside", {0, 10}, 0, 1, 0.5, 5},
        {"before the grid", {0, 10}, 0, 1, -1, -10},
        {"after the grid", {0, 10}, 0, 1, 3, 30},
        {"last grid point", {0, 10}, 0, 1, 1, 10},
        {"grid point inside uses the segment starting there", {0, 10, 0}, 0, 1, 1, 10},
        {"shifted grid", {1, 3, 2}, 10, 0.5, 10.75, 2.5},
        {"far before the grid", {0, 10, 20}, 0, 1, -1e300, -1e301},
        {"far after the grid", {0, 10, 20}, 0, 1, 1e300, 1e301},
        {"one sample", {4}, 0, 1, 123, 4},
        {"no samples", {}, 0, 1, 123, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(interpolateSamples(c.samples, c.first, c.increment, c.x), c.value);
    }
    // NaN has no segment either; it must come out as NaN and not be turned into an index.
    EXPECT_TRUE(std::isnan(interpolateSamples(Samples{0, 1, 2}, 0, 1, nan)));
}

TEST(FitLinearFunction, ClosedFormCases)
{
    struct Case {
        const char* name;
        Samples samples;
        double first;
        double increment;
        double slope;
        double intercept;
    };
    // The intercept is the value at x = 0, not at the first grid point: samples 1 and 2 at x = 2
    // and 2.5 give slope 2 and intercept 1 - 4 = -3. For the noise, the sums about the means 1.5
    // and 0.5 are 1 and 5, so the slope is 1 / 5 and the intercept 0.5 - 0.2 * 1.5 = 0.2.
    const Case cases[] = {
        {"(1, 3, 5)", {1, 3, 5}, 0, 1, 2, 1},
        {"one sample", {4}, 0, 1, 0, 4},
        {"no samples", {}, 0, 1, 0, 0},
        {"two samples on a shifted grid", {1, 2}, 2, 0.5, 2, -3},
        {"symmetric noise", {0, 1, 0, 1}, 0, 1, 0.2, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinearFunction line = fitLinearFunction(c.samples, c.first, c.increment);
        EXPECT_NEAR(line.slope, c.slope, 1e-15);
        EXPECT_NEAR(line.intercept, c.intercept, 1e-15);
    }
}

TEST(ResampleSamples, LinearWalkAndSpline)
{
    // The size of the output sets how many grid positions are computed: 11 from -1 in steps of 1
    // end at 9. The first lies before the points and needs the extended segment.
    Samples output(11);
    resampleSamples({0, 10}, {0, 10}, -1, 1, output, true);
    for (std::size_t j = 0; j < output.size(); ++j)
        EXPECT_DOUBLE_EQ(output[j], -1.0 + static_cast<double>(j)) << j;

    // Uneven points: each grid position uses the segment that holds it, the end
    // segments extend beyond the points.
    output.assign(6, 0.0);
    // The slopes are 2 up to x = 1 and -1 after it. Positions -1 to 4 therefore give -2, 0, 2,
    // then 1, 0 and, past the last point, -1.
    resampleSamples({0, 1, 3}, {0, 2, 0}, -1, 1, output, true);
    EXPECT_EQ(output, (Samples{-2, 0, 2, 1, 0, -1}));

    // Through points on a parabola the spline lies closer to it than the chords.
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(i * i);
    }
    Samples spline(21), chords(21);
    resampleSamples(x, y, 0, 0.5, spline, false);
    resampleSamples(x, y, 0, 0.5, chords, true);
    // Index 9 is x = 4.5, where the parabola is 20.25 and the chord from 16 to 25 gives 20.5. The
    // spline is not exact either: its second derivative is 0 at the ends where the parabola has 2,
    // an error that fades towards the middle.
    EXPECT_NEAR(spline[9], 4.5 * 4.5, 0.01);
    EXPECT_DOUBLE_EQ(chords[9], 20.5);

    // An empty output asks for no positions and is not an error.
    Samples untouched;
    resampleSamples({0, 1}, {0, 1}, 0, 1, untouched, true);
    EXPECT_TRUE(untouched.empty());
}

TEST(ResampleSamples, RefusesBadInputBeforeWriting)
{
    struct Case {
        const char* name;
        Samples positions;
        Samples values;
        double first;
        double increment;
        const kvr::MessageEntry& message;
    };
    // Each row breaks one rule, so the expected message is unambiguous. NaN needs care in the
    // increment check: `increment <= 0` is false for it, so a check written that way would let it
    // pass.
    const Case cases[] = {
        {"one point", {0}, {1}, 0, 1, mathcat::MSG_TooFewPoints},
        {"no point", {}, {}, 0, 1, mathcat::MSG_TooFewPoints},
        {"unequal lengths", {0, 1, 2}, {0, 1}, 0, 1, mathcat::MSG_LengthsDiffer},
        {"duplicate positions", {0, 1, 1, 2}, {0, 1, 2, 3}, 0, 1, mathcat::MSG_PositionsNotAscending},
        {"descending positions", {2, 1, 0}, {0, 1, 2}, 0, 1, mathcat::MSG_PositionsNotAscending},
        {"NaN position", {0, nan}, {0, 1}, 0, 1, mathcat::MSG_PositionsNotAscending},
        {"zero increment", {0, 1}, {0, 1}, 0, 0, mathcat::MSG_InvalidGrid},
        {"negative increment", {0, 1}, {0, 1}, 0, -1, mathcat::MSG_InvalidGrid},
        {"NaN increment", {0, 1}, {0, 1}, 0, nan, mathcat::MSG_InvalidGrid},
        {"infinite first position", {0, 1}, {0, 1}, -inf, 1, mathcat::MSG_InvalidGrid},
    };
    // Both modes must refuse the same input with the same message. One point is too few here even
    // for the spline, although createNaturalCubicSpline itself accepts it.
    for (const bool linear : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (linear ? " linear" : " spline"));
            Samples output(3, 7.0);
            EXPECT_RAISES(resampleSamples(c.positions, c.values, c.first, c.increment, output, linear), c.message);
            EXPECT_EQ(output, Samples(3, 7.0));
        }
    }
}

TEST(CompensatedSteps, LongGridEndsWithinOneRounding)
{
    // 10^6 steps of 0.001 from 0: the compensated walk ends at 1000 within one
    // rounding; a plain running sum drifts by thousands of units in the last place.
    Samples output(1000001);
    // The points lie on y = x, so each output value is the grid position that the walk reached.
    resampleSamples({0, 2000}, {0, 2000}, 0, 0.001, output, true);
    EXPECT_NEAR(output.back(), 1000.0, 1000.0 * epsilon);
    double plain = 0;
    for (int i = 0; i < 1000000; ++i)
        plain += 0.001;
    // Shows that the drift is real on this grid; without it the check above would prove nothing
    // about compensation.
    EXPECT_GT(std::fabs(plain - 1000.0), 100 * 1000.0 * epsilon);
}

TEST(SumsAndBounds, Cases)
{
    EXPECT_EQ(sumSamples(Samples{}), 0.0);
    EXPECT_EQ(compensatedSum(Samples{1, 2}, 10.0, 0.0), 13.0);
    // A start compensation is subtracted from the first value.
    EXPECT_EQ(compensatedSum(Samples{1}, 0.0, 0.5), 0.5);

    EXPECT_EQ(maxAbsSample(Samples{}), 0.0);
    EXPECT_EQ(maxAbsSample(Samples{1, -3, 2}), 3.0);
    // A NaN is passed over here, whereas allSamplesNear below answers false for one.
    EXPECT_EQ(maxAbsSample(Samples{nan, -2, nan}), 2.0);
    EXPECT_EQ(maxAbsSample(Samples{-inf, 1}), inf);

    EXPECT_TRUE(allSamplesNear(Samples{}, 5, 0));
    // The tolerance is inclusive: 4.5 and 5.5 lie exactly 0.5 from 5.
    EXPECT_TRUE(allSamplesNear(Samples{4.5, 5.5}, 5, 0.5));
    EXPECT_FALSE(allSamplesNear(Samples{4.5, 5.6}, 5, 0.5));
    EXPECT_FALSE(allSamplesNear(Samples{5, nan}, 5, 1));
}

TEST(SampleArithmetic, ElementWiseInPlace)
{
    // The same vector runs through the whole chain, so each expected value builds on the step
    // before. The numbers are exact in binary, which allows comparing with ==.
    Samples a{1, -2, 4};
    negateSamples(a);
    EXPECT_EQ(a, (Samples{-1, 2, -4}));
    scaleSamples(a, 0.5);
    EXPECT_EQ(a, (Samples{-0.5, 1, -2}));
    divideSamples(a, 0.25);
    EXPECT_EQ(a, (Samples{-2, 4, -8}));
    // A longer second vector is accepted and its surplus, here 99, is ignored.
    addSamples(a, Samples{2, 1, 1, 99});
    EXPECT_EQ(a, (Samples{0, 5, -7}));
    subtractSamples(a, Samples{1, 1, 1});
    EXPECT_EQ(a, (Samples{-1, 4, -8}));
    // Division by zero is not refused; it follows floating-point rules and gives infinities with
    // the sign of each sample.
    divideSamples(a, 0.0);
    EXPECT_EQ(a, (Samples{-inf, inf, -inf}));

    // A shorter second vector is refused before anything changes.
    Samples b{1, 2, 3};
    EXPECT_RAISES(addSamples(b, Samples{1, 1}), mathcat::MSG_LengthsDiffer);
    EXPECT_RAISES(subtractSamples(b, Samples{}), mathcat::MSG_LengthsDiffer);
    EXPECT_EQ(b, (Samples{1, 2, 3}));
}

TEST(SampleTransfer, ArrayForm)
{
    for (const Samples& samples : {Samples{}, Samples{1.5, -0.0, 1.5, 1e-300}}) {
        const auto array = samplesToArray(samples);
        ASSERT_EQ(array->getSize(), 1u);
        EXPECT_EQ(array->getId(0), u"Values");
        EXPECT_EQ(array->getArray(u"Values")->getSize(), samples.size());
        // Longer than either sample list, so reading has to shorten the vector as well as
        // overwrite it.
        Samples back{9, 9, 9, 9, 9, 9};
        samplesFromArray(*array, back);
        EXPECT_EQ(back, samples);
    }
    const auto noValues = kvr::base::makeSmartPointer<kvr::base::Array>();
    Samples back;
    EXPECT_RAISES(samplesFromArray(*noValues, back), basecat::MSG_ItemNotFound);
}

TEST(SampleTransfer, BinaryFormAndHostileCounts)
{
    test::BinaryImage image;
    writeSamples(Samples{1.0, -2.0}, image.writer());
    // A four-byte count, lowest byte first, then eight bytes per double, also lowest byte first:
    // 1.0 ends in F0 3F and -2.0 in 00 C0.
    EXPECT_EQ(kvr::base::streamtest::hex(image.bytes().data(), image.bytes().size()),
              "02 00 00 00 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 C0");
    Samples back;
    auto reader = image.reader();
    readSamples(reader, back);
    EXPECT_EQ(back, (Samples{1.0, -2.0}));

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        // 4 000 000 000 samples announced: nothing may be reserved for them.
        {"huge count, no samples", kvr::base::streamtest::bytesOf("00 28 6B EE")},
        {"huge count, one sample", kvr::base::streamtest::bytesOf("FF FF FF FF 00 00 00 00 00 00 F0 3F")},
        {"count cut short", kvr::base::streamtest::bytesOf("02 00")},
        {"second sample cut short", kvr::base::streamtest::bytesOf("02 00 00 00 00 00 00 00 00 00 F0 3F 00 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BinaryImage hostile(c.bytes);
        auto hostileReader = hostile.reader();
        Samples fresh;
        EXPECT_RAISES(readSamples(hostileReader, fresh), basecat::MSG_UnexpectedEndOfStream);
        // Storage may grow only with the bytes that really arrive. The 12-byte image holds its
        // count and one sample, so room for one double (8 bytes) passes and room for two (16
        // bytes) fails.
        EXPECT_LE(fresh.capacity() * sizeof(double), c.bytes.size());
    }
}

TEST(MathUtilities, RoundingPowersAndAngles)
{
    struct Case {
        double x;
        int decimals;
        double rounded;
    };
    // Halves go up, towards plus infinity, and not away from zero: 4.25 becomes 4.3 but -4.25
    // becomes -4.2. Negative decimals round to the left of the point, so -2 rounds to hundreds.
    const Case cases[] = {{4.25, 1, 4.3}, {-4.25, 1, -4.2}, {1234.5, -2, 1200}, {0.5, 0, 1}, {-0.5, 0, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(roundToDecimals(c.x, c.decimals), c.rounded) << c.x << " to " << c.decimals;

    // The first argument is a factor: 3 * 2^10 = 3072. With exponent 0 the factor comes back even
    // for base 0.
    EXPECT_EQ(powerOf(3, 2, 10), 3072.0);
    EXPECT_EQ(powerOf(1, 2, -3), 0.125);
    EXPECT_EQ(powerOf(5, 0, 3), 0.0);
    EXPECT_EQ(powerOf(5, 0, 0), 5.0);
    // The smallest int has no positive counterpart, so the exponent can not simply be negated. The
    // true result is far below the smallest double and becomes 0.
    EXPECT_EQ(powerOf(1, 2, std::numeric_limits<int>::min()), 0.0);
    EXPECT_EQ(powerOf(1, -1, 7), -1.0);

    EXPECT_EQ(quarterPi, std::atan(1.0));
    // Multiplying by 4 or 8 changes just the exponent of a double, so exact equality can be asked
    // for.
    EXPECT_EQ(pi, 4 * std::atan(1.0));
    EXPECT_EQ(twoPi, 8 * std::atan(1.0));
    EXPECT_EQ(sqrtEpsilon, std::sqrt(epsilon));
    EXPECT_EQ(degreesToRadians(180), pi);
    EXPECT_DOUBLE_EQ(degreesToRadians(-90), -halfPi);
    EXPECT_TRUE(isFinite(1e308));
    EXPECT_FALSE(isFinite(inf));
    EXPECT_FALSE(isFinite(nan));
}

TEST(RandomNumbers, FifteenBitsPerCallFromTheSeededGenerator)
{
    setRandomSeed(12345);
    // Three statements fix the order of the draws; inside one expression the order of the calls
    // would be open. Seeding again below replays the same three numbers.
    const int first = std::rand();
    const int second = std::rand();
    const int third = std::rand();
    setRandomSeed(12345);
    // The first draw supplies the upper 15 bits and the second the lower 15; randomBool then takes
    // the lowest bit of the third.
    EXPECT_EQ(randomInt30(), (static_cast<std::uint32_t>(first & 0x7FFF) << 15) | (second & 0x7FFF));
    EXPECT_EQ(randomBool(), (third & 1) != 0);

    setRandomSeed(7);
    // Collects each bit that was ever set. The fixed seed keeps the outcome the same from run to
    // run.
    std::uint32_t seen = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t value = randomInt30();
        EXPECT_LT(value, 1u << 30);
        seen |= value;
        const double d = randomDouble(-2.0, 3.0);
        EXPECT_GE(d, -2.0);
        EXPECT_LE(d, 3.0);
    }
    EXPECT_EQ(seen, (1u << 30) - 1) << "every one of the 30 bits turns up";
    setRandomSeed(7);
    const std::uint32_t again = randomInt30();
    setRandomSeed(7);
    EXPECT_EQ(randomInt30(), again);

    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_LE(now - timeSeed(), 1u);
}

} // namespace
