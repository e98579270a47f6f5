/*
 * Evaluates, differentiates and shifts polynomials, and builds natural cubic splines from them.
 * The spline solves for the second derivatives at the points, writes one cubic per interval in
 * local coordinates and shifts each to global x. The result keeps only the inner points as nodes,
 * so evaluation finds the interval first and then runs that cubic. Trimming keeps at least one
 * coefficient, which the evaluation relies on when it starts from the highest.
 */
#include "kvr/math/Polynomial.h"

#include "kvr/math/PointChecks_p.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kvr::math {

void Polynomial::setCoefficients(std::vector<double> coefficients)
{
    coefficients_ = std::move(coefficients);
    trim();
}

void Polynomial::trim()
{
    // The comparison is exact: -0.0 is dropped, while tiny values and NaN stay.
    while (coefficients_.size() > 1 && coefficients_.back() == 0.0)
        coefficients_.pop_back();
    if (coefficients_.empty())
        coefficients_.push_back(0.0);
}

namespace {

// The compensated Horner scheme over coefficients c[0] .. c[n-1], n >= 1.
double compensatedHorner(const double* c, std::size_t n, double x)
{
    // The exact value is tracked as result minus compensation. Multiplying by x scales that error
    // too, hence the x * compensation taken off the next coefficient.
    double result = c[n - 1];
    double compensation = 0.0;
    for (std::size_t k = n - 1; k-- > 0;) {
        const double y = c[k] - x * compensation;
        const double product = x * result;
        const double t = product + y;
        compensation = (t - product) - y;
        result = t;
    }
    return result;
}

// Drops trailing zeros while more than one coefficient is left; returns the count.
std::size_t trimmedCount(const double* c, std::size_t n)
{
    while (n > 1 && c[n - 1] == 0.0)
        --n;
    return n;
}

} // namespace

double Polynomial::getValue(double x) const { return compensatedHorner(coefficients_.data(), coefficients_.size(), x); }

void Polynomial::differentiate(int count)
{
    std::size_t n = coefficients_.size();
    if (count < 0)
        return;
    if (static_cast<std::size_t>(count) >= n) {
        coefficients_.assign(1, 0.0);
        return;
    }
    // Each pass moves the coefficients down one place: 1 + 2x + 3x^2, held as 1, 2, 3, becomes 2,
    // 6 with a stale 3 behind it. The stale tail is cut by the resize after the last pass.
    for (int step = 0; step < count; ++step) {
        for (std::size_t i = 1; i < n; ++i)
            coefficients_[i - 1] = static_cast<double>(i) * coefficients_[i];
        --n;
    }
    coefficients_.resize(n);
    trim();
}

void Polynomial::shift(double x0)
{
    // q_i = p^(i)(-x0) / i!: the derivatives are taken in place, one after the other,
    // each trimmed as differentiate(1) trims it. Low degrees work on the stack.
    const std::size_t n = coefficients_.size();
    constexpr std::size_t stackSize = 8;
    std::array<double, stackSize> stackDerivative;
    std::vector<double> heapDerivative;
    double* derivative = stackDerivative.data();
    if (n > stackSize) {
        heapDerivative.resize(n);
        derivative = heapDerivative.data();
    }
    // The derivatives need their own copy, because the loop overwrites coefficients_ with the
    // results while later derivatives are still to be taken.
    std::copy(coefficients_.begin(), coefficients_.end(), derivative);
    std::size_t count = n;
    std::uint32_t factorial = 1;
    // For t^2 and x0 = 3, the derivatives at -3 are 9, -6 and 2; divided by 0!, 1! and 2! they
    // give 9, -6, 1, which is (t - 3)^2.
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 1)
            factorial *= static_cast<std::uint32_t>(i);
        coefficients_[i] = compensatedHorner(derivative, count, -x0) / factorial;
        // The derivative of a constant is 0, so the remaining coefficients become zeros, which the
        // final trim removes.
        if (count <= 1) {
            derivative[0] = 0.0;
            continue;
        }
        for (std::size_t k = 1; k < count; ++k)
            derivative[k - 1] = static_cast<double>(k) * derivative[k];
        count = trimmedCount(derivative, count - 1);
    }
    trim();
}

void PiecewisePolynomial::set(std::vector<double> nodes, std::vector<Polynomial> polynomials)
{
    nodes_ = std::move(nodes);
    polynomials_ = std::move(polynomials);
}

