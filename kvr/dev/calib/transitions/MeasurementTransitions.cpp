// Granite-bar and mounting-position measurements, forks, bar lines, probe sets and the
// calibration info; and the conversions that several of these classes share.

#include "kvr/StringConverter.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/dev/calib/transitions/ArrayTransitions_p.h"
#include "kvr/dev/calib/ProbeSet.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"

namespace kvr::dev::calib {

using namespace kvr::base;
using namespace kvr::dev::calib::transitions;

namespace {

// The forks built into the product; a stored fork of one of these geometries learns
// its edge-to-midpoint distance from it. Millimetres.
struct ForkGeometry {
    // Compared with the stored ProbeDistance by exact equality, so a fork stored as 105.5 matches
    // no row.
    double probeDistance;
    // The result of a match; it takes no part in the comparison.
    double edgeMidpointDistance;
    // In the order x, y, z, which sameDisplacement relies on when it reads the coordinates by key.
    double shank1[3];
    double shank2[3];
};

// The all-zero row gives 0.0, the same as a fork that matches nothing. A new row must differ from
// the earlier ones in its distance or a shank, because the first match wins.
constexpr ForkGeometry builtInForks[] = {
    {0.0, 0.0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    {105.0, 63.0, {10.0, 10.0, -50.0}, {-45.0, 0.0, -54.0}},
    {220.0, 118.0, {0.0, 0.0, -50.0}, {-78.0, 0.0, -54.0}},
};

// Exact comparison without tolerance. Evaluation stops at the first coordinate that differs, so
// the later keys are not read then.
bool sameDisplacement(const Array& displacement, const double (&expected)[3])
{
    return displacement.getDouble(u"x") == expected[0] && displacement.getDouble(u"y") == expected[1] &&
           displacement.getDouble(u"z") == expected[2];
}

// Only the key changes and the value stays. The later v1_6_1_9_3_StepGaugeMeasurementData reads
// the name under "Operator", so step gauge data that still says "Inspector" has to pass through
// here first.
void renameInspector(VersionTransitionContext& context)
{
    context.getArray()->setId(u"Inspector", u"Operator", silent());
}

// Serves both as the key of the new record and as the holder in the path of the time inside it, so
// the two uses must stay the same text.
constexpr char16_t environmentKey[] = u"Calibrating Environment Info";
constexpr char16_t measurementTimeKey[] = u"MeasurementTime";

} // namespace

void ArrayTransitions::v1_3_0_85_2_GraniteBarMeasurementData(Context& context)
{
    context.getArray()->addBool(u"IsImported", false, silent());
}

void ArrayTransitions::v1_3_0_103_1_GraniteBarMeasurementData(Context& context)
{
    const SmartPointer<Array> data = context.getArray();
    data->addBool(u"IsPositionCorrected", false, silent());
    data->addBool(u"IsCalibrationCorrected", false, silent());
}

// The unit is given explicitly with each number, so 1.0 means one millimetre whatever unit is the
// default or on display.
void ArrayTransitions::v1_3_0_145_1_GraniteBarMeasurementData(Context& context)
{
    const SmartPointer<Array> data = context.getArray();
    const Unit& length = millimetres(QuantityLength);
    data->addDouble(u"DistanceForkEdgeToProbeMidpoint", 1.0, length, silent());
    data->addDouble(u"AxialOffsetForkEdgeToBarBegin", 1.0, length, silent());
    data->addDouble(u"AxialOffsetPosition", 0.0, length, silent());
}

void ArrayTransitions::v1_3_0_163_1_GraniteBarMeasurementData(Context& context)
{
    context.getArray()->addBool(u"IsCalibrationBarCorrected", false, silent());
}

void ArrayTransitions::v1_3_2_21_1_GraniteBarMeasurementData(Context& context)
{
    context.getArray()->addBool(u"IsFiltered", false, silent());
}

// Older data did not say which probes were used, so it gets a complete probe set in which each
// probe is named "Unknown".
void ArrayTransitions::v1_6_1_47_2_GraniteBarMeasurementData(Context& context)
{
    // The same count that v1_4_1_49_1_ProbeSet gives to older probe sets; the loop below must
    // produce as many names as this number announces.
    constexpr std::uint32_t probeCount = 6;
    const SmartPointer<Array> probeSet = newArrayOf(static_cast<std::int32_t>(ProbeSet::uid));
    probeSet->addUInt(u"Network", 0, silent());
    probeSet->addUInt(u"Number of Probes", probeCount, silent());
    // Probe keys count from 1, so this adds "DigitalProbe 1" up to "DigitalProbe 6".
    for (std::uint32_t probe = 1; probe <= probeCount; ++probe)
        probeSet->addWString(u"DigitalProbe " + StringConverter::uintToWString(probe), u"Unknown", silent());
    context.addElement(pathOf(u"UsedProbeSet"), probeSet);
}

// The same renaming that v1_3_0_89_2_CalibrationTable2 does for the position held in a calibration
// table.
void ArrayTransitions::v1_3_0_89_1_MountingPositionMeasurement(Context& context)
{
    context.getArray()->setId(u"PrimaryMeasuringDevicePosition", u"MeasuringDeviceMountingPosition", silent());
}

void ArrayTransitions::v1_3_5_7_1_MountingPositionMeasurement(Context& context)
{
    // The serial number refuses an empty text, so the whole measurement would be
    // unreadable: older data gets the placeholder serial of the calibration table's
    // conversion instead.
    context.getArray()->addWString(u"SerialNumber", defaultMachineSerialNumber(), silent());
}

// Finds the edge-to-midpoint distance by looking the stored geometry up in builtInForks. The probe
// distance and all six shank coordinates must agree.
void ArrayTransitions::v1_3_0_143_1_Fork(Context& context)
{
    const SmartPointer<Array> fork = context.getArray();
    fork->setQuantityId(u"ProbeDistance", QuantityPositiveLength, silent());
    // Stored lengths are in the default unit of lengths, the millimetre.
    const double probeDistance = fork->getDouble(u"ProbeDistance");
    // Both shanks are fetched before the search, since a stored fork must have them even when its
    // probe distance already rules out every row.
    const SmartPointer<Array> shank1 = fork->getArray(u"DisplacementShank1");
    const SmartPointer<Array> shank2 = fork->getArray(u"DisplacementShank2");
    // Stays 0.0 for a fork of any other geometry, so that the member is added in every case.
    double edgeMidpointDistance = 0.0;
    for (const ForkGeometry& geometry : builtInForks) {
        // For example, distance 105 with shanks (10, 10, -50) and (-45, 0, -54) gives 63; the same
        // fork with -53 as its last coordinate gives 0.
        if (probeDistance == geometry.probeDistance && sameDisplacement(*shank1, geometry.shank1) &&
            sameDisplacement(*shank2, geometry.shank2)) {
            edgeMidpointDistance = geometry.edgeMidpointDistance;
            break;
        }
    }
    fork->addDouble(u"EdgeMidpointDistance", edgeMidpointDistance, millimetres(QuantityPositiveLength), silent());
}

// Changes the quantity of both members to Positive Length, the one v1_3_0_143_1_Fork uses for fork
// distances; no number is computed here.
void ArrayTransitions::v1_3_0_147_1_BarLine(Context& context)
{
    const SmartPointer<Array> line = context.getArray();
    line->setQuantityId(u"StartPosition", QuantityPositiveLength, silent());
    line->setQuantityId(u"PositionIncrement", QuantityPositiveLength, silent());
}

void ArrayTransitions::v1_4_1_49_1_ProbeSet(Context& context)
{
    context.getArray()->addUInt(u"Number of Probes", 6, silent());
}

// Fills a separate record first and then attaches it under the key. The key must still be free in
// the converted object, as each caller adds its movements under distinct names.
void ArrayTransitions::addMovementParameters(Context& context, const std::u16string& key, double velocity,
                                             double acceleration, double deceleration)
{
    const SmartPointer<Array> movement = newArrayOf(static_cast<std::int32_t>(MovementParametersCtm::uid));
    // The caller's numbers count these units, so 5.0 is five of the display unit of velocities.
    // Acceleration and deceleration share one unit.
    const SmartPointer<Unit> velocityUnit = UnitManager::getDisplayUnit(QuantityVelocity);
    const SmartPointer<Unit> accelerationUnit = UnitManager::getDisplayUnit(QuantityAcceleration);
    movement->addDouble(u"Velocity", velocity, *velocityUnit, silent());
    movement->addDouble(u"Acceleration", acceleration, *accelerationUnit, silent());
    movement->addDouble(u"Deceleration", deceleration, *accelerationUnit, silent());
    context.addElement(pathOf(key), movement);
}

// Gives older calibration info its three movements, from the slow touch at 5.0 to the fast link at
// 200.0, which also has the higher acceleration of 150.0.
void ArrayTransitions::v1_6_1_43_2_CalibrationInfo(Context& context)
{
    addMovementParameters(context, u"Touch Movement", 5.0, 100.0, 100.0);
    addMovementParameters(context, u"Backoff Movement", 35.0, 100.0, 100.0);
    addMovementParameters(context, u"Link Movement", 200.0, 150.0, 150.0);
}

void ArrayTransitions::v1_6_1_45_2_CalibrationInfo(Context& context)
{
    addMovementParameters(context, u"Video Movement", 20.0, 50.0, 50.0);
}

// This and the next four functions do the same renaming; each class has its own table row and
// therefore its own function.
void ArrayTransitions::v1_3_0_213_1_StepGaugeMeasurementData(Context& context) { renameInspector(context); }

void ArrayTransitions::v1_3_0_213_2_StepGaugeVerificationData(Context& context) { renameInspector(context); }

void ArrayTransitions::v1_3_0_213_3_CalibrationBar(Context& context) { renameInspector(context); }

void ArrayTransitions::v1_3_0_213_4_GraniteBarMeasurementData(Context& context) { renameInspector(context); }

void ArrayTransitions::v1_3_0_213_5_MountingPositionMeasurement(Context& context) { renameInspector(context); }

// Gathers temperature, operator, location and time in a nested environment record. The values are
// read first, the record is built and attached, the time follows, and the old members go last.
void ArrayTransitions::v1_6_1_9_3_StepGaugeMeasurementData(Context& context)
{
    const SmartPointer<Array> data = context.getArray();
    // The temperature is read and written with this same unit object, so the number passes over
    // unchanged in meaning.
    const SmartPointer<Unit> kelvin = UnitManager::getDefaultUnit(QuantityThermodynamicTemperature);
    const double temperature = data->getDouble(u"Temperature", *kelvin);
    const std::u16string operatorName = data->getWString(u"Operator");
    const std::u16string location = data->getWString(u"Location");

    const SmartPointer<Array> environment = newArrayOf(static_cast<std::int32_t>(CalibratingEnvironmentInfoCtm::uid));
    environment->addDouble(u"Temperature", temperature, *kelvin, silent());
    environment->addWString(u"Operator", operatorName, silent());
    environment->addWString(u"Location", location, silent());
    // Must come before the time is handled, because both branches below place it at a path inside
    // this record.
    context.addElement(pathOf(environmentKey), environment);

    // The time is optional in the stored form. When present it is moved as a whole, so it needs no
    // removal at the end.
    if (data->contains(measurementTimeKey)) {
        context.moveElement(pathOf(measurementTimeKey), pathOf(environmentKey, measurementTimeKey));
    } else {
        // No time was recorded: the time 0, marked unused.
        const SmartPointer<Array> time = newArrayOf(static_cast<std::int32_t>(AnsiTimeCustomizable::uid));
        // The member has to exist before it can be marked unused in the next line.
        time->addUInt(u"Time", 0, silent());
        time->setUsed(u"Time", false, silent());
        context.addElement(pathOf(environmentKey, measurementTimeKey), time);
    }

    // The values now live in the environment record; leaving these would keep stale members beside
    // it.
    data->remove(u"Temperature", silent());
    data->remove(u"Operator", silent());
    data->remove(u"Location", silent());
}

} // namespace kvr::dev::calib
