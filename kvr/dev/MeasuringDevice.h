#pragma once
// What the program asks of a device of the machine: a real device says whether it is
// there and whether it is only simulated; a measuring device also names its kind and
// the offset of its measuring point from the machine's reference point.

#include "kvr/dev/MeasurementDeviceType.h"
#include "kvr/math/Vector3DBase.h"

namespace kvr::dev {

class RealDevice {
public:
    virtual ~RealDevice() = default;

    virtual bool isAvailable() const = 0;
    virtual bool isSimulated() const = 0;

protected:
    RealDevice() = default;
    RealDevice(const RealDevice&) = default;
    RealDevice& operator=(const RealDevice&) = default;
};

class MeasuringDevice : public RealDevice {
public:
    virtual MeasurementDeviceType::Enum getMeasurementDeviceType() const = 0;
    // Millimetres, in machine coordinates.
    virtual void getOffset(math::Vector3DBase& offset) const = 0;

protected:
    MeasuringDevice() = default;
    MeasuringDevice(const MeasuringDevice&) = default;
    MeasuringDevice& operator=(const MeasuringDevice&) = default;
};

} // namespace kvr::dev
