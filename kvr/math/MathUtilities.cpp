/*
 * Small numeric helpers without a common data structure. Rounding gets its power of ten from
 * powerOf, and the random functions draw on the C library's single generator, so seeding it
 * affects other users of std::rand in the process too.
 */
#include "kvr/math/MathUtilities.h"

#include "kvr/AnsiTime.h"

#include <cmath>
#include <cstdlib>

namespace kvr::math {

bool isFinite(double x) { return std::isfinite(x); }

double degreesToRadians(double degrees)
{
    static const double factor = std::atan(1.0) / 45.0;
    return degrees * factor;
}

double powerOf(double a, double b, int n)
{
    if (n == 0)
        return a;
    if (b == 0.0)
        return 0.0;
    // The magnitude as unsigned, so that the most negative exponent has one too.
    unsigned int exponent = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
    double base = n < 0 ? 1.0 / b : b;
    double result = a;
    while (exponent != 0) {
        // For n = 5, binary 101, the result takes b and then b^4.
        if (exponent & 1u)
            result *= base;
        exponent >>= 1;
        // The square after the last bit is skipped; it would be unused and could overflow.
        if (exponent != 0)
            base *= base;
    }
    return result;
}

double roundToDecimals(double x, int decimals)
{
    const double p = powerOf(1.0, 10.0, decimals);
    // Halves go towards positive infinity: with 0 decimals, 2.5 gives 3 and -2.5 gives -2.
    return std::floor(x * p + 0.5) / p;
}

void setRandomSeed(std::uint32_t seed) { std::srand(seed); }

bool randomBool() { return (std::rand() & 1) != 0; }

std::uint32_t randomInt30()
{
    // Separate statements fix which call supplies the high half; inside one expression the order
    // would be unspecified.
    const auto high = static_cast<std::uint32_t>(std::rand() & 0x7FFF);
    const auto low = static_cast<std::uint32_t>(std::rand() & 0x7FFF);
    return (high << 15) | low;
}

double randomDouble(double a, double b) { return a + (static_cast<double>(randomInt30()) / 1073741823.0) * (b - a); }

std::uint32_t timeSeed() { return static_cast<std::uint32_t>(AnsiTime().getTime()); }

} // namespace kvr::math
