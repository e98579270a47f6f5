/*
 * Exercises a function given by equally spaced samples, that is a first position, an increment and
 * the values. The tests cover arithmetic with lines and other tables, resampling of scattered
 * points, comparison, and the array, text and binary forms. Two helpers carry most of them: one
 * builds a table, the other compares grid and samples exactly. Operations that modify a table drop
 * samples that are all practically zero, while the readers keep them. Failing operations are
 * checked for what they leave behind, and failing readers also for how much memory they reserved.
 */
#include "support/MathTestSupport.h"
#include "support/StreamTestSupport.h"

#include "kvr/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/math/InterpolationTable.h"
#include "kvr/math/MathUtilities.h"
#include "kvr/math/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace kvr::math;
using Samples = std::vector<double>;
namespace mathcat = kvr::math::cat;
namespace basecat = kvr::base::cat;
namespace corecat = kvr::cat;

using kvr::math::test::nan;

InterpolationTable table(double first, double increment, Samples samples)
{
    InterpolationTable t;
    t.set(first, increment, std::move(samples));
    return t;
}

// The comparison is exact, without any tolerance, so the expected numbers must be the very doubles
// the code produces.
void expectTable(const InterpolationTable& t, double first, double increment, const Samples& samples)
{
    EXPECT_EQ(t.getFirstPosition(), first);
    EXPECT_EQ(t.getPositionIncrement(), increment);
    EXPECT_EQ(t.getSamples(), samples);
}

TEST(InterpolationTable, NewAndZeroTablesAreEmpty)
{
    InterpolationTable t;
    // An empty table still has a usable grid, with increment 1 and not 0.
    expectTable(t, 0, 1, {});
    EXPECT_TRUE(t.isEmpty());

    // A sample of 1e-17 counts as zero, so all three are dropped. The grid that was passed in
    // stays, and the value is 0 everywhere.
    t.set(2, 0.5, {0, 0, 1e-17});
    expectTable(t, 2, 0.5, {});
    EXPECT_EQ(t.getValue(3), 0.0);
    // The text of an empty table ends after the count, so its grid of 2 and 0.5 is not written.
    EXPECT_EQ(test::writtenText([&](auto& w) { t.write(w); }), u"Samples\tSize\t0\r\n");

    // Every modifying operation keeps the invariant.
    t.set(0, 1, {1, -1});
    // The factor turns 1 and -1 into 1e-17 and -1e-17, small enough to count as zero.
    t.multiply(1e-17);
    EXPECT_TRUE(t.isEmpty());
    t.set(0, 1, {1, 2});
    // The line x + 1 is 1 at position 0 and 2 at position 1, exactly the samples, so nothing
    // remains.
    t.subtract(LinearFunction(1, 1));
    EXPECT_TRUE(t.isEmpty());
    t.set(0, 1, {1, 2, 3});
    t.clear();
    expectTable(t, 0, 1, {});
}

