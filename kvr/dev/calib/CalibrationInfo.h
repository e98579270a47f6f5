#pragma once
// The settings that steer the machine's calibration: the limits of the basic
// calibration measurement with the fork and of its calculation, the margins and
// verification steps of the calibration with the step gauge, the movement parameters of
// the calibration moves, the step-gauge measuring type and the environment. The
// elements come with stored data (older data gets them from its conversions); the
// object answers typed getters, builds the parameter groups through which they are
// edited and a one-line summary.

#include "kvr/base/custom/Structured.h"
#include "kvr/dev/MovementParameters.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementType.h"

#include <cstdint>
#include <string>

namespace kvr::dev::calib {

class CalibrationInfo : public base::Structured {
public:
    static constexpr Uid uid = 0x1D0034;

    static constexpr char16_t lockedAxisLimitKey[] = u"Locked Axis Limit";
    static constexpr char16_t additionalDeviationAxialKey[] = u"Additional Deviation Axial";
    static constexpr char16_t additionalDeviationPerpendicularKey[] = u"Additional Deviation Perpendicular";
    static constexpr char16_t maximalDistanceAxialKey[] = u"Maximal Distance Axial";
    static constexpr char16_t maximalDeviationAxialOneMmKey[] = u"Maximal Deviation Axial (1mm)";
    static constexpr char16_t maximalDeviationAxialTenthMmKey[] = u"Maximal Deviation Axial (0.1mm)";
    static constexpr char16_t maximalDistancePerpendicularKey[] = u"Maximal Distance Perpendicular";
    static constexpr char16_t probeValueToleranceKey[] = u"Probe Value Tolerance";
    static constexpr char16_t minimumProbeValueKey[] = u"Minimum Probe Value";
    static constexpr char16_t maximumProbeValueKey[] = u"Maximum Probe Value";
    static constexpr char16_t softwareLimitMarginKey[] = u"Software Limit Margin";
    static constexpr char16_t videoTableLimitMarginKey[] = u"Video Table Limit Margin";
    static constexpr char16_t verificationZzOffsetStepsKey[] = u"Verification ZZ Offset Steps";
    static constexpr char16_t useMachineDefaultZOffsetKey[] = u"Use Machine Default Z Offset";
    static constexpr char16_t zOffsetKey[] = u"Z Offset";
    static constexpr char16_t backLightIntensityKey[] = u"Back Light Intensity";
    static constexpr char16_t stepGaugeMeasuringTypeKey[] = u"Step Gauge Measuring Type";
    static constexpr char16_t environmentKey[] = u"Calibrating Environment Info";
    static constexpr char16_t touchMovementKey[] = u"Touch Movement";
    static constexpr char16_t backoffMovementKey[] = u"Backoff Movement";
    static constexpr char16_t linkMovementKey[] = u"Link Movement";
    static constexpr char16_t videoMovementKey[] = u"Video Movement";

    // No elements: they come with stored data.
    CalibrationInfo() = default;
    CalibrationInfo(const CalibrationInfo& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"CalibrationInfo"; }

    // Lengths in millimetres. A missing element: "Item '...' not found."; a nested
    // object of another class: "Incompatible types.".
    double getLockedAxisLimit() const { return getDoubleLocked(lockedAxisLimitKey); }
    double getAdditionalDeviationAxial() const { return getDoubleLocked(additionalDeviationAxialKey); }
    double getAdditionalDeviationPerpendicular() const { return getDoubleLocked(additionalDeviationPerpendicularKey); }
    double getMaximalDistanceAxial() const { return getDoubleLocked(maximalDistanceAxialKey); }
    double getMaximalDeviationAxialOneMm() const { return getDoubleLocked(maximalDeviationAxialOneMmKey); }
    double getMaximalDeviationAxialTenthMm() const { return getDoubleLocked(maximalDeviationAxialTenthMmKey); }
    double getMaximalDistancePerpendicular() const { return getDoubleLocked(maximalDistancePerpendicularKey); }
    double getProbeValueTolerance() const { return getDoubleLocked(probeValueToleranceKey); }
    double getMinimumProbeValue() const { return getDoubleLocked(minimumProbeValueKey); }
    double getMaximumProbeValue() const { return getDoubleLocked(maximumProbeValueKey); }
    double getSoftwareLimitMargin() const { return getDoubleLocked(softwareLimitMarginKey); }
    double getVideoTableLimitMargin() const { return getDoubleLocked(videoTableLimitMarginKey); }
    double getZOffset() const { return getDoubleLocked(zOffsetKey); }
    std::uint32_t getVerificationZzOffsetSteps() const;
    void getCalibratingEnvironmentInfo(CalibratingEnvironmentInfo& info) const;
    // Empty when the element holds nothing.
    base::SmartPointer<const StepGaugeMeasurementType> getStepGaugeMeasuringType() const;
    // One of the four movement keys.
    MovementParameters getMovementParameters(const char16_t* movementKey) const;

    // The step-gauge measuring type and the environment (each as a nested set over its
    // own object), the back light intensity, then the groups H1 to H5 and the Z offset,
    // which are editable and visible whatever the options say. The parameter of a
    // member the object does not hold is left out, so that data converted from an
    // older version, which lacks some of them, can be edited.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // "Temperature" and the temperature of the environment.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;

private:
    double getDoubleLocked(const char16_t* key) const;
    // The nested object of the class under the key, read under the shared lock; empty
    // when the element holds nothing.
    template <class Target>
    base::SmartPointer<Target> getNested(const char16_t* key) const;
    bool holds(const char16_t* key) const;
};

} // namespace kvr::dev::calib
