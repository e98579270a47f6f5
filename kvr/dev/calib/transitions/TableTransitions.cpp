// The calibration table, its correction tables and its squareness correction.

#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/dev/calib/transitions/ArrayTransitions_p.h"
#include "kvr/math/GeometrySettings.h"

namespace kvr::dev::calib {

using namespace kvr::base;
using namespace kvr::dev::calib::transitions;

namespace {

// The keys of one plane of the squareness correction, older and current.
struct SquarenessPlane {
    const char16_t* storedStatic;
    const char16_t* storedDynamic;
    const char16_t* staticAngle;
    const char16_t* dynamicOffset;
    const char16_t* staticState;
    const char16_t* dynamicState;
};

constexpr SquarenessPlane squarenessPlanes[] = {
    {u"XyStatic", u"XyDynamic", u"StaticXY", u"DynamicOffsetXY", u"InitializationStaticXY", u"InitializationDynamicXY"},
    {u"XzStatic", u"XzDynamic", u"StaticXZ", u"DynamicOffsetXZ", u"InitializationStaticXZ", u"InitializationDynamicXZ"},
    {u"YzStatic", u"YzDynamic", u"StaticYZ", u"DynamicOffsetYZ", u"InitializationStaticYZ", u"InitializationDynamicYZ"},
};

// An angle that was stored gives its initialization states 2, a default one 0.
constexpr std::int32_t stateTakenOver = 2;
constexpr std::int32_t stateDefault = 0;

// Every plane is treated alike: the static angle is what was stored of it (the static
// angle when there is one, else the dynamic one), the dynamic offset the difference of
// both when both were stored. Treating XZ and YZ by their dynamic member alone would
// leave a stored static angle behind as a stale member.
void convertSquarenessPlane(Array& correction, const SquarenessPlane& plane)
{
    const bool hasStatic = correction.contains(plane.storedStatic);
    const bool hasDynamic = correction.contains(plane.storedDynamic);
    if (hasStatic && hasDynamic) {
        correction.setId(plane.storedStatic, plane.staticAngle, silent());
        correction.setId(plane.storedDynamic, plane.dynamicOffset, silent());
        correction.setDouble(plane.dynamicOffset,
                             correction.getDouble(plane.dynamicOffset) - correction.getDouble(plane.staticAngle),
                             silent());
    } else if (hasStatic || hasDynamic) {
        correction.setId(hasStatic ? plane.storedStatic : plane.storedDynamic, plane.staticAngle, silent());
        correction.addDouble(plane.dynamicOffset, 0.0, silent());
    } else {
        correction.addDouble(plane.staticAngle, 0.0, silent());
        correction.addDouble(plane.dynamicOffset, 0.0, silent());
    }
    const std::int32_t state = hasStatic || hasDynamic ? stateTakenOver : stateDefault;
    correction.addInt(plane.staticState, state, silent());
    correction.addInt(plane.dynamicState, state, silent());
}

} // namespace

void ArrayTransitions::v1_3_0_47_2_CalibrationTable2(Context& context)
{
    context.getArray()->addBool(u"CenterSet", false, silent());
    const SmartPointer<Array> center = newArrayOf(static_cast<std::int32_t>(math::Position3DCtm::uid));
    for (const char16_t* coordinate : {u"x", u"y", u"z"})
        center->addDouble(coordinate, 0.0, millimetres(QuantityLength), silent());
    context.addElement(pathOf(u"Center"), center);
}

void ArrayTransitions::v1_3_0_85_1_CalibrationTable2(Context& context)
{
    context.getArray()->addInt(u"Origin", 1, silent());
}

void ArrayTransitions::v1_3_0_89_2_CalibrationTable2(Context& context)
{
    const SmartPointer<Array> table = context.getArray();
    table->setId(u"PrimaryMeasuringDevicePositionSet", u"MeasuringDeviceMountingPositionSet", silent());
    table->setId(u"PrimaryMeasuringDevicePosition", u"MeasuringDeviceMountingPosition", silent());
}

void ArrayTransitions::v1_3_0_105_1_CalibrationTable2(Context& context)
{
    context.getArray()->setId(u"Time", u"StaticTime", silent());
    context.copyElement(pathOf(u"StaticTime"), pathOf(u"DynamicTime"));
}

void ArrayTransitions::v1_3_0_133_1_CalibrationTable2(Context& context)
{
    context.getArray()->addBool(u"InvalidMark", false, silent());
}

void ArrayTransitions::v1_3_0_149_1_CalibrationTable2(Context& context)
{
    const SmartPointer<Array> table = context.getArray();
    table->setId(u"InvalidMark", u"StaticInvalidMark", silent());
    table->addBool(u"DynamicInvalidMark", table->getBool(u"StaticInvalidMark"), silent());
}

void ArrayTransitions::v1_6_1_49_1_CalibrationTable2(Context& context)
{
    context.getArray()->addWString(u"SerialNumber", defaultMachineSerialNumber(), silent());
}

void ArrayTransitions::v1_3_0_222_1_RotationTable2(Context& context)
{
    // An empty line table: no samples and the zero base line. The parts are current
    // data, so nothing converts them further.
    const SmartPointer<Array> hysteresis(new Array);
    hysteresis->addDouble(u"FirstPosition", 0.0, silent());
    hysteresis->addDouble(u"PositionIncrement", 1.0, silent());
    context.addCurrentElement(pathOf(u"Hysteresis"), hysteresis);
    context.addCurrentElement(pathOf(u"Hysteresis", u"Samples"), SmartPointer<Array>(new Array));
    const SmartPointer<Array> values(new Array);
    values->allowDuplicateIds();
    ItemPath valuesPath = pathOf(u"Hysteresis", u"Samples");
    valuesPath.append(u"Values");
    context.addCurrentElement(valuesPath, values);
    const SmartPointer<Array> baseLine(new Array);
    baseLine->addDouble(u"Slope", 0.0, silent());
    baseLine->addDouble(u"Intercept", 0.0, silent());
    context.addCurrentElement(pathOf(u"Hysteresis", u"BaseLine"), baseLine);
}

void ArrayTransitions::v1_3_0_111_1_SquarenessCorrection2(Context& context)
{
    const SmartPointer<Array> correction = context.getArray();
    for (const SquarenessPlane& plane : squarenessPlanes)
        convertSquarenessPlane(*correction, plane);
}

} // namespace kvr::dev::calib
