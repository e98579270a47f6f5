/*
 * Checks evaluating, trimming, differentiating and shifting polynomials, finding the piece of a
 * piecewise polynomial that holds a position, and building natural cubic splines. Coefficient
 * lists run from the constant term upwards. The spline tests read their results through the
 * interval lookup and the node and polynomial lists, so a fault in the lookup shows up there as
 * well. Table rows are run under a trace that names the failing one.
 */
#include "support/StreamTestSupport.h"

#include "kvr/math/Messages.h"
#include "kvr/math/Polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using kvr::math::PiecewisePolynomial;
using kvr::math::Polynomial;
using Coefficients = std::vector<double>;
namespace mathcat = kvr::math::cat;

// Goes through setCoefficients, so a table row can give its raw list, trailing zeros included.
Polynomial polynomial(Coefficients coefficients)
{
    Polynomial p;
    p.setCoefficients(std::move(coefficients));
    return p;
}

TEST(Polynomial, Evaluation)
{
    struct Case {
        const char* name;
        Coefficients coefficients;
        double x;
        double value;
    };
    // The first row is 1 + 4 + 12 = 17. In the last row x has ten fractional bits, so its cube
    // needs thirty and the sums fit a double exactly: terms near 3 cancel down to 2^-30 with no
    // rounding.
    const Case cases[] = {
        {"1 + 2x + 3x^2 at 2", {1, 2, 3}, 2.0, 17.0},
        {"constant", {-4.5}, 1e300, -4.5},
        {"at zero", {7, 1, 1, 1}, 0.0, 7.0},
        {"negative x", {0, 0, 0, 1}, -3.0, -27.0},
        {"(x - 1)^3 near the root", {-1, 3, -3, 1}, 1.0 + 1.0 / 1024, 1.0 / (1024.0 * 1024 * 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(polynomial(c.coefficients).getValue(c.x), c.value);
    }
}

TEST(Polynomial, TrimDifferentiateShift)
{
    struct Case {
        const char* name;
        Coefficients coefficients;
        int derivative; // -1: no derivative, shift instead
        double shift;
        Coefficients result;
    };
    // The trim rows have derivative 0, so they check the list after setCoefficients and
    // differentiate(0) together. A zero polynomial is expected as {0}, not as an empty list.
    // Shifting t^2 by -2 gives (t + 2)^2 = 4 + 4t + t^2.
    const Case cases[] = {
        {"trim (1, 0, 0)", {1, 0, 0}, 0, 0.0, {1}},
        {"trim (0, 0)", {0, 0}, 0, 0.0, {0}},
        {"trim nothing", {}, 0, 0.0, {0}},
        {"trim keeps inner zeros", {0, 0, 2}, 0, 0.0, {0, 0, 2}},
        {"trim keeps -0.0 as zero", {1, -0.0}, 0, 0.0, {1}},
        {"first derivative", {1, 2, 3}, 1, 0.0, {2, 6}},
        {"second derivative", {1, 2, 3}, 2, 0.0, {6}},
        {"third derivative", {1, 2, 3}, 3, 0.0, {0}},
        {"far beyond the degree", {1, 2, 3}, 10, 0.0, {0}},
        {"shift t by 1", {0, 1}, -1, 1.0, {-1, 1}},
        {"shift t^2 by -2", {0, 0, 1}, -1, -2.0, {4, 4, 1}},
        {"shift a constant", {5}, -1, 3.0, {5}},
        {"shift a cubic and back", {1, -2, 0.5, 0.25}, -1, 0.0, {1, -2, 0.5, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polynomial p = polynomial(c.coefficients);
        if (c.derivative >= 0) {
            p.differentiate(c.derivative);
        } else {
            p.shift(c.shift);
        }
        // Compares whole lists, so a trailing zero left behind fails even though the polynomial
        // has the same values.
        EXPECT_EQ(p.getCoefficients(), c.result);
    }
    // A shift moves the graph: q(t) = p(t - x0) everywhere.
    Polynomial cubic = polynomial({1, -2, 0.5, 0.25});
    // shift works in place; the copy keeps the unshifted cubic for the comparison.
    Polynomial shifted = cubic;
    shifted.shift(1.5);
    for (const double t : {-2.0, 0.0, 1.5, 4.0})
        EXPECT_DOUBLE_EQ(shifted.getValue(t), cubic.getValue(t - 1.5)) << t;
}

TEST(PiecewisePolynomial, IntervalNumberIsTheCountOfNodesNotAboveX)
{
    PiecewisePolynomial pieces;
    // Two nodes separate three pieces. Each piece is a different constant, so the value 10 *
    // (interval + 1) tells which one was used. A node belongs to the piece on its right: x = 1
    // gives interval 1.
    pieces.set({1, 2}, {Polynomial(10), Polynomial(20), Polynomial(30)});
    const std::pair<double, unsigned> cases[] = {{0.5, 0}, {1, 1}, {1.5, 1}, {2, 2}, {3, 2}, {-1e300, 0}, {1e300, 2}};
    for (const auto& [x, interval] : cases) {
        EXPECT_EQ(pieces.findInterval(x), interval) << x;
        // Walked from any hint, even one beyond the nodes, it is the same number.
        for (const unsigned hint : {0u, 1u, 2u, 3u, 100u})
            EXPECT_EQ(pieces.findInterval(x, hint), interval) << x << " from " << hint;
        EXPECT_EQ(pieces.getValue(x), 10.0 * (interval + 1)) << x;
    }
    // No node compares as not above NaN, so the count is 0, from a hint too.
    EXPECT_EQ(pieces.findInterval(std::nan("")), 0u);
    EXPECT_EQ(pieces.findInterval(std::nan(""), 2), 0u);
    EXPECT_EQ(PiecewisePolynomial().findInterval(5), 0u);
    EXPECT_EQ(PiecewisePolynomial().getValue(5), 0.0);
}

TEST(NaturalCubicSpline, ClosedFormCases)
{
    // One object serves all the builds below, so each build must replace the nodes and pieces that
    // the one before it left.
    PiecewisePolynomial spline;
    // A hat: nodes (1), 1 at the top, symmetric, straight at both ends.
    kvr::math::createNaturalCubicSpline({0, 1, 2}, {0, 1, 0}, spline);
    // Just the inner point becomes a node; the end pieces run on past the first and last points.
    EXPECT_EQ(spline.getNodes(), std::vector<double>{1});
    EXPECT_DOUBLE_EQ(spline.getValue(1), 1.0);
    for (const double u : {0.25, 0.5, 1.0, 3.0})
        EXPECT_DOUBLE_EQ(spline.getValue(1 - u), spline.getValue(1 + u)) << u;
    for (const double end : {0.0, 2.0}) {
        // The pieces are written in global x, so the second derivative is taken at the end point
        // itself. On the left the hat is 1.5x - 0.5x^3, whose second derivative -3x vanishes at 0.
        Polynomial second = spline.getPolynomials()[spline.findInterval(end == 0 ? 0.0 : 1.5)];
        second.differentiate(2);
        EXPECT_NEAR(second.getValue(end), 0.0, 1e-15) << end;
    }
    // Points on a line give the line itself, trimmed, in both intervals.
    kvr::math::createNaturalCubicSpline({0, 1, 2}, {0, 1, 2}, spline);
    for (const Polynomial& piece : spline.getPolynomials())
        EXPECT_EQ(piece.getCoefficients(), (std::vector<double>{0, 1}));

    struct Few {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
        std::vector<double> coefficients;
    };
    // With fewer than three points there is no inner node and one piece is left. Two points give
    // slope (5 - 1) / (3 - 1) = 2 and constant 1 - 2 * 1 = -1; on a level the zero slope is
    // trimmed away.
    const Few few[] = {
        {"no point", {}, {}, {0}},
        {"one point", {3}, {7}, {7}},
        {"two points", {1, 3}, {1, 5}, {-1, 2}},
        {"two points on a level", {1, 3}, {4, 4}, {4}},
    };
    for (const Few& c : few) {
        SCOPED_TRACE(c.name);
        kvr::math::createNaturalCubicSpline(c.x, c.y, spline);
        EXPECT_TRUE(spline.getNodes().empty());
        ASSERT_EQ(spline.getPolynomials().size(), 1u);
        EXPECT_EQ(spline.getPolynomials()[0].getCoefficients(), c.coefficients);
    }
}

TEST(NaturalCubicSpline, RefusesPointsItCanNotPassThrough)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
        const kvr::MessageEntry& message;
    };
    // Infinity does lie above 1, yet that row is refused: positions must be finite as well as
    // strictly ascending.
    const Case cases[] = {
        {"equal positions", {0, 1, 1, 2}, {0, 1, 2, 3}, mathcat::MSG_PositionsNotAscending},
        {"descending", {0, 2, 1}, {0, 1, 2}, mathcat::MSG_PositionsNotAscending},
        {"NaN position", {0, nan, 2}, {0, 1, 2}, mathcat::MSG_PositionsNotAscending},
        {"infinite position", {0, 1, HUGE_VAL}, {0, 1, 2}, mathcat::MSG_PositionsNotAscending},
        {"fewer values", {0, 1, 2}, {0, 1}, mathcat::MSG_LengthsDiffer},
        {"more values", {0, 1}, {0, 1, 2}, mathcat::MSG_LengthsDiffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PiecewisePolynomial spline;
        // A recognisable spline put in beforehand shows that a refused build leaves the nodes
        // alone.
        spline.set({5}, {Polynomial(1), Polynomial(2)});
        EXPECT_RAISES(kvr::math::createNaturalCubicSpline(c.x, c.y, spline), c.message);
        EXPECT_EQ(spline.getNodes(), std::vector<double>{5});
    }
}

} // namespace
