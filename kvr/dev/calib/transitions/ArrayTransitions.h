#pragma once
// The history of the stored forms of the calibration library's classes: one table of
// version transitions, and the conversion functions that rewrite an older stored array
// into the form of the row's version. Each function is named after its first row
// (version, sub number) and the class of that row.
//
// The functions edit the member array of the converted object by exact keys; a member
// that the stored form of that version must hold and does not fails the conversion of
// the whole document with the array's "Item '...' not found.". A stored number outside
// its list is logged as "Unexpected value in calibration file." into the conversion's log
// and makes the conversion impossible, after every such number of the object is logged.

#include "kvr/base/version/VersionTransition.h"

#include <cstdint>
#include <span>
#include <string>

namespace kvr::base {
class VersionTransitionContext;
}

namespace kvr::dev::calib {

// The table in registration order (101 rows, 0.81.0.0 to 1.6.1.49).
std::span<const base::VersionTransition> getCalibTransitions();
// Hands the table to the process's transition registry; later calls do nothing.
void registerArrayTransitions();

// The serial number that calibration tables of 1.6.1.49 and later get when they were
// saved without one: the model string of machine type 1 and the placeholder suffix.
std::u16string defaultMachineSerialNumber();

class ArrayTransitions {
public:
    ArrayTransitions() = delete;

    using Context = base::VersionTransitionContext;

    // Calibration tables and their parts.
    static void v1_3_0_47_2_CalibrationTable2(Context& context);
    static void v1_3_0_85_1_CalibrationTable2(Context& context);
    static void v1_3_0_89_2_CalibrationTable2(Context& context);
    static void v1_3_0_105_1_CalibrationTable2(Context& context);
    static void v1_3_0_133_1_CalibrationTable2(Context& context);
    static void v1_3_0_149_1_CalibrationTable2(Context& context);
    static void v1_6_1_49_1_CalibrationTable2(Context& context);
    static void v1_3_0_222_1_RotationTable2(Context& context);
    static void v1_3_0_111_1_SquarenessCorrection2(Context& context);

    // Step gauges, their measurement types and data.
    static void v1_3_0_55_1_StepGaugeMeasurementType(Context& context);
    static void v1_6_0_253_1_StepGaugeMeasurementType(Context& context);
    static void v1_3_0_119_1_StepGaugeMeasurementData(Context& context);
    static void v1_3_0_119_2_StepGaugeVerificationData(Context& context);
    static void v1_3_4_3_1_StepGaugeVerification(Context& context);
    static void v1_6_1_3_2_StepGaugeMeasurementData(Context& context);
    static void v1_6_1_5_2_StepGauge(Context& context);
    static void v1_6_0_233_1_StepGaugeAlignmentCtm(Context& context);
    static void v1_6_0_243_1_StepGaugeAlignment(Context& context);
    static void v1_6_0_249_3_StepGaugeMeasurementDirectionCtm(Context& context);

    // Measurements, forks, bars, probe sets and the calibration info.
    static void v1_3_0_85_2_GraniteBarMeasurementData(Context& context);
    static void v1_3_0_103_1_GraniteBarMeasurementData(Context& context);
    static void v1_3_0_145_1_GraniteBarMeasurementData(Context& context);
    static void v1_3_0_163_1_GraniteBarMeasurementData(Context& context);
    static void v1_3_2_21_1_GraniteBarMeasurementData(Context& context);
    static void v1_6_1_47_2_GraniteBarMeasurementData(Context& context);
    static void v1_3_0_89_1_MountingPositionMeasurement(Context& context);
    static void v1_3_5_7_1_MountingPositionMeasurement(Context& context);
    static void v1_3_0_143_1_Fork(Context& context);
    static void v1_3_0_147_1_BarLine(Context& context);
    static void v1_4_1_49_1_ProbeSet(Context& context);
    static void v1_6_1_43_2_CalibrationInfo(Context& context);
    static void v1_6_1_45_2_CalibrationInfo(Context& context);

    // Conversions that several classes share: the inspector became the operator, and
    // the measurement environment moved into its own record.
    static void v1_3_0_213_1_StepGaugeMeasurementData(Context& context);
    static void v1_3_0_213_2_StepGaugeVerificationData(Context& context);
    static void v1_3_0_213_3_CalibrationBar(Context& context);
    static void v1_3_0_213_4_GraniteBarMeasurementData(Context& context);
    static void v1_3_0_213_5_MountingPositionMeasurement(Context& context);
    static void v1_6_1_9_3_StepGaugeMeasurementData(Context& context);

    // Adds a movement-parameters record at the key: the velocity in the display unit of
    // velocities, acceleration and deceleration in that of accelerations.
    static void addMovementParameters(Context& context, const std::u16string& key, double velocity, double acceleration,
                                      double deceleration);
};

} // namespace kvr::dev::calib
