#pragma once
// The coders of the calibration-table file: the native binary form, except that every
// real number is a 32-bit float.

#include "kvr/base/stream/BinaryEncoding.h"

namespace kvr::dev::calib {

// A double is written as the nearest 32-bit float (4 bytes).
class CalibrationEncoder : public base::NativeBinaryEncoder {
public:
    using base::NativeBinaryEncoder::write;
    std::uint32_t write(double value, base::StreamBase& stream) override;
    // The float the file holds for a double.
    static float narrow(double value);
};

// A double is read as a 32-bit float and widened.
class CalibrationDecoder : public base::NativeBinaryDecoder {
public:
    using base::NativeBinaryDecoder::read;
    std::uint32_t read(double& value, base::StreamBase& stream) override;
};

} // namespace kvr::dev::calib
