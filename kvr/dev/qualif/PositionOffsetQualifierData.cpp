/*
 * Moves the two qualifier records between their members and keyed arrays, and registers the texts
 * of the placement enumeration. Writer and reader of a record use the same key constants, so a
 * renamed key stays consistent within the program but no longer matches arrays stored earlier. The
 * qualifier's lengths go through the default unit of Length in both directions, while the sphere's
 * stem measures are written in a fixed unit. The sphere's offset travels as a nested displacement
 * record that splits it into direction and length.
 */
#include "kvr/dev/qualif/PositionOffsetQualifierData.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/Unit.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/qualif/Messages.h"
#include "kvr/math/GeometrySettings.h"

namespace kvr::dev::qualif {

using namespace kvr::base;

namespace {

// Millimetre among the units of Positive Length.
constexpr std::int16_t millimetreUnit = 13;

} // namespace

// The order of the calls is the stored order, which differs from the order of the members in the
// class: the qc offsets, for example, are written before the qc diameter.
void PositionOffsetQualifierData::addToArray(Array& array) const
{
    const Iid originator = Iid::null();
    // Fetched once, so the fifteen lengths of a record carry the same unit. The lambda below
    // captures the pointer by reference and is used only while it is in scope.
    const SmartPointer<Unit> unit = UnitManager::getDefaultUnit(QuantityLength);
    const auto length = [&](const char16_t* key, double value) { array.addDouble(key, value, *unit, originator); };
    length(heightKey, height);
    length(qcOffsetXKey, qcOffsetX);
    length(qcOffsetYKey, qcOffsetY);
    length(qcDiameterKey, qcDiameter);
    length(qcRadiusOffsetKey, qcRadiusOffset);
    length(trpOffsetXKey, trpOffsetX);
    length(trpOffsetYKey, trpOffsetY);
    length(vrcOffsetXKey, vrcOffsetX);
    length(vrcOffsetYKey, vrcOffsetY);
    length(vrcDiameterKey, vrcDiameter);
    // A flag has no unit, so it bypasses the helper; it keeps its place as the eleventh entry.
    array.addBool(fovqmIsSeparateKey, fovqmIsSeparate, originator);
    length(fovOffsetUpXKey, fovOffsetUpX);
    length(fovOffsetUpYKey, fovOffsetUpY);
    length(fovOffsetRightXKey, fovOffsetRightX);
    length(fovOffsetRightYKey, fovOffsetRightY);
    length(fovOffsetZKey, fovOffsetZ);
}

void PositionOffsetQualifierData::fromArray(const Array& array, bool)
{
    // The same unit as in addToArray, so a value written and read under an unchanged default
    // returns as the same number.
    const SmartPointer<Unit> unit = UnitManager::getDefaultUnit(QuantityLength);
    const auto length = [&](const char16_t* key) { return array.getDouble(std::u16string_view(key), *unit); };
    height = length(heightKey);
    qcOffsetX = length(qcOffsetXKey);
    qcOffsetY = length(qcOffsetYKey);
    qcDiameter = length(qcDiameterKey);
    qcRadiusOffset = length(qcRadiusOffsetKey);
    trpOffsetX = length(trpOffsetXKey);
    trpOffsetY = length(trpOffsetYKey);
    vrcOffsetX = length(vrcOffsetXKey);
    vrcOffsetY = length(vrcOffsetYKey);
    vrcDiameter = length(vrcDiameterKey);
    fovqmIsSeparate = array.getBool(std::u16string_view(fovqmIsSeparateKey));
    fovOffsetUpX = length(fovOffsetUpXKey);
    fovOffsetUpY = length(fovOffsetUpYKey);
    fovOffsetRightX = length(fovOffsetRightXKey);
    fovOffsetRightY = length(fovOffsetRightYKey);
    fovOffsetZ = length(fovOffsetZKey);
}

// Internal and display text of a value are equal here. A new enumerator needs its own entry, or
// its conversions end in the enumeration's messages for unknown values.
void registerEnumTypeInfo(EnumTypeInfo<FovqPlacement::Enum>& info)
{
    info.add(FovqPlacement::Up, u"Up", u"Up");
    info.add(FovqPlacement::Right, u"Right", u"Right");
}

void PositionOffsetQualificationSphereData::addToArray(Array& array) const
{
    const Iid originator = Iid::null();
    // The displacement holds a direction and a length instead of three components: an offset of
    // (3, 0, 4) becomes direction (0.6, 0, 0.8) and length 5.
    auto displacement = makeSmartPointer<math::Displacement3DCtm>();
    displacement->set(offset);
    array.addArray(offsetKey, displacement, originator);
    array.addDouble(zAngleKey, zAngle, originator);
    // Named explicitly rather than taken from the default, so the stored stem measures stay in
    // millimetres whatever the default unit is.
    const SmartPointer<UnitDefinition> millimetre =
        UnitDefinition::get(millimetreUnit, QuantityPositiveLength, 255, 255);
    array.addDouble(stemCylinderDiameterKey, stemCylinderDiameter, *millimetre, originator);
    array.addDouble(stemFrustumLengthKey, stemFrustumLength, *millimetre, originator);
    array.addDouble(stemFrustumTopDiameterKey, stemFrustumTopDiameter, *millimetre, originator);
}

void PositionOffsetQualificationSphereData::fromArray(const Array& array, bool)
{
    const auto site = [] { return KVR_SITE(cat::FNC_fromArray, cat::CLS_PositionOffsetQualificationSphereData); };
    const SmartPointer<math::Displacement3DCtm> displacement =
        storedArrayAs<math::Displacement3DCtm>(array.getArray(std::u16string_view(offsetKey)), site());
    // Tested before the first assignment, so a wrong record under "Offset" leaves all members as
    // they were. A failure at a later key comes after the offset has already changed.
    if (!displacement)
        throw Exception(LogTextBase(&base::cat::MSG_IncompatibleTypes), site());
    offset = displacement->get();
    zAngle = array.getDouble(std::u16string_view(zAngleKey));
    stemCylinderDiameter = array.getDouble(std::u16string_view(stemCylinderDiameterKey));
    stemFrustumLength = array.getDouble(std::u16string_view(stemFrustumLengthKey));
    stemFrustumTopDiameter = array.getDouble(std::u16string_view(stemFrustumTopDiameterKey));
}

} // namespace kvr::dev::qualif
