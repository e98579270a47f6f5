/*
 * Checks scaling a 3D vector to a given length and what rests on it: normalizing, directions that
 * stay unit vectors, and splitting a vector into direction and length. setLength returns the
 * former length; when it refuses, normalize and Direction3D report their own message with the
 * refusal as its cause. Refused calls must leave the object as it was, so the tests compare
 * components after each group of failures. Text and binary forms and the names of axes and planes
 * come last.
 */
#include "support/MathTestSupport.h"
#include "support/StreamTestSupport.h"

#include "kvr/base/Messages.h"
#include "kvr/math/MathUtilities.h"
#include "kvr/math/Messages.h"
#include "kvr/math/Vector3DBase.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace kvr::math;
namespace mathcat = kvr::math::cat;

using kvr::math::test::nan;

// Compares with ==, so 0.0 and -0.0 pass for each other, and a NaN component fails.
void expectVector(const Vector3DBase& v, double x, double y, double z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

TEST(Vector3DBase, SetLength)
{
    struct Case {
        const char* name;
        Vector3DBase vector;
        double length;
        // The length before the call, which setLength returns.
        double previous;
        Vector3DBase result;
    };
    // (3, 4, 0) has length 5, so the factor to 10 is 2. In the extreme rows 1e-200 squared
    // vanishes to 0 and 1e300 squared overflows. For the subnormal vector even the factor 2 /
    // 5e-324 is beyond the largest double, so one plain multiplication can not do it.
    const Case cases[] = {
        {"(3, 4, 0) to 10", {3, 4, 0}, 10, 5, {6, 8, 0}},
        {"to 0", {1, 2, 3}, 0, std::sqrt(14.0), {0, 0, 0}},
        {"already there", {0, 0, -2}, 2, 2, {0, 0, -2}},
        {"to its own length", {1, 2, 2}, 3, 3, {1, 2, 2}},
        // Squares beyond the range of doubles.
        {"tiny vector", {1e-200, 0, 0}, 1, 1e-200, {1, 0, 0}},
        {"subnormal vector", {0, -5e-324, 0}, 2, 5e-324, {0, -2, 0}},
        {"huge vector", {0, 0, 1e300}, 1, 1e300, {0, 0, 1}},
        {"huge length", {0, 2, 0}, 1e200, 2, {0, 1e200, 0}},
        {"tiny length", {4, 0, 0}, 1e-200, 4, {1e-200, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3DBase v = c.vector;
        EXPECT_EQ(v.setLength(c.length), c.previous);
        expectVector(v, c.result.x, c.result.y, c.result.z);
    }
}

TEST(Vector3DBase, SetLengthLandsAsCloseAsDoublesAllow)
{
    // For awkward directions the squared length ends no farther from the target than
    // that of the neighbouring candidates one refinement step away.
    for (const Vector3DBase start : {Vector3DBase(1, 1, 1), Vector3DBase(0.1, 0.7, -3e5), Vector3DBase(1e-3, 7, 11)}) {
        for (const double length : {1.0, 0.3, 12345.678}) {
            Vector3DBase v = start;
            v.setLength(length);
            EXPECT_NEAR(v.getLength(), length, 2 * length * epsilon) << start.x << " to " << length;
            // Setting the length a vector already has must not move it by a single bit; otherwise
            // repeated calls would let it drift.
            Vector3DBase again = v;
            again.setLength(length);
            expectVector(again, v.x, v.y, v.z);
        }
    }
}

TEST(Vector3DBase, FailuresLeaveTheVectorUnchanged)
{
    Vector3DBase zero;
    // Both reasons apply to the zero vector here, and the negative length is the one reported. A
    // length of 1 fails because a zero vector has no direction to stretch.
    EXPECT_RAISES(zero.setLength(-1), mathcat::MSG_LengthTooSmall);
    EXPECT_RAISES(zero.setLength(1), mathcat::MSG_CanNotSetLength);
    Vector3DBase v(1, 2, 3);
    // NaN is not below 0, so it gets the general message instead of the one for negative lengths.
    EXPECT_RAISES(v.setLength(nan), mathcat::MSG_CanNotSetLength);
    EXPECT_RAISES(v.setLength(-0.5), mathcat::MSG_LengthTooSmall);
    Vector3DBase huge(1e300, 1e300, 0);
    // The product 1e308 * 10 overflows, so the requested length is infinity.
    EXPECT_RAISES(huge.setLength(1e308 * 10), mathcat::MSG_CanNotSetLength);
    EXPECT_RAISES(v.setLength(1e308 * 10), mathcat::MSG_CanNotSetLength);
    expectVector(v, 1, 2, 3);
    expectVector(huge, 1e300, 1e300, 0);
    Vector3DBase infinite(HUGE_VAL, 0, 0);
    EXPECT_RAISES(infinite.setLength(1), mathcat::MSG_CanNotSetLength);
    // A huge vector keeps its direction.
    huge.normalize();
    EXPECT_DOUBLE_EQ(huge.x, std::sqrt(0.5));
    EXPECT_EQ(huge.x, huge.y);

    // Normalizing the zero vector names the cause.
    EXPECT_TRUE(
        testsupport::raises([&] { zero.normalize(); }, mathcat::MSG_CanNotBeNormalized, mathcat::MSG_CanNotSetLength));
    expectVector(zero, 0, 0, 0);
}

// A vector read from a damaged document may hold an infinite or NaN component (the
// stored text "1.#QNAN"): every way of scaling it fails with the length message and
// leaves it as it was, in whichever component the value stands.
TEST(Vector3DBase, NonFiniteComponentsAreRefusedByEveryEntryPoint)
{
    // Compares bytes because a NaN is unequal to itself, so == would report an untouched vector as
    // changed.
    const auto sameBits = [](const Vector3DBase& a, const Vector3DBase& b) {
        return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
               std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf}) {
        for (int component = 0; component < 3; ++component) {
            Vector3DBase stored(1.0, 0.5, -2.0);
            (component == 0 ? stored.x : component == 1 ? stored.y : stored.z) = bad;
            SCOPED_TRACE(testing::Message() << bad << " in component " << component);

            // Length 0 is in the list on purpose: a finite vector can be scaled to it, but one
            // with an infinite or NaN component is refused there too.
            for (const double length : {0.0, 1.0, 2.5, 1e300, 1e-300}) {
                Vector3DBase v = stored;
                EXPECT_TRUE(testsupport::raises([&] { v.setLength(length); }, mathcat::MSG_CanNotSetLength));
                EXPECT_TRUE(sameBits(v, stored));
            }
            Vector3DBase v = stored;
            EXPECT_TRUE(testsupport::raises([&] { v.normalize(); }, mathcat::MSG_CanNotBeNormalized,
                                            mathcat::MSG_CanNotSetLength));
            EXPECT_TRUE(sameBits(v, stored));
            // The scaling constructor passes on the refusal of setLength as it is, without the
            // extra message that normalizing adds.
            EXPECT_TRUE(testsupport::raises([&] { Vector3DBase(2.0, stored); }, mathcat::MSG_CanNotSetLength));
            EXPECT_TRUE(testsupport::raises([&] { Direction3D(stored.x, stored.y, stored.z); },
                                            mathcat::MSG_CanNotBeNormalized, mathcat::MSG_CanNotSetLength));
            // Starts from a direction other than the default (1, 0, 0), so a failed set that fell
            // back to the default would be noticed.
            Direction3D direction(0, 1, 0);
            EXPECT_TRUE(testsupport::raises([&] { direction.set(stored.x, stored.y, stored.z); },
                                            mathcat::MSG_CanNotBeNormalized, mathcat::MSG_CanNotSetLength));
            expectVector(direction, 0, 1, 0);
            // Splitting a vector does not raise: without a usable direction it keeps the default
            // one, as it does for the zero vector.
            const DirectedLength3D directed{stored};
            expectVector(directed.direction, 1, 0, 0);
        }
    }
}

TEST(Vector3DBase, ArithmeticComparisonAndConstruction)
{
    Vector3DBase v(1, 2, 3);
    v += Vector3DBase(1, 1, 1);
    expectVector(v, 2, 3, 4);
    v -= Vector3DBase(2, 0, 0);
    expectVector(v, 0, 3, 4);
    v.negate();
    expectVector(v, -0.0, -3, -4);
    EXPECT_FALSE(v != Vector3DBase(0, -3, -4));
    EXPECT_TRUE(v != Vector3DBase(0, -3, -4.5));
    // One NaN component makes a vector differ from itself, as with plain doubles.
    const Vector3DBase withNan(nan, 0, 0);
    EXPECT_TRUE(withNan != withNan);

    // Takes the direction of the second argument and the length of the first: (3, 4, 0) / 5 * 10 =
    // (6, 8, 0).
    const Vector3DBase scaled(10, Vector3DBase(3, 4, 0));
    expectVector(scaled, 6, 8, 0);
    expectVector(zeroVector, 0, 0, 0);
    expectVector(Axes::y, 0, 1, 0);
}

TEST(Direction3D, StaysAUnitVector)
{
    expectVector(Direction3D(), 1, 0, 0);
    expectVector(Direction3D(0, 0, 2), 0, 0, 1);
    Direction3D d(0, 3, 4);
    EXPECT_DOUBLE_EQ(d.y, 0.6);
    EXPECT_DOUBLE_EQ(d.z, 0.8);
    // Kept so that the refused set below can be compared exactly; 0.6 and 0.8 are themselves
    // rounded.
    const Direction3D before = d;
    EXPECT_RAISES(d.set(Vector3DBase()), mathcat::MSG_CanNotBeNormalized);
    expectVector(d, before.x, before.y, before.z);
    d.set(-5, 0, 0);
    expectVector(d, -1, 0, 0);
    EXPECT_RAISES(Direction3D(0, 0, 0), mathcat::MSG_CanNotBeNormalized);

    // A zero vector is valid input here, unlike for Direction3D: length 0 with the default
    // direction.
    const DirectedLength3D none{Vector3DBase()};
    EXPECT_EQ(none.length, 0.0);
    expectVector(none.direction, 1, 0, 0);
    const DirectedLength3D some{Vector3DBase(0, -2, 0)};
    EXPECT_EQ(some.length, 2.0);
    expectVector(some.direction, 0, -1, 0);
}

TEST(Vector3DBase, TextAndBinaryForms)
{
    // The printed form has three decimals and so loses digits: 0.0001 shows as 0.000.
    EXPECT_EQ(test::writtenText([](auto& w) { Vector3DBase(1, -2.5, 0.0001).print(w); }), u"(1.000 -2.500 0.000)");
    test::BinaryImage image;
    // The binary form is three doubles in the order x, y, z, with no count in front.
    image.writer() << 1.5 << -2.0 << 1e300;
    Vector3DBase v;
    auto reader = image.reader();
    v.readBinary(reader);
    expectVector(v, 1.5, -2.0, 1e300);
}

TEST(AxisAndPlaneNames, Cases)
{
    // Axis names carry the character U+E000 before the letter, while axisIndex below takes the
    // bare letter. Numbers outside the range, negative ones included, give the placeholder text.
    EXPECT_EQ(axisName(0), u"\uE000X");
    EXPECT_EQ(axisName(2), u"\uE000Z");
    EXPECT_EQ(axisName(5), u"--unknown--");
    EXPECT_EQ(axisName(-1), u"--unknown--");
    EXPECT_EQ(axisName2D(1), u"\uE000Y");
    // The third axis has a name in space but not in the plane.
    EXPECT_EQ(axisName2D(2), u"--unknown--");
    // The answer 3, one past the last axis, stands for no match. Small letters count as well, and
    // the whole name must match: XY is not taken for X.
    const std::pair<std::u16string, int> indices[] = {{u"X", 0}, {u"x", 0}, {u"y", 1}, {u"Z", 2},
                                                      {u"W", 3}, {u"", 3},  {u"XY", 3}};
    for (const auto& [name, index] : indices)
        EXPECT_EQ(axisIndex(name), index) << kvr::StringConverter::toUtf8(name);
    EXPECT_EQ(planeName(0), u"XY");
    EXPECT_EQ(planeName(1), u"XZ");
    EXPECT_EQ(planeName(2), u"YZ");
}

} // namespace
