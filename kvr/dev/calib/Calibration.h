#pragma once
// A calibration of the older model: it is stored as a small properties object plus data
// of its own in an archive, and corrects machine positions or undoes the correction.

#include "kvr/Identifiable.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/math/Vector3DBase.h"

namespace kvr::os {
class WindowsPath;
} // namespace kvr::os

namespace kvr::util {
class Archive;
} // namespace kvr::util

namespace kvr::dev {
class PropertiesCtm;
} // namespace kvr::dev

namespace kvr::dev::calib {

class Calibration : public Identifiable {
public:
    static constexpr Uid uid = 0x1D0001;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"Calibration"; }

    // Writes the data below `basePath` in the archive and answers the properties object
    // that tells where it went; empty for a calibration without data.
    virtual base::SmartPointer<PropertiesCtm> store(util::Archive& archive, const os::WindowsPath& basePath) const = 0;
    // Reads the data that `properties` (written by store) names below `basePath`.
    virtual void load(const base::SmartPointer<PropertiesCtm>& properties, util::Archive& archive,
                      const os::WindowsPath& basePath) = 0;
    // The position measured on the machine's scales to the corrected position in a
    // right-angled frame; the hysteresis factors scale the hysteresis part of each axis.
    virtual void correct(const math::Vector3DBase& leverArmOffset, math::Vector3DBase& position) const;
    virtual void correct(const math::Vector3DBase& hysteresis, const math::Vector3DBase& leverArmOffset,
                         math::Vector3DBase& position) const = 0;
    // The approximate inverse of correct.
    virtual void uncorrect(const math::Vector3DBase& leverArmOffset, math::Vector3DBase& position) const;
    virtual void uncorrect(const math::Vector3DBase& hysteresis, const math::Vector3DBase& leverArmOffset,
                           math::Vector3DBase& position) const = 0;
};

} // namespace kvr::dev::calib