std::uint32_t PiecewisePolynomial::findInterval(double x, std::uint32_t hint) const
{
    // The number of nodes not greater than x, walked from the hint: as findInterval
    // finds it, in a few steps when x moves little.
    const std::size_t count = nodes_.size();
    // A hint beyond the node count is clamped, so any value is accepted. Only one of the two walks
    // moves: down while x lies below the node before k, or else up. NaN fails each comparison and
    // ends at 0, as in the binary search.
    std::size_t k = std::min<std::size_t>(hint, count);
    while (k > 0 && !(x >= nodes_[k - 1]))
        --k;
    while (k < count && x >= nodes_[k])
        ++k;
    return static_cast<std::uint32_t>(k);
}

std::uint32_t PiecewisePolynomial::findInterval(double x) const
{
    // The bounds are virtual nodes: nodes up to lo are not greater than x, those from hi on are.
    // They need a signed type because lo starts at -1. Without nodes the loop is skipped and the
    // result is 0.
    std::int64_t lo = -1;
    std::int64_t hi = static_cast<std::int64_t>(nodes_.size());
    while (hi - lo > 1) {
        const std::int64_t mid = (lo + hi) / 2;
        if (x >= nodes_[static_cast<std::size_t>(mid)])
            lo = mid;
        else
            hi = mid;
    }
    return static_cast<std::uint32_t>(lo + 1);
}

void createNaturalCubicSpline(const std::vector<double>& positions, const std::vector<double>& values,
                              PiecewisePolynomial& result)
{
    // Equal lengths are established first, since the code below indexes values by the positions'
    // count.
    detail::checkEqualLengths(positions.size(), values.size(), cat::FNC_createNaturalCubicSpline);
    detail::checkStrictlyAscending(positions, cat::FNC_createNaturalCubicSpline);
    const std::size_t n = positions.size();
    // Too few points for a curvature equation: one polynomial without nodes then applies
    // everywhere.
    if (n < 3) {
        Polynomial line;
        if (n == 1) {
            line = Polynomial(values[0]);
        } else if (n == 2) {
            const double c1 = (values[1] - values[0]) / (positions[1] - positions[0]);
            line.setCoefficients({values[0] - c1 * positions[0], c1});
        }
        result.set({}, {line});
        return;
    }

    std::vector<double> h(n - 1);
    std::vector<double> s(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = positions[i + 1] - positions[i];
        s[i] = (values[i + 1] - values[i]) / h[i];
    }
    // Second derivatives M_1 .. M_{n-2}; M_0 = M_{n-1} = 0 (natural ends).
    std::vector<double> d(n - 1);
    std::vector<double> r(n - 1);
    // Row i of the system is h[i-1] * M[i-1] + 2 * (h[i-1] + h[i]) * M[i] + h[i] * M[i+1] = 6 *
    // (s[i] - s[i-1]). Index 0 of d and r is unused, so that their indices match those of M.
    d[1] = 2.0 * (h[0] + h[1]);
    r[1] = 6.0 * (s[1] - s[0]);
    // Forward elimination removes M[i-1] from each row. Ascending positions make the steps
    // positive and the system diagonally dominant, so no pivoting is needed.
    for (std::size_t i = 2; i + 1 < n; ++i) {
        d[i] = 2.0 * (h[i - 1] + h[i]) - h[i - 1] * h[i - 1] / d[i - 1];
        r[i] = 6.0 * (s[i] - s[i - 1]) - h[i - 1] * r[i - 1] / d[i - 1];
    }
    std::vector<double> m(n, 0.0);
    // Back substitution starts from the zero at the upper end. Points (0, 0), (1, 1), (2, 0) give
    // d[1] = 4 and r[1] = -12, so M[1] = -3.
    for (std::size_t i = n - 2; i >= 1; --i)
        m[i] = (r[i] - h[i] * m[i + 1]) / d[i];

    std::vector<Polynomial> polynomials;
    polynomials.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // This slope makes the cubic reach the next value at u = h[i]. In the same example the
        // first piece is 1.5u - 0.5u^3, which is 1 at u = 1.
        const double b = s[i] - (0.5 * m[i + 1] + m[i]) * h[i] / 3.0;
        const double c = 0.5 * m[i];
        const double cubic = (m[i + 1] - m[i]) / 6.0 / h[i];
        // In u = x - x_i, then moved to global x.
        Polynomial piece(std::vector<double>{values[i], b, c, cubic});
        piece.shift(positions[i]);
        polynomials.push_back(std::move(piece));
    }
    // Dropping both end points leaves n - 2 nodes for n - 1 cubics, the ratio that
    // PiecewisePolynomial expects.
    result.set(std::vector<double>(positions.begin() + 1, positions.end() - 1), std::move(polynomials));
}

} // namespace kvr::math
