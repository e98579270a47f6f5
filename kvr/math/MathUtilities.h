#pragma once
// Small numeric helpers of the math library: finiteness, angles, rounding, powers and
// the runtime library's random numbers.

#include <cstdint>

namespace kvr::math {

// The angle constants: pi/4 is atan(1), each further one the double of the previous.
inline constexpr double quarterPi = 0.78539816339744830962;
inline constexpr double halfPi = 2.0 * quarterPi;
inline constexpr double pi = 2.0 * halfPi;
inline constexpr double twoPi = 2.0 * pi;
// The square root of 2^-52.
inline constexpr double sqrtEpsilon = 1.4901161193847656e-08;
// 2^-52: the relative spacing of doubles at 1.
inline constexpr double epsilon = 2.220446049250313e-16;

bool isFinite(double x);
// degrees * (atan(1) / 45).
double degreesToRadians(double degrees);
// a * b^n by repeated squaring (of 1/b for negative n); 0 when b is 0 and n is not;
// a when n is 0.
double powerOf(double a, double b, int n);
// floor(x * 10^n + 0.5) / 10^n.
double roundToDecimals(double x, int decimals);

// The runtime library's generator, 15 random bits per call.
void setRandomSeed(std::uint32_t seed);
bool randomBool();
// 30 random bits from two calls, the first one's in the high half.
std::uint32_t randomInt30();
// a + (randomInt30() / (2^30 - 1)) * (b - a).
double randomDouble(double a, double b);
// The current time in seconds since 1970, its low 32 bits.
std::uint32_t timeSeed();

} // namespace kvr::math
