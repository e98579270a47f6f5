#pragma once
// The calibration of the current model as stored data: the times and validity of the
// static and dynamic calibration, the squareness of the three coordinate planes, the
// mounting position of the measuring device, the machine's serial number and, for each
// machine axis, six correction tables over the position along it.

#include "kvr/AnsiTime.h"
#include "kvr/base/data/Storable.h"
#include "kvr/dev/calib/tables/BaseTable2.h"
#include "kvr/math/Matrix.h"
#include "kvr/math/Vector3DBase.h"
#include "kvr/mch/cmm/SerialNumber.h"

#include <array>
#include <cstdint>

namespace kvr::dev::calib {

// The squareness angles of the planes XY, XZ and YZ (radians) for the static and the
// dynamic behaviour, each with its completion state, and for each device type the
// squareness matrix and its inverse computed from them.
class SquarenessCorrection2 : public base::Storable {
public:
    static constexpr Uid uid = 0x1D0012;

    // The kinds of angle that getAngle gives.
    enum AngleKind : std::int32_t { StaticAngle = 0, DynamicOffsetAngle = 1, DynamicAngle = 3 };

    struct Plane {
        double staticAngle = 0.0;
        double dynamicOffset = 0.0;
        std::int32_t staticState = StateEmpty;
        std::int32_t dynamicState = StateEmpty;
        bool operator==(const Plane&) const = default;
    };

    SquarenessCorrection2();
    SquarenessCorrection2(const SquarenessCorrection2& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"SquarenessCorrection2"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // Plane by plane: "Static", "DynamicOffset", "InitializationStatic" and
    // "InitializationDynamic" followed by the plane's name.
    void addToArray(base::Array& array) const override;
    // The matrices are computed again before it returns.
    void fromArray(const base::Array& array, bool notify) override;

    // The angle of the kind into `angle`, and its completion state. Any other kind or
    // plane: empty, and `angle` untouched.
    CompletionState getAngle(std::int32_t kind, std::uint32_t plane, double& angle) const;
    // The angle kind of a device type: static, dynamic, or a kind that gives nothing.
    static std::int32_t angleKindOf(std::int32_t deviceType);

    const Plane& getPlane(std::uint32_t plane) const { return planes_.at(plane); }
    // Stores the plane and computes the matrices again.
    void setPlane(std::uint32_t plane, const Plane& values);
    // Both matrix pairs from the angles; entries are infinite or not a number where
    // the angles allow no squareness matrix.
    void computeMatrices();
    // The matrix and inverse of the static or dynamic device type.
    const math::UpperTriangle& getMatrix(std::int32_t deviceType) const;
    const math::UpperTriangle& getInverse(std::int32_t deviceType) const;

private:
    std::array<Plane, 3> planes_{};
    std::array<math::UpperTriangle, 2> matrices_;
    std::array<math::UpperTriangle, 2> inverses_;
};

// One machine axis: its flags, the offset of its calibration centre and the rotations
// about and translations along X, Y and Z over the position along the axis. The
// translation along the axis itself is a mixed translation table.
class CalibrationAxis2 : public base::Storable {
public:
    static constexpr Uid uid = 0x1D0011;

