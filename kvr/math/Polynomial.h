#pragma once
// Polynomials with compensated evaluation, piecewise polynomials, and the natural
// cubic spline. Every operation rounds to double: the library is built without
// contracted multiply-adds, which the compensated steps rely on.

#include <cstdint>
#include <vector>

namespace kvr::math {

// Coefficients lowest power first; always at least one. "Trimmed": the highest
// coefficient is not exactly 0 unless it is the only one.
class Polynomial {
public:
    explicit Polynomial(double constant = 0.0) : coefficients_{constant} {}
    // Trimmed; no coefficients give the constant 0.
    explicit Polynomial(std::vector<double> coefficients) { setCoefficients(std::move(coefficients)); }

    const std::vector<double>& getCoefficients() const { return coefficients_; }
    // Replaces the coefficients and trims; an empty vector gives the constant 0.
    void setCoefficients(std::vector<double> coefficients);
    void trim();

    // Compensated Horner scheme.
    double getValue(double x) const;
    // The count-th derivative; the constant 0 once count reaches the coefficient count.
    void differentiate(int count);
    // p(t) becomes p(t - x0). Meant for low degrees: the factorials are 32-bit.
    void shift(double x0);

private:
    std::vector<double> coefficients_;
};

// Polynomial 0 applies below the first node, polynomial k from node k-1 (inclusive)
// to node k (exclusive), the last from the last node on.
class PiecewisePolynomial {
public:
    PiecewisePolynomial() : polynomials_(1) {}

    // Expects one polynomial more than there are nodes, and ascending nodes.
    void set(std::vector<double> nodes, std::vector<Polynomial> polynomials);
    const std::vector<double>& getNodes() const { return nodes_; }
    const std::vector<Polynomial>& getPolynomials() const { return polynomials_; }

    // The number of nodes not greater than x (binary search).
    std::uint32_t findInterval(double x) const;
    // The same number, walked from `hint`: fast for positions that move little.
    std::uint32_t findInterval(double x, std::uint32_t hint) const;
    double getValue(double x) const { return polynomials_[findInterval(x)].getValue(x); }

private:
    std::vector<double> nodes_;
    std::vector<Polynomial> polynomials_;
};

// The natural cubic spline through the points, in global coordinates; the end cubics
// extend it beyond the first and last point. Fewer than three points give the
// constant 0, the constant value or the straight line through both. Raises
// "The vectors hold ..." for vectors of unequal length and "The positions must be
// finite and strictly ascending ..." otherwise; `result` is then unchanged.
void createNaturalCubicSpline(const std::vector<double>& positions, const std::vector<double>& values,
                              PiecewisePolynomial& result);

} // namespace kvr::math