TEST(InterpolationTable, ArithmeticWithLinesAndFactors)
{
    InterpolationTable t = table(1, 2, {1, 2, 3});
    t.add(LinearFunction(0.5, -1));
    expectTable(t, 1, 2, {0.5, 2.5, 4.5});
    t.negate();
    expectTable(t, 1, 2, {-0.5, -2.5, -4.5});
    t.multiply(-2);
    expectTable(t, 1, 2, {1, 5, 9});
    t.divide(4);
    expectTable(t, 1, 2, {0.25, 1.25, 2.25});
    // The last position is 1 + 2 * 2 = 5. Position 2 is halfway between the first two samples, so
    // its value is the mean of 0.25 and 1.25.
    EXPECT_EQ(t.getLastPosition(), 5.0);
    EXPECT_EQ(t.getValue(2), 0.75);
    InterpolationTable empty;
    // An empty table has no samples to which the line could be added, so it stays empty instead of
    // becoming the line.
    empty.add(LinearFunction(1, 1));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(InterpolationTable, AddingAndSubtractingTables)
{
    struct Case {
        const char* name;
        InterpolationTable left;
        InterpolationTable right;
        bool add;
        double first;
        double increment;
        Samples samples;
    };
    // The result takes the smaller increment and covers both ranges. In the first case 0 to 1 and
    // 0.5 to 1.5 give the positions 0, 0.5, 1 and 1.5. Beyond its ends a table still contributes:
    // at 0 the right one adds 2, at 1.5 the left one adds 1. When the right table starts lower,
    // the left grid is extended by whole increments: from 1 down past -0.5 it reaches -1, which
    // makes four samples up to 2.
    const Case cases[] = {
        {"finer grid beyond the end", table(0, 1, {1, 1}), table(0.5, 0.5, {2, 2, 2}), true, 0, 0.5, {3, 3, 3, 3}},
        {"inside the grid: grid stays", table(0, 1, {1, 2, 3}), table(0.5, 1, {1, 1}), false, 0, 1, {0, 1, 2}},
        {"empty left takes the other's grid", InterpolationTable(), table(3, 0.25, {1, 2}), true, 3, 0.25, {1, 2}},
        {"empty right changes nothing", table(0, 1, {1, 2}), InterpolationTable(), true, 0, 1, {1, 2}},
        {"grid below: aligned to the increment",
         table(1, 1, {1, 1}),
         table(-0.5, 1, {1, 1, 1}),
         true,
         -1,
         1,
         {2, 2, 2, 2}},
        {"the difference of equal tables is empty", table(0, 1, {1, 2}), table(0, 1, {1, 2}), false, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterpolationTable t = c.left;
        if (c.add)
            t += c.right;
        else
            t -= c.right;
        expectTable(t, c.first, c.increment, c.samples);
    }
    InterpolationTable doubled = table(0, 1, {1, 2, 4});
    // Both operands are the same object here, so the samples must not be read again after they
    // have been changed.
    doubled += doubled;
    expectTable(doubled, 0, 1, {2, 4, 8});
}

TEST(InterpolationTable, Resampling)
{
    // (0.3, 1) and (1.2, 2) with increment 0.5: the grid starts at 0 and reaches 1.5.
    InterpolationTable t;
    t.resample({0.3, 1.2}, {1, 2}, 0.5, true);
    ASSERT_EQ(t.getSamples().size(), 4u);
    EXPECT_EQ(t.getFirstPosition(), 0.0);
    EXPECT_EQ(t.getPositionIncrement(), 0.5);
    // The expected values follow the line through both points, also outside them: about 0.667 at 0
    // and 2.333 at 1.5. The ends are extrapolated, not held at 1 and 2.
    for (std::size_t j = 0; j < 4; ++j) {
        const double x = 0.5 * static_cast<double>(j);
        EXPECT_NEAR(t.getSamples()[j], 1 + (x - 0.3) / 0.9, 1e-15) << x;
    }
    // Negative positions align downwards too.
    t.resample({-1.2, 0.9}, {1, 1}, 0.5, false);
    // The start moves down from -1.2 to -1.5 and the end up from 0.9 to 1, which takes six samples
    // at a distance of 0.5.
    expectTable(t, -1.5, 0.5, Samples(6, 1.0));

    struct Case {
        const char* name;
        Samples positions;
        Samples values;
        double increment;
        const kvr::MessageEntry& message;
    };
    // The last case has valid points, but an increment of 1 over 1e10 needs more samples than a
    // 32-bit count can express. It must fail on the conversion and not wrap to a small count.
    const Case cases[] = {
        {"descending", {1, 0}, {0, 1}, 1, mathcat::MSG_PositionsNotAscending},
        {"duplicate", {0, 0, 1}, {0, 1, 2}, 1, mathcat::MSG_PositionsNotAscending},
        {"unequal lengths", {0, 1}, {0}, 1, mathcat::MSG_LengthsDiffer},
        {"one point", {0}, {0}, 1, mathcat::MSG_TooFewPoints},
        {"zero increment", {0, 1}, {0, 1}, 0, mathcat::MSG_InvalidGrid},
        {"NaN increment", {0, 1}, {0, 1}, nan, mathcat::MSG_InvalidGrid},
        {"more samples than a count holds", {0, 1e10}, {0, 1}, 1, basecat::MSG_CanNotConvert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table starts with known contents so that the check after the failure can show that
        // nothing was replaced.
        InterpolationTable before = table(7, 2, {1, 2});
        EXPECT_RAISES(before.resample(c.positions, c.values, c.increment, true), c.message);
        expectTable(before, 7, 2, {1, 2});
    }
}

TEST(InterpolationTable, Comparison)
{
    const InterpolationTable base = table(0, 0.1, {1, 2, 3});
    struct Case {
        const char* name;
        InterpolationTable other;
        bool equal;
    };
    // Rounding differences are accepted and real ones are not: the smallest number above 0 passes
    // as first position, 1e-10 does not. A changed increment shows at the end of the grid, where 2
    // * 0.1000001 is 0.2000002 instead of 0.2.
    const Case cases[] = {
        {"itself", base, true},
        {"first position one unit in the last place off", table(std::nextafter(0.0, 1.0), 0.1, {1, 2, 3}), true},
        {"first position moved", table(1e-10, 0.1, {1, 2, 3}), false},
        {"last position moved", table(0, 0.1000001, {1, 2, 3}), false},
        {"a sample one unit in the last place off", table(0, 0.1, {1, 2, std::nextafter(3.0, 4.0)}), true},
        {"a sample off", table(0, 0.1, {1, 2.000001, 3}), false},
        {"more samples", table(0, 0.1, {1, 2, 3, 4}), false},
        {"empty", InterpolationTable(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base.isEqual(c.other), c.equal);
        // Equality must not depend on which table is asked.
        EXPECT_EQ(c.other.isEqual(base), c.equal);
    }
    EXPECT_TRUE(InterpolationTable().isEqual(InterpolationTable()));
}

TEST(InterpolationTable, StoredFormsRoundTrip)
{
    // The increment 0.1 has no exact binary form, and the samples span very small to very large
    // magnitudes. The tiny -1e-300 survives because other samples are not zero.
    const InterpolationTable t = table(-1.25, 0.1, {0.5, -1e-300, 3.0, 1e300});
    {
        SCOPED_TRACE("array");
        const auto array = t.toArray();
        EXPECT_EQ(array->getId(0), u"FirstPosition");
        EXPECT_EQ(array->getId(1), u"PositionIncrement");
        EXPECT_EQ(array->getId(2), u"Samples");
        InterpolationTable back;
        back.fromArray(*array);
        expectTable(back, -1.25, 0.1, t.getSamples());
    }
    {
        SCOPED_TRACE("binary");
        test::BinaryImage image;
        t.writeBinary(image.writer());
        // First position and increment take 8 bytes each, the count 4 and the four samples 8 each,
        // 52 in all.
        EXPECT_EQ(image.bytes().size(), 8u + 8u + 4u + 4 * 8u);
        InterpolationTable back;
        auto reader = image.reader();
        back.readBinary(reader);
        expectTable(back, -1.25, 0.1, t.getSamples());
    }
    {
        SCOPED_TRACE("text");
        const std::u16string text = test::writtenText([&](auto& w) { t.write(w); });
        // The positions are written with enough digits to give back the same doubles. The reader
        // depends on this, as it rejects a last position that is off by a single unit in the last
        // place.
        EXPECT_EQ(text.substr(0, text.find(u"\r\n")),
                  u"Samples\tSize\t4\tFirstPosition\t-1.25\tLastPosition\t"
                  u"-0.9499999999999999555910790149937383830547\tPositionIncrement\t"
                  u"0.1000000000000000055511151231257827021182");
        InterpolationTable back;
        test::TextSource source(text);
        back.read(source.reader());
        expectTable(back, -1.25, 0.1, t.getSamples());
        EXPECT_TRUE(back.isEqual(t));
    }
    // The readers keep what they read, zero samples included.
    test::TextSource zeros(u"Samples\tSize\t2\tFirstPosition\t0\tLastPosition\t1\tPositionIncrement\t1\r\n"
                           u"Position\tValue\r\n0\t0\r\n1\t0\r\n");
    InterpolationTable back;
    back.read(zeros.reader());
    // Setting the same two zeros would have emptied the table.
    expectTable(back, 0, 1, {0, 0});
}

TEST(InterpolationTable, HostileText)
{
    const std::u16string header = u"Samples\tSize\t2\tFirstPosition\t0\tLastPosition\t0.5\tPositionIncrement\t0.5\r\n";
    const std::u16string columns = u"Position\tValue\r\n";
    struct Case {
        const char* name;
        std::u16string text;
        const kvr::MessageEntry& message;
    };
    // A count of 4294967296 is 2 to the power of 32 and fails as a number. 4000000000 still fits,
    // so the reader accepts it and must fail when the lines run out.
    const Case cases[] = {
        {"keyword in lower case", u"samples\tSize\t0\r\n", mathcat::MSG_InvalidInputFormat},
        {"count missing", u"Samples\tSize\r\n", basecat::MSG_EndOfFileReached},
        {"negative count", u"Samples\tSize\t-1\r\n", corecat::MSG_NumberTooSmall},
        {"count beyond 32 bits", u"Samples\tSize\t4294967296\r\n", corecat::MSG_NumberTooBig},
        {"huge count, nothing follows",
         u"Samples\tSize\t4000000000\tFirstPosition\t0\tLastPosition\t3999999999\t"
         u"PositionIncrement\t1\r\n",
         basecat::MSG_EndOfFileReached},
        {"huge count, a few lines follow",
         u"Samples\tSize\t4000000000\tFirstPosition\t0\tLastPosition\t3999999999\tPositionIncrement\t1\r\n" + columns +
             u"0\t1\r\n1\t2\r\n",
         basecat::MSG_EndOfFileReached},
        {"last position one unit in the last place off",
         u"Samples\tSize\t2\tFirstPosition\t0\tLastPosition\t0.5000000000000001\tPositionIncrement\t0.5\r\n",
         mathcat::MSG_InvalidInputFormat},
        {"comma decimal", u"Samples\tSize\t2\tFirstPosition\t0\tLastPosition\t0,5\tPositionIncrement\t0.5\r\n",
         corecat::MSG_WrongFormat},
        {"column line missing", header + u"0\t1\r\n0.5\t2\r\n", mathcat::MSG_InvalidInputFormat},
        {"position off the grid", header + columns + u"0\t1\r\n0.6\t2\r\n", mathcat::MSG_InvalidInputFormat},
        {"value missing", header + columns + u"0\t1\r\n0.5\r\n", basecat::MSG_EndOfFileReached},
        {"line missing", header + columns + u"0\t1\r\n", basecat::MSG_EndOfFileReached},
        {"keyword missing", u"Samples\tSize\t2\tFirstPosition\t0\tLastPosition\t0.5\r\n",
         basecat::MSG_EndOfFileReached},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TextSource source(c.text);
        InterpolationTable t;
        EXPECT_RAISES(t.read(source.reader()), c.message);
        // Storage may grow only with the lines really read, at most two here. Reserving for the
        // announced count would take 32 GB of doubles.
        EXPECT_LE(t.getSamples().capacity(), 2u);
    }
}

TEST(InterpolationTable, HostileBinary)
{
    using kvr::base::streamtest::bytesOf;
    // The two 8-byte numbers of the grid, which come before the count.
    const std::string grid = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 F0 3F";
    // The first case ends inside the second grid number. The last one announces two samples but
    // holds one and a single byte of the next.
    const std::pair<const char*, std::string> cases[] = {
        {"grid cut short", bytesOf("00 00 00 00 00 00 00 00 00 00")},
        {"huge count, no samples", bytesOf(grid + " 00 28 6B EE")},
        {"huge count, two samples", bytesOf(grid + " FF FF FF FF 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 F0 3F")},
        {"last sample cut short", bytesOf(grid + " 02 00 00 00 00 00 00 00 00 00 F0 3F 00")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        test::BinaryImage image(bytes);
        auto reader = image.reader();
        InterpolationTable t;
        EXPECT_RAISES(t.readBinary(reader), basecat::MSG_UnexpectedEndOfStream);
        // The samples may not reserve more bytes than the whole input has, whatever the count
        // says.
        EXPECT_LE(t.getSamples().capacity() * sizeof(double), bytes.size());
    }
}

} // namespace