    // Axis 0 X, 1 Y, 2 Z; new, empty tables.
    explicit CalibrationAxis2(std::int32_t axis = 0);
    // A deep copy of every table.
    CalibrationAxis2(const CalibrationAxis2& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"CalibrationAxis2"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    void addToArray(base::Array& array) const override;
    // Replaces the six tables by those read. A table of another class, or a translation
    // along the axis itself that is not a mixed one: "Incompatible types."; an axis
    // index outside 0 to 2: "Unexpected value in calibration file.". Nothing changes then.
    void fromArray(const base::Array& array, bool notify) override;

    std::int32_t getAxis() const { return axis_; }
    bool isNegative() const { return negative_; }
    void setNegative(bool negative) { negative_ = negative; }
    bool isFixed(std::uint32_t component) const { return fixed_.at(component); }
    void setFixed(std::uint32_t component, bool fixed) { fixed_.at(component) = fixed; }
    // A length in millimetres.
    double getCenterPositionOffset() const { return centerPositionOffset_; }
    void setCenterPositionOffset(double offset) { centerPositionOffset_ = offset; }

    RotationTable2& getRotation(std::uint32_t component) const { return *rotations_.at(component); }
    TranslationTable2& getTranslation(std::uint32_t component) const { return *translations_.at(component); }
    // The translation along the axis itself.
    MixedTranslationTable2& getMixedTranslation() const;

private:
    std::int32_t axis_;
    bool negative_ = false;
    std::array<bool, 3> fixed_{};
    double centerPositionOffset_ = 0.0;
    std::array<base::SmartPointer<RotationTable2>, 3> rotations_;
    std::array<base::SmartPointer<TranslationTable2>, 3> translations_;
};

class CalibrationTable2 : public base::Storable {
public:
    static constexpr Uid uid = 0x1D000B;

    // Both calibration times now, no marks, a new squareness correction, the mounting
    // position 0, 0, 0 and not set, new axes X, Y and Z, the default serial number.
    CalibrationTable2();
    // A deep copy of the squareness correction and of every axis.
    CalibrationTable2(const CalibrationTable2& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"CalibrationTable2"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    void addToArray(base::Array& array) const override;
    // Replaces the squareness correction and the axes by those read. An object or nested
    // array of another class: "Incompatible types."; a serial number that no machine type
    // accepts fails as the serial number does. Nothing changes then.
    void fromArray(const base::Array& array, bool notify) override;

    std::int32_t getOrigin() const { return origin_; }
    void setOrigin(std::int32_t origin) { origin_ = origin; }
    const AnsiTime& getStaticTime() const { return staticTime_; }
    void setStaticTime(const AnsiTime& time) { staticTime_ = time; }
    const AnsiTime& getDynamicTime() const { return dynamicTime_; }
    void setDynamicTime(const AnsiTime& time) { dynamicTime_ = time; }
    bool getStaticInvalidMark() const { return staticInvalidMark_; }
    void setStaticInvalidMark(bool mark) { staticInvalidMark_ = mark; }
    bool getDynamicInvalidMark() const { return dynamicInvalidMark_; }
    void setDynamicInvalidMark(bool mark) { dynamicInvalidMark_ = mark; }
    const base::SmartPointer<SquarenessCorrection2>& getSquareness() const { return squareness_; }
    void setSquareness(const base::SmartPointer<SquarenessCorrection2>& squareness) { squareness_ = squareness; }
    std::int32_t getMountingPositionSet() const { return mountingPositionSet_; }
    void setMountingPositionSet(std::int32_t set) { mountingPositionSet_ = set; }
    const math::Vector3DBase& getMountingPosition() const { return mountingPosition_; }
    void setMountingPosition(const math::Vector3DBase& position) { mountingPosition_ = position; }
    const base::SmartPointer<CalibrationAxis2>& getAxis(std::uint32_t axis) const { return axes_.at(axis); }
    void setAxis(std::uint32_t axis, const base::SmartPointer<CalibrationAxis2>& value) { axes_.at(axis) = value; }
    const mch::cmm::SerialNumber& getSerialNumber() const { return serialNumber_; }
    void setSerialNumber(const mch::cmm::SerialNumber& serialNumber) { serialNumber_ = serialNumber; }

private:
    std::int32_t origin_ = 0;
    AnsiTime staticTime_;
    AnsiTime dynamicTime_;
    bool staticInvalidMark_ = false;
    bool dynamicInvalidMark_ = false;
    base::SmartPointer<SquarenessCorrection2> squareness_;
    std::int32_t mountingPositionSet_ = 0;
    math::Vector3DBase mountingPosition_;
    std::array<base::SmartPointer<CalibrationAxis2>, 3> axes_;
    mch::cmm::SerialNumber serialNumber_;
};

} // namespace kvr::dev::calib
