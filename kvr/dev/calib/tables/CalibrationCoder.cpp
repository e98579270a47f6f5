#include "kvr/dev/calib/tables/CalibrationCoder.h"

#include <cmath>
#include <limits>

namespace kvr::dev::calib {

float CalibrationEncoder::narrow(double value)
{
    // The nearest float, as the hardware rounds: up to half a float step (2^103)
    // beyond the largest float that is the largest float, from there on (the tie
    // included, as it goes to the even neighbour 2^128) the infinity of that sign. A
    // value beyond the float range must not reach the cast, whose result is undefined.
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr double roundsToInfinity = double(largest) + 0x1p103;
    if (std::isnan(value) || std::fabs(value) <= largest)
        return static_cast<float>(value);
    if (std::fabs(value) < roundsToInfinity)
        return value > 0.0 ? largest : -largest;
    return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

std::uint32_t CalibrationEncoder::write(double value, base::StreamBase& stream)
{
    return base::NativeBinaryEncoder::write(narrow(value), stream);
}

std::uint32_t CalibrationDecoder::read(double& value, base::StreamBase& stream)
{
    float narrow = 0.0F;
    const std::uint32_t count = base::NativeBinaryDecoder::read(narrow, stream);
    value = narrow;
    return count;
}

} // namespace kvr::dev::calib
