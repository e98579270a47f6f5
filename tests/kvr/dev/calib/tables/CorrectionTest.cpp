// The squareness matrices, the correction of a position, and tables built from measurements.

#include "kvr/dev/calib/Messages.h"
#include "support/CanonicalCalibrationTable.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace kvr::dev::calib {
namespace {

using math::Vector3DBase;
using Samples = std::vector<double>;

// Each row of the reference file holds three angles, then the six upper elements of the matrix and
// the six of its inverse, row by row. The reading order of the loops below has to match this
// layout.
TEST(CalibrationTableSquareness, MatricesMatchNumpy)
{
    std::ifstream in(test::filesFolder() + "/squareness.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Number parsing follows the locale of the stream. The classic one accepts a decimal point
        // whatever global locale the test process runs with.
        fields.imbue(std::locale::classic());
        double a = 0, b = 0, c = 0;
        fields >> a >> b >> c;
        SCOPED_TRACE(line.substr(0, 40));
        CalibrationTableSquareness squareness;
        squareness.setAngle(0, a);
        squareness.setAngle(1, b);
        squareness.setAngle(2, c);
        for (const math::UpperTriangle* m : {&squareness.getMatrix(), &squareness.getInverse()})
            for (std::uint32_t i = 0; i < 3; ++i)
                for (std::uint32_t j = i; j < 3; ++j) {
                    double expected = 0;
                    fields >> expected;
                    EXPECT_NEAR(m->get(i, j), expected, 1e-12) << i << j;
                }
        // Checked once after all fifteen numbers, because a stream stays failed after the first
        // unsuccessful read. A cut row ends the test here.
        ASSERT_TRUE(fields) << "short reference line";
        Vector3DBase p(100, -200, 300);
        squareness.apply(p);
        squareness.applyInverse(p);
        EXPECT_NEAR(p.x, 100, 1e-9);
        EXPECT_NEAR(p.y, -200, 1e-9);
        EXPECT_NEAR(p.z, 300, 1e-9);
        ++rows;
    }
    // Without this, an empty reference file would pass, since the loop would not run once.
    EXPECT_GT(rows, 0);
}

// At a right angle the tangent grows without bound, and NaN or infinity give no finite matrix
// either. The refusal has to come before anything is stored.
TEST(CalibrationTableSquareness, AnglesWithoutAFiniteMatrixAreRefusedAndChangeNothing)
{
    CalibrationTableSquareness squareness;
    // Gives the matrix a known element, sin(0.01), to compare with. Exact equality after each
    // refused angle shows that neither the angle nor the matrix was touched.
    squareness.setAngle(1, 0.01);
    for (const double angle : {std::acos(0.0), std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(angle);
        EXPECT_TRUE(testsupport::raises([&] { squareness.setAngle(0, angle); }, cat::MSG_UnexpectedValue));
        EXPECT_EQ(squareness.getAngle(0), 0.0);
        EXPECT_EQ(squareness.getMatrix().get(0, 2), std::sin(0.01));
    }
}

TEST(CalibrationTable, NewTableCorrectsNothingAndOnlyTheYRecordIsNegative)
{
    CalibrationTable table;
    // Position, hysteresis factors and offset are all nonzero, so the zero result can only come
    // from the empty tables.
    EXPECT_EQ(table.getCorrection({10, 20, 30}, {1, 1, 1}, {1, 2, 3}), Vector3DBase());
    EXPECT_FALSE(table.getAxis(0).negative);
    EXPECT_TRUE(table.getAxis(1).negative);
    EXPECT_FALSE(table.getAxis(2).negative);
}

// The correction is the sum of three axis records, each made of translations plus rotations times
// a lever arm. The rotation offsets are added to the lever before the multiplication, and the Y
// record enters with its sign reversed.
TEST(CalibrationTable, CorrectionOfHandComputedPositions)
{
    CalibrationTable table;
    CalibrationTableAxis& x = table.getAxis(0);
    x.translations[0].setLines(0.001, 0, 0, 0);      // Tx = 0.001 * d
    x.rotations[2].setLines(0, 1e-5, 0, 0);          // Rz
    x.rotations[2].getOffsets() = {10, 4};           // az, bz
    CalibrationTableAxis& y = table.getAxis(1);
    y.translations[2].setLines(0, 0.002, 0, 0.001);  // Tz = 0.002 + e * 0.001, negated
    y.rotations[2].setLines(0, 1e-5, 0, 0);          // Rz of the Y record, lever arm with P.y when use-Y is set
    CalibrationTableAxis& z = table.getAxis(2);
    z.rotations[0].setLines(0, 2e-5, 0, 0);          // Rx
    z.rotations[0].getOffsets() = {5, 6};            // ax, bx

    const Vector3DBase position(100, 50, 20);
    // Only the Y axis has a hysteresis factor. It makes Tz of the Y record 0.002 + 2 * 0.001 =
    // 0.004 before the sign change.
    const Vector3DBase hysteresis(0, 2, 0);
    const Vector3DBase offset(1, 2, 3);
    struct Case {
        const char* name;
        bool useY;
        Vector3DBase expected;
    };
    // X record: lever (1, 2, 23): c = (0.1 + 12e-5, -(4 + 1) * 1e-5, 0).
    // Y record: lever (101, 2 or 52, 23), negated: c = -((0 + y) * 1e-5, -(0 + 101) * 1e-5, 0.004).
    // Z record: lever (1, 2, 3): c = (0, (5 + 3) * 2e-5, -(6 + 2) * 2e-5).
    const Case cases[] = {
        {"use-Y clear", false, {0.1 + 12e-5 - 2e-5, -5e-5 + 101e-5 + 16e-5, -0.004 - 16e-5}},
        {"use-Y set", true, {0.1 + 12e-5 - 52e-5, -5e-5 + 101e-5 + 16e-5, -0.004 - 16e-5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag adds P.y = 50 to the lever arm of the Y record, 52 instead of 2. Only the x
        // component changes, by 50 * 1e-5, so y and z are expected to be the same in both cases.
        table.setUseY(c.useY);
        const Vector3DBase correction = table.getCorrection(position, hysteresis, offset);
        EXPECT_NEAR(correction.x, c.expected.x, 1e-15);
        EXPECT_NEAR(correction.y, c.expected.y, 1e-15);
        EXPECT_NEAR(correction.z, c.expected.z, 1e-15);
    }
}

TEST(CalibrationTable, FetchingATableForChangeStampsTheTime)
{
    CalibrationTable table;
    // A time far in the past, so the current clock is certain to be later. Asking a changeable
    // table for access is enough to stamp it, even if the result is ignored as here.
    table.setTime(AnsiTime(5));
    table.getTable({CalibrationTableId::translation, 1, 2});
    EXPECT_GT(table.getTime().getTime(), 5);
    // Put back so that the second check depends on getRotationOffsets alone and not on the stamp
    // of the previous call.
    table.setTime(AnsiTime(5));
    table.getRotationOffsets({CalibrationTableId::rotation, 1, 2});
    EXPECT_GT(table.getTime().getTime(), 5);
}

TEST(BaseTable, SetDataKeepsARegularGridAndResamplesOthers)
{
    struct Case {
        const char* name;
        Samples positions;
        Samples values;
        double first;
        double increment;
        Samples samples;
    };
    // For irregular positions the increment is the mean spacing: (3 - 0) / 3 = 1 for four points.
    // In the small case 0.7038 / 3 = 0.2346 becomes 0.2. The values of the second case equal their
    // positions, so resampling has to give 0, 1, 2, 3.
    const Case cases[] = {
        {"regular grid through 0", {0, 1, 2, 3}, {1, 2, 4, 8}, 0, 1, {1, 2, 4, 8}},
        {"irregular: increment 1, 4 points", {0, 0.9, 2.1, 3}, {0, 0.9, 2.1, 3}, 0, 1, {0, 1, 2, 3}},
        {"irregular small increment rounds to one digit", {0, 0.2346, 0.5, 0.7038}, {0, 1, 2, 3}, 0, 0.2, {}},
        {"one position is a constant", {7}, {0.5}, 7, 1, {0.5}},
        {"no positions empty the table", {}, {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranslationTable table;
        table.setData(c.positions, c.values, c.values);
        EXPECT_DOUBLE_EQ(table.getFirstPosition(), c.first);
        EXPECT_NEAR(table.getPositionIncrement(), c.increment, 1e-15);
        // An empty list means that the samples are not compared. The rounded case and the case
        // without positions check only first position and increment.
        if (!c.samples.empty()) {
            ASSERT_EQ(table.getStaticSamples().size(), c.samples.size());
            for (std::size_t i = 0; i < c.samples.size(); ++i)
                EXPECT_NEAR(table.getStaticSamples()[i], c.samples[i], 1e-12) << i;
            EXPECT_EQ(table.getHysteresisSamples(), table.getStaticSamples());
        }
    }
}

TEST(BaseTable, SetDataRefusesWhatHasNoGrid)
{
    struct Case {
        const char* name;
        Samples positions;
        Samples values;
        const MessageEntry& message;
    };
    // The first case has a different position between its ends, yet equal first and last positions
    // span no range from which an increment could be derived.
    const Case cases[] = {
        {"equal ends", {1, 2, 1}, {0, 0, 0}, cat::MSG_EqualEnds},
        {"NaN position", {0, std::nan(""), 2}, {0, 0, 0}, cat::MSG_PositionNotFinite},
        {"infinite end", {0, 1, std::numeric_limits<double>::infinity()}, {0, 0, 0}, cat::MSG_PositionNotFinite},
        {"lengths differ", {0, 1, 2}, {0, 0}, cat::MSG_SampleCountsDiffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RotationTable table;
        table.setSamples(0, 1, {5, 6}, {7, 8});
        EXPECT_TRUE(testsupport::raises([&] { table.setData(c.positions, c.values, c.values); }, c.message));
        // The table keeps its previous samples, so a refused call must not have cleared or partly
        // replaced them.
        EXPECT_EQ(table.getStaticSamples(), (Samples{5, 6}));
    }
}

TEST(BaseTable, UpdateSplitsStaticAndHysteresisIntoLinesAndSamples)
{
    // Static is half the sum and hysteresis half the difference of both directions. At position 1
    // this gives (3.5 + 1) / 2 = 2.25 and (3.5 - 1) / 2 = 1.25.
    const Samples positions{0, 1, 2};
    const Samples forward{2, 3.5, 4};   // static 1, 2.25, 3 + hysteresis 1, 1.25, 1
    const Samples backward{0, 1, 2};
    TranslationTable table;
    table.setLines(5, 5, 5, 5);
    // Without the add flag the measured values are relative to the current correction:
    // forward measured at factor +1 (static + hysteresis), backward at -1.
    table.update(false, false, positions, forward, positions, backward);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(i);
        // Static and hysteresis lines are equal beforehand, so they add up to 2 * current at
        // factor +1 and cancel at -1. At position 1 this gives 3.5 + 20 = 23.5 forward and 1
        // backward.
        const double current = 5 * positions[i] + 5;
        EXPECT_NEAR(table.getValue(positions[i], 1.0), forward[i] + 2 * current, 1e-12);
        EXPECT_NEAR(table.getValue(positions[i], -1.0), backward[i], 1e-12);
    }
    EXPECT_TRUE(table.hasSamples()); // the bend at position 1 is no straight line
    EXPECT_EQ(table.getFirstPosition(), 0.0);
    EXPECT_EQ(table.getPositionIncrement(), 1.0);

    TranslationTable linesOnly;
    // The mean of both directions is x + 1, which is 3 at the reference position 2. Subtracting
    // that leaves x - 2. The hysteresis is the constant 1 and is not shifted by the reference
    // position.
    linesOnly.update(true, true, positions, {2, 3, 4}, positions, {0, 1, 2}, 2.0);
    EXPECT_FALSE(linesOnly.hasSamples());
    EXPECT_NEAR(linesOnly.getStaticSlope(), 1.0, 1e-12);
    EXPECT_NEAR(linesOnly.getStaticIntercept(), -2.0, 1e-12); // 0 at the reference position 2
    EXPECT_NEAR(linesOnly.getHysteresisIntercept(), 1.0, 1e-12);
    EXPECT_NEAR(linesOnly.getHysteresisSlope(), 0.0, 1e-12);
}

} // namespace
} // namespace kvr::dev::calib
