/*
 * Holds the version history of the library's stored classes as one static table, and gives it out
 * in two ways: as a span for reading and through a one-time registration with the version
 * transition system. A row ties a class UID to a version, a sub number and, where data has to
 * change, a conversion function declared elsewhere. Two helpers serve such conversions: one
 * removes a member from the array being converted, the other logs an unexpected value and marks
 * the conversion impossible. A further function supplies a default serial number text.
 */
#include "kvr/dev/calib/transitions/ArrayTransitions.h"

#include "kvr/LogItem.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/dev/calib/transitions/ArrayTransitions_p.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/mch/cmm/SerialNumber.h"

#include <iterator>
#include <mutex>

namespace kvr::dev::calib {

using namespace kvr::base;

namespace {

using K = VersionTransitionKind;
using T = ArrayTransitions;

// The stored classes of the library by their UIDs.
namespace uid {
// These constants repeat the uid members of the classes. This one and the next two match
// CompatibleCalibration, DummyCalibration and CompatibleCalibrationCtm in their header; a value
// that differed from its class would attach the rows to the wrong stored data.
constexpr std::int32_t compatibleCalibration = 0x1D0002;
constexpr std::int32_t dummyCalibration = 0x1D0003;
constexpr std::int32_t compatibleCalibrationCtm = 0x1D0004;
constexpr std::int32_t stepGaugeMeasurementType = 0x1D0005;
constexpr std::int32_t fork = 0x1D0006;
constexpr std::int32_t forks = 0x1D0007;
constexpr std::int32_t forkCollection = 0x1D0008;
constexpr std::int32_t probeSet = 0x1D0009;
constexpr std::int32_t probeSetCollection = 0x1D000A;
constexpr std::int32_t calibrationTable2 = 0x1D000B;
constexpr std::int32_t rotationTable2 = 0x1D000E;
constexpr std::int32_t translationTable2 = 0x1D000F;
constexpr std::int32_t mixedTranslationTable2 = 0x1D0010;
constexpr std::int32_t calibrationAxis2 = 0x1D0011;
constexpr std::int32_t squarenessCorrection2 = 0x1D0012;
constexpr std::int32_t stepGaugeMeasurement = 0x1D0016;
constexpr std::int32_t stepGaugeVerification = 0x1D0017;
constexpr std::int32_t stepGaugeMeasurementData = 0x1D0018;
constexpr std::int32_t stepGaugeVerificationData = 0x1D0019;
constexpr std::int32_t graniteBarMeasurement = 0x1D001A;
constexpr std::int32_t graniteBarMeasurementData = 0x1D001B;
constexpr std::int32_t mountingPositionMeasurement = 0x1D001C;
constexpr std::int32_t barLine = 0x1D001E;
constexpr std::int32_t calibrationBar = 0x1D001F;
constexpr std::int32_t calibrationBarCollection = 0x1D0020;
constexpr std::int32_t barConfiguration = 0x1D0022;
constexpr std::int32_t barConfigurationCollection = 0x1D0023;
constexpr std::int32_t calibrationBars = 0x1D0024;
constexpr std::int32_t stepGaugeBrandCtm = 0x1D002A;
constexpr std::int32_t stepGaugeCollection = 0x1D002B;
constexpr std::int32_t stepGauge = 0x1D002C;
constexpr std::int32_t stepGaugeData = 0x1D002E;
constexpr std::int32_t stepGaugeMeasurementDirectionCtm = 0x1D002F;
constexpr std::int32_t stepGaugeAlignment = 0x1D0030;
constexpr std::int32_t stepGaugeAlignmentCtm = 0x1D0031;
constexpr std::int32_t stepGaugeInfoCtm = 0x1D0032;
constexpr std::int32_t calibratingEnvironmentInfoCtm = 0x1D0033;
constexpr std::int32_t calibrationInfo = 0x1D0034;
} // namespace uid

// Data of a calibration table, axis or rotation table from before 1.3.0.77 is never
// converted. Each Limited row follows, at its version, the Read and Write rows of the
// classes whose data its function creates or moves, of this library or of another one
// at sub numbers of their own; the reference rows of the 1.4 branch stand for their 1.3
// originals.
const VersionTransition* table()
{
    using namespace uid;
    static const VersionTransition rows[] = {
        {K::Birth, compatibleCalibration, {0, 81, 0, 0}, 34},
        {K::Birth, compatibleCalibrationCtm, {0, 81, 0, 0}, 35},
        {K::Birth, dummyCalibration, {0, 81, 0, 0}, 36},
        {K::Birth, stepGaugeMeasurementType, {1, 3, 0, 12}, 1},
        {K::Birth, fork, {1, 3, 0, 17}, 1},
        {K::Birth, forkCollection, {1, 3, 0, 17}, 2},
        {K::Birth, forks, {1, 3, 0, 17}, 3},
        {K::Birth, probeSet, {1, 3, 0, 17}, 4},
        {K::Birth, probeSetCollection, {1, 3, 0, 17}, 5},
        {K::Birth, calibrationTable2, {1, 3, 0, 36}, 2},
        {K::Birth, rotationTable2, {1, 3, 0, 36}, 3},
        {K::Birth, translationTable2, {1, 3, 0, 36}, 4},
        {K::Birth, calibrationAxis2, {1, 3, 0, 36}, 5},
        {K::Birth, mixedTranslationTable2, {1, 3, 0, 36}, 6},
        {K::Birth, squarenessCorrection2, {1, 3, 0, 36}, 7},
        {K::Limited, calibrationTable2, {1, 3, 0, 47}, 2, T::v1_3_0_47_2_CalibrationTable2},
        {K::Birth, stepGaugeMeasurement, {1, 3, 0, 54}, 1},
        {K::Birth, stepGaugeMeasurementData, {1, 3, 0, 54}, 2},
        {K::Birth, stepGaugeVerification, {1, 3, 0, 54}, 3},
        {K::Birth, stepGaugeVerificationData, {1, 3, 0, 54}, 4},
        {K::Transition, stepGaugeMeasurementType, {1, 3, 0, 55}, 1, T::v1_3_0_55_1_StepGaugeMeasurementType},
        {K::Birth, graniteBarMeasurement, {1, 3, 0, 59}, 1},
        {K::Birth, graniteBarMeasurementData, {1, 3, 0, 59}, 2},
        {K::Birth, mountingPositionMeasurement, {1, 3, 0, 75}, 1},
        {K::Transition, calibrationTable2, {1, 3, 0, 77}, 1, base::markConversionImpossible},
        {K::Transition, calibrationAxis2, {1, 3, 0, 77}, 2, base::markConversionImpossible},
        {K::Transition, rotationTable2, {1, 3, 0, 77}, 3, base::markConversionImpossible},
        {K::Transition, calibrationTable2, {1, 3, 0, 85}, 1, T::v1_3_0_85_1_CalibrationTable2},
        {K::Transition, graniteBarMeasurementData, {1, 3, 0, 85}, 2, T::v1_3_0_85_2_GraniteBarMeasurementData},
        {K::Transition, mountingPositionMeasurement, {1, 3, 0, 89}, 1, T::v1_3_0_89_1_MountingPositionMeasurement},
        {K::Transition, calibrationTable2, {1, 3, 0, 89}, 2, T::v1_3_0_89_2_CalibrationTable2},
        {K::Transition, graniteBarMeasurementData, {1, 3, 0, 103}, 1, T::v1_3_0_103_1_GraniteBarMeasurementData},
        {K::Transition, calibrationTable2, {1, 3, 0, 105}, 1, T::v1_3_0_105_1_CalibrationTable2},
        {K::Transition, squarenessCorrection2, {1, 3, 0, 111}, 1, T::v1_3_0_111_1_SquarenessCorrection2},
        {K::Transition, stepGaugeMeasurementData, {1, 3, 0, 119}, 1, T::v1_3_0_119_1_StepGaugeMeasurementData},
        {K::Transition, stepGaugeVerificationData, {1, 3, 0, 119}, 2, T::v1_3_0_119_2_StepGaugeVerificationData},
        {K::Transition, calibrationTable2, {1, 3, 0, 133}, 1, T::v1_3_0_133_1_CalibrationTable2},
        {K::Birth, barConfiguration, {1, 3, 0, 141}, 1},
        {K::Birth, barConfigurationCollection, {1, 3, 0, 141}, 2},
        {K::Birth, barLine, {1, 3, 0, 141}, 3},
        {K::Birth, calibrationBar, {1, 3, 0, 141}, 4},
        {K::Birth, calibrationBarCollection, {1, 3, 0, 141}, 5},
        {K::Birth, calibrationBars, {1, 3, 0, 141}, 6},
        {K::Transition, fork, {1, 3, 0, 143}, 1, T::v1_3_0_143_1_Fork},
        {K::Transition, graniteBarMeasurementData, {1, 3, 0, 145}, 1, T::v1_3_0_145_1_GraniteBarMeasurementData},
        {K::Transition, barLine, {1, 3, 0, 147}, 1, T::v1_3_0_147_1_BarLine},
        {K::Transition, calibrationTable2, {1, 3, 0, 149}, 1, T::v1_3_0_149_1_CalibrationTable2},
        {K::Transition, graniteBarMeasurementData, {1, 3, 0, 163}, 1, T::v1_3_0_163_1_GraniteBarMeasurementData},
        {K::Transition, stepGaugeMeasurementData, {1, 3, 0, 213}, 1, T::v1_3_0_213_1_StepGaugeMeasurementData},
        {K::Transition, stepGaugeVerificationData, {1, 3, 0, 213}, 2, T::v1_3_0_213_2_StepGaugeVerificationData},
        {K::Transition, calibrationBar, {1, 3, 0, 213}, 3, T::v1_3_0_213_3_CalibrationBar},
        {K::Transition, graniteBarMeasurementData, {1, 3, 0, 213}, 4, T::v1_3_0_213_4_GraniteBarMeasurementData},
        {K::Transition, mountingPositionMeasurement, {1, 3, 0, 213}, 5, T::v1_3_0_213_5_MountingPositionMeasurement},
        {K::Transition, rotationTable2, {1, 3, 0, 222}, 1, T::v1_3_0_222_1_RotationTable2},
        {K::Transition, translationTable2, {1, 3, 0, 222}, 2, T::v1_3_0_222_1_RotationTable2},
        {K::Transition, graniteBarMeasurementData, {1, 3, 2, 21}, 1, T::v1_3_2_21_1_GraniteBarMeasurementData},
        {K::Transition, stepGaugeVerification, {1, 3, 4, 3}, 1, T::v1_3_4_3_1_StepGaugeVerification},
        {K::Transition, mountingPositionMeasurement, {1, 3, 5, 7}, 1, T::v1_3_5_7_1_MountingPositionMeasurement},
        {K::TransitionRef, stepGaugeVerification, {1, 4, 0, 5}, 1, nullptr, {1, 3, 4, 3}, 1},
        {K::TransitionRef, mountingPositionMeasurement, {1, 4, 0, 35}, 1, nullptr, {1, 3, 5, 7}, 1},
        {K::Transition, probeSet, {1, 4, 1, 49}, 1, T::v1_4_1_49_1_ProbeSet},
        {K::Birth, stepGaugeCollection, {1, 6, 0, 203}, 1},
        {K::Birth, stepGauge, {1, 6, 0, 209}, 1},
        {K::Birth, stepGaugeData, {1, 6, 0, 215}, 1},
        {K::Birth, stepGaugeAlignment, {1, 6, 0, 221}, 1},
        {K::Birth, stepGaugeAlignmentCtm, {1, 6, 0, 227}, 1},
        {K::Transition, stepGaugeAlignmentCtm, {1, 6, 0, 233}, 1, T::v1_6_0_233_1_StepGaugeAlignmentCtm},
        {K::Birth, stepGaugeBrandCtm, {1, 6, 0, 239}, 1},
        {K::Birth, stepGaugeMeasurementDirectionCtm, {1, 6, 0, 241}, 1},
        {K::Transition, stepGaugeAlignment, {1, 6, 0, 243}, 1, T::v1_6_0_243_1_StepGaugeAlignment},
        {K::Write, stepGaugeAlignmentCtm, {1, 6, 0, 249}, 2},
        {K::Limited,
         stepGaugeMeasurementDirectionCtm,
         {1, 6, 0, 249},
         3,
         T::v1_6_0_249_3_StepGaugeMeasurementDirectionCtm},
        {K::Read, stepGaugeMeasurementDirectionCtm, {1, 6, 0, 251}, 1},
        {K::Read, stepGaugeBrandCtm, {1, 6, 0, 251}, 2},
        {K::Transition, stepGaugeMeasurementType, {1, 6, 0, 253}, 1, T::v1_6_0_253_1_StepGaugeMeasurementType},
        {K::Birth, stepGaugeInfoCtm, {1, 6, 0, 255}, 1},
        {K::Read, stepGaugeInfoCtm, {1, 6, 1, 3}, 1},
        {K::Limited, stepGaugeMeasurementData, {1, 6, 1, 3}, 2, T::v1_6_1_3_2_StepGaugeMeasurementData},
        {K::Read, stepGaugeInfoCtm, {1, 6, 1, 5}, 1},
        {K::Limited, stepGauge, {1, 6, 1, 5}, 2, T::v1_6_1_5_2_StepGauge},
        {K::Birth, calibratingEnvironmentInfoCtm, {1, 6, 1, 7}, 1},
        {K::Read, calibratingEnvironmentInfoCtm, {1, 6, 1, 9}, 1},
        {K::Limited, stepGaugeMeasurementData, {1, 6, 1, 9}, 3, T::v1_6_1_9_3_StepGaugeMeasurementData},
        {K::Read, calibratingEnvironmentInfoCtm, {1, 6, 1, 11}, 1},
        {K::Limited, stepGaugeVerificationData, {1, 6, 1, 11}, 3, T::v1_6_1_9_3_StepGaugeMeasurementData},
        {K::Read, calibratingEnvironmentInfoCtm, {1, 6, 1, 13}, 1},
        {K::Limited, calibrationBar, {1, 6, 1, 13}, 3, T::v1_6_1_9_3_StepGaugeMeasurementData},
        {K::Read, calibratingEnvironmentInfoCtm, {1, 6, 1, 15}, 1},
        {K::Limited, graniteBarMeasurementData, {1, 6, 1, 15}, 3, T::v1_6_1_9_3_StepGaugeMeasurementData},
        {K::Read, calibratingEnvironmentInfoCtm, {1, 6, 1, 17}, 1},
        {K::Limited, mountingPositionMeasurement, {1, 6, 1, 17}, 3, T::v1_6_1_9_3_StepGaugeMeasurementData},
        {K::Birth, calibrationInfo, {1, 6, 1, 19}, 1},
        {K::Read, calibratingEnvironmentInfoCtm, {1, 6, 1, 25}, 1},
        {K::Limited, calibrationInfo, {1, 6, 1, 25}, 3, T::v1_6_1_9_3_StepGaugeMeasurementData},
        {K::Read, stepGaugeInfoCtm, {1, 6, 1, 27}, 1},
        {K::Limited, stepGaugeVerificationData, {1, 6, 1, 27}, 2, T::v1_6_1_3_2_StepGaugeMeasurementData},
        {K::Limited, calibrationInfo, {1, 6, 1, 43}, 2, T::v1_6_1_43_2_CalibrationInfo},
        {K::Limited, calibrationInfo, {1, 6, 1, 45}, 2, T::v1_6_1_45_2_CalibrationInfo},
        {K::Read, probeSet, {1, 6, 1, 47}, 1},
        {K::Limited, graniteBarMeasurementData, {1, 6, 1, 47}, 2, T::v1_6_1_47_2_GraniteBarMeasurementData},
        {K::Transition, calibrationTable2, {1, 6, 1, 49}, 1, T::v1_6_1_49_1_CalibrationTable2},
    };
    // Stops the build when a row is added or dropped without adjusting the count. The array's size
    // is lost once the function returns a plain pointer, so callers depend on a separate number.
    static_assert(std::size(rows) == 101);
    return rows;
}

// Must equal the number asserted above, because the span and the registration both take their
// length from here: a smaller value would drop the last rows, a larger one would read past the
// array.
constexpr std::uint32_t rowCount = 101;

} // namespace

// The span views the function-local static array and copies nothing, so it stays valid until the
// program's static objects are destroyed.
std::span<const VersionTransition> getCalibTransitions() { return {table(), rowCount}; }

void registerArrayTransitions()
{
    static std::once_flag registered;
    // Repeated and concurrent calls register the rows once, and a caller arriving during the first
    // registration waits for it. If the registration throws, the flag stays unset and the next
    // call tries again.
    std::call_once(registered, [] { registerTransitions(table(), rowCount); });
}

std::u16string defaultMachineSerialNumber()
{
    // The text is produced by SerialNumber's own formatting instead of being spelled out here, so
    // it follows that class if its format changes.
    return mch::cmm::SerialNumber(1, mch::cmm::SerialNumber::placeholderSuffix).toWString();
}

} // namespace kvr::dev::calib

namespace kvr::dev::calib::transitions {

// Works on the context's current array, which must exist because it is dereferenced without a
// test. The id names a direct member of that array.
void removeMember(VersionTransitionContext& context, const std::u16string& id)
{
    // The stored type picks the route: a member of valueType is removed through the context, which
    // wants a path and so gets the id wrapped by pathOf; any other type is removed from the array
    // directly, with a silent notification argument.
    if (context.getArray()->getType(id) == Array::valueType)
        context.removeElement(pathOf(id));
    else
        context.getArray()->remove(id, silent());
}

// The site comes from the caller, so the log entry names the conversion that met the value and not
// this helper. Nothing is thrown: control returns to the caller, which has to end its own work.
void reportUnexpectedValue(VersionTransitionContext& context, const LogLocation& site)
{
    // A context may have no log; the message is then dropped.
    if (const SmartPointer<LogSequence> log = context.getLog())
        log->add(LogItem(LogTextBase(&cat::MSG_UnexpectedValue), site, LogTypeError), Iid::null());
    // Stands outside the test so that the conversion is marked impossible with or without a log.
    context.setImpossible(true);
}

} // namespace kvr::dev::calib::transitions
