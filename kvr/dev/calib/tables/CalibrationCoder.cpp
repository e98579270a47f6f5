#include "kvr/dev/calib/tables/CalibrationCoder.h"

#include <cmath>
#include <limits>

namespace kvr::dev::calib {

std::uint32_t CalibrationEncoder::write(double value, base::StreamBase& stream)
{
    // Beyond the float range the nearest float is the infinity of that sign.
    constexpr double largest = std::numeric_limits<float>::max();
    float narrow = 0.0F;
    if (std::isnan(value) || std::fabs(value) <= largest)
        narrow = static_cast<float>(value);
    else
        narrow = value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return base::NativeBinaryEncoder::write(narrow, stream);
}

std::uint32_t CalibrationDecoder::read(double& value, base::StreamBase& stream)
{
    float narrow = 0.0F;
    const std::uint32_t count = base::NativeBinaryDecoder::read(narrow, stream);
    value = narrow;
    return count;
}

} // namespace kvr::dev::calib
