/*
 * Stores, copies and restores a calibration as a tree of objects: a table holds one squareness
 * correction and three axes, and an axis holds six correction tables. addToArray writes the values
 * under fixed keys; fromArray collects them in locals and assigns the members after the reads have
 * succeeded. Copying clones the objects behind the smart pointers, so a copy shares no table with
 * its source. The squareness matrices are not stored but computed again from the plane angles
 * whenever those change.
 */
#include "kvr/dev/calib/tables/CalibrationTable2.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/calib/tables/CalibrationTable.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/StoredMembers_p.h"
#include "kvr/math/GeometrySettings.h"

namespace kvr::dev::calib {

using base::SmartPointer;

namespace {

// --- keys --------------------------------------------------------------------------------

constexpr const char16_t* staticAngleKeys[] = {u"StaticXY", u"StaticXZ", u"StaticYZ"};
// Index 0, 1 and 2 mean XY, XZ and YZ in all four plane key arrays, as in planes_. A different
// order in one of them would attach values to the wrong plane.
constexpr const char16_t* dynamicOffsetKeys[] = {u"DynamicOffsetXY", u"DynamicOffsetXZ", u"DynamicOffsetYZ"};
constexpr const char16_t* staticStateKeys[] = {u"InitializationStaticXY", u"InitializationStaticXZ",
                                               u"InitializationStaticYZ"};
constexpr const char16_t* dynamicStateKeys[] = {u"InitializationDynamicXY", u"InitializationDynamicXZ",
                                                u"InitializationDynamicYZ"};

// Writing and reading share these constants, so a changed text would no longer find values stored
// under the earlier one.
constexpr char16_t axisKey[] = u"CalibrationAxis";
constexpr char16_t negativeKey[] = u"IsNegative";
constexpr const char16_t* fixedKeys[] = {u"IsFixedX", u"IsFixedY", u"IsFixedZ"};
constexpr char16_t centerOffsetKey[] = u"CalibrationCenterPositionOffset";
constexpr const char16_t* rotationKeys[] = {u"RotX", u"RotY", u"RotZ"};
// The index is the component, not the machine axis: in the record of axis Y, "TransX" is the
// translation along X over the position along Y.
constexpr const char16_t* translationKeys[] = {u"TransX", u"TransY", u"TransZ"};

constexpr char16_t originKey[] = u"Origin";
constexpr char16_t staticTimeKey[] = u"StaticTime";
constexpr char16_t staticMarkKey[] = u"StaticInvalidMark";
constexpr char16_t dynamicTimeKey[] = u"DynamicTime";
constexpr char16_t dynamicMarkKey[] = u"DynamicInvalidMark";
constexpr char16_t squarenessKey[] = u"SquarenessCorrection";
constexpr char16_t mountingSetKey[] = u"MeasuringDeviceMountingPositionSet";
constexpr char16_t mountingKey[] = u"MeasuringDeviceMountingPosition";
constexpr const char16_t* axisKeys[] = {u"CalibrationAxisX", u"CalibrationAxisY", u"CalibrationAxisZ"};
constexpr char16_t serialNumberKey[] = u"SerialNumber";

// --- reading stored objects ----------------------------------------------------------------

// Stored data that holds an object of another class where a class is expected is
// unreadable: "Incompatible types." instead of the fatal error of a failed downcast.
[[noreturn]] void incompatible(const LogNameEntry& cls)
{
    throw Exception(LogTextBase(&base::cat::MSG_IncompatibleTypes), KVR_SITE(cat::FNC_read, cls));
}

// Serves members written with addStorable. The cast also accepts classes derived from T, so a
// mixed translation table passes where a plain translation table is asked for.
template <class T>
SmartPointer<T> storedObject(const base::Array& array, const char16_t* key, const LogNameEntry& cls)
{
    const SmartPointer<base::Storable> stored = array.getStorable(std::u16string_view(key));
    // If the stored pointer is null the cast gives null as well, so an empty entry ends in the
    // same exception as an object of another class.
    auto* object = dynamic_cast<T*>(stored.get());
    if (!object)
        incompatible(cls);
    // The new pointer is made from the bare object while `stored` still holds it, which relies on
    // the reference count living in the object itself. No copy is made here.
    return SmartPointer<T>(object);
}

// The counterpart for members written with addArray, such as the two times and the mounting
// position.
template <class T>
SmartPointer<T> nestedArray(const base::Array& array, const char16_t* key, const LogNameEntry& cls)
{
    return detail::requiredMember<T>(array, key, KVR_SITE(cat::FNC_read, cls));
}

// A deep copy of the same class as the source.
template <class T>
SmartPointer<T> deepCopy(const SmartPointer<T>& source)
{
    return base::smartPointerDowncast<T>(source->clone());
}

} // namespace

// --- squareness ----------------------------------------------------------------------------

SquarenessCorrection2::SquarenessCorrection2()
    : matrices_{math::UpperTriangle(3), math::UpperTriangle(3)}, inverses_{math::UpperTriangle(3), math::UpperTriangle(3)}
{
    // With all angles at their default of 0 the matrices are filled at once, so getMatrix and
    // getInverse can be called before any setPlane.
    computeMatrices();
}

// Delegates to the default constructor because the matrices need their dimension of 3 before they
// can be filled; the angles of the source follow afterwards.
SquarenessCorrection2::SquarenessCorrection2(const SquarenessCorrection2& other) : SquarenessCorrection2()
{
    planes_ = other.planes_;
    computeMatrices();
}

SmartPointer<base::Storable> SquarenessCorrection2::duplicate() const
{
    return SmartPointer<base::Storable>(new SquarenessCorrection2(*this));
}

// The dynamic behaviour is stored as an offset from the static angle. Their sum is left to
// getAngle and computeMatrices.
void SquarenessCorrection2::addToArray(base::Array& array) const
{
    const Iid silent = Iid::silent();
    for (std::size_t i = 0; i < planes_.size(); ++i) {
        array.addDouble(staticAngleKeys[i], planes_[i].staticAngle, silent);
        array.addDouble(dynamicOffsetKeys[i], planes_[i].dynamicOffset, silent);
        array.addInt(staticStateKeys[i], planes_[i].staticState, silent);
        array.addInt(dynamicStateKeys[i], planes_[i].dynamicState, silent);
    }
}

void SquarenessCorrection2::fromArray(const base::Array& array, bool)
{
    // Filled completely before planes_ is touched, so an exception from a read leaves angles and
    // matrices as they were and still matching each other.
    std::array<Plane, 3> planes;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        planes[i].staticAngle = array.getDouble(staticAngleKeys[i]);
        planes[i].dynamicOffset = array.getDouble(dynamicOffsetKeys[i]);
        planes[i].staticState = array.getInt(staticStateKeys[i]);
        planes[i].dynamicState = array.getInt(dynamicStateKeys[i]);
    }
    planes_ = planes;
    computeMatrices();
}

// The state returned tells how far the angle can be relied on, so callers need to look at it and
// not at `angle` alone.
CompletionState SquarenessCorrection2::getAngle(std::int32_t kind, std::uint32_t plane, double& angle) const
{
    if (plane >= planes_.size())
        return StateEmpty;
    const Plane& p = planes_[plane];
    switch (kind) {
    case StaticAngle:
        angle = p.staticAngle;
        return static_cast<CompletionState>(p.staticState);
    case DynamicOffsetAngle:
        angle = p.dynamicOffset;
        // The offset is a difference from the static angle, so its state combines those of both
        // calibrations.
        return combineStates({p.staticState, p.dynamicState});
    case DynamicAngle:
        // A static angle of 0.001 and an offset of 0.0002 give 0.0012. The state here is the
        // dynamic one alone.
        angle = p.staticAngle + p.dynamicOffset;
        return static_cast<CompletionState>(p.dynamicState);
    default:
        return StateEmpty;
    }
}

std::int32_t SquarenessCorrection2::angleKindOf(std::int32_t deviceType)
{
    if (deviceType == staticDevice)
        return StaticAngle;
    if (deviceType == dynamicDevice)
        return DynamicAngle;
    // Not a value of AngleKind, so getAngle takes its default branch and returns StateEmpty.
    return 4;
}

void SquarenessCorrection2::setPlane(std::uint32_t plane, const Plane& values)
{
    // A plane above 2 throws std::out_of_range here, before anything has changed.
    planes_.at(plane) = values;
    computeMatrices();
}

// Has to run after every change to planes_, since getMatrix and getInverse return the stored
// results without checking them against the angles.
void SquarenessCorrection2::computeMatrices()
{
    // The device type doubles as the index into the two matrix arrays, so both constants have to
    // lie within 0 and 1.
    for (const std::int32_t device : {staticDevice, dynamicDevice}) {
        std::array<double, 3> angles{};
        for (std::size_t i = 0; i < angles.size(); ++i)
            angles[i] = planes_[i].staticAngle + (device == dynamicDevice ? planes_[i].dynamicOffset : 0.0);
        const SquarenessEntries entries = computeSquareness(angles[0], angles[1], angles[2]);
        fillUpperTriangle(matrices_[static_cast<std::size_t>(device)], entries.matrix);
        fillUpperTriangle(inverses_[static_cast<std::size_t>(device)], entries.inverse);
    }
}

const math::UpperTriangle& SquarenessCorrection2::getMatrix(std::int32_t deviceType) const
{
    // A device type without a matrix throws std::out_of_range; a negative one becomes a huge index
    // in the cast and ends the same way.
    return matrices_.at(static_cast<std::size_t>(deviceType));
}

const math::UpperTriangle& SquarenessCorrection2::getInverse(std::int32_t deviceType) const
{
    return inverses_.at(static_cast<std::size_t>(deviceType));
}

// --- axis ----------------------------------------------------------------------------------

CalibrationAxis2::CalibrationAxis2(std::int32_t axis) : axis_(axis)
{
    for (std::size_t i = 0; i < 3; ++i) {
        rotations_[i] = SmartPointer<RotationTable2>(new RotationTable2);
        // Exactly the translation along the axis itself is mixed: for axis 1 that is entry 1,
        // while entries 0 and 2 are plain. getMixedTranslation depends on this, so the axis has to
        // be 0 to 2.
        translations_[i] = static_cast<std::int32_t>(i) == axis
                               ? SmartPointer<TranslationTable2>(new MixedTranslationTable2)
                               : SmartPointer<TranslationTable2>(new TranslationTable2);
    }
}

CalibrationAxis2::CalibrationAxis2(const CalibrationAxis2& other)
    : Storable(other), axis_(other.axis_), negative_(other.negative_), fixed_(other.fixed_),
      centerPositionOffset_(other.centerPositionOffset_)
{
    for (std::size_t i = 0; i < 3; ++i) {
        rotations_[i] = deepCopy(other.rotations_[i]);
        // A mixed table is held through a TranslationTable2 pointer here. Its clone has to be
        // mixed too, otherwise getMixedTranslation would fail on the copy.
        translations_[i] = deepCopy(other.translations_[i]);
    }
}

SmartPointer<base::Storable> CalibrationAxis2::duplicate() const
{
    return SmartPointer<base::Storable>(new CalibrationAxis2(*this));
}

MixedTranslationTable2& CalibrationAxis2::getMixedTranslation() const
{
    // The cast to a reference throws std::bad_cast if the entry is not a mixed table, so no null
    // result needs checking.
    return dynamic_cast<MixedTranslationTable2&>(*translations_.at(static_cast<std::size_t>(axis_)));
}

void CalibrationAxis2::addToArray(base::Array& array) const
{
    const Iid silent = Iid::silent();
    array.addInt(axisKey, axis_, silent);
    array.addBool(negativeKey, negative_, silent);
    for (std::size_t i = 0; i < 3; ++i)
        array.addBool(fixedKeys[i], fixed_[i], silent);
    // The only number of the axis that is stored together with a unit, because it is a length.
    array.addDouble(centerOffsetKey, centerPositionOffset_, *base::UnitManager::getDefaultUnit(base::QuantityLength),
                    silent);
    for (std::size_t i = 0; i < 3; ++i) {
        array.addStorable(rotationKeys[i], rotations_[i], silent);
        array.addStorable(translationKeys[i], translations_[i], silent);
    }
}

void CalibrationAxis2::fromArray(const base::Array& array, bool)
{
    const std::int32_t axis = array.getInt(axisKey);
    // Checked before the tables are read, because the axis decides which of the three translations
    // has to be mixed.
    if (axis < 0 || axis > 2)
        throw Exception(LogTextBase(&cat::MSG_UnexpectedValue), KVR_SITE(cat::FNC_read, cat::CLS_CalibrationAxis2));
    const bool negative = array.getBool(negativeKey);
    std::array<bool, 3> fixed{};
    for (std::size_t i = 0; i < 3; ++i)
        fixed[i] = array.getBool(fixedKeys[i]);
    const double centerOffset = array.getDouble(centerOffsetKey);
    std::array<SmartPointer<RotationTable2>, 3> rotations;
    std::array<SmartPointer<TranslationTable2>, 3> translations;
    for (std::size_t i = 0; i < 3; ++i) {
        rotations[i] = storedObject<RotationTable2>(array, rotationKeys[i], cat::CLS_CalibrationAxis2);
        // With axis 2, "TransZ" has to hold a mixed table, while "TransX" and "TransY" need only
        // be translation tables.
        translations[i] = static_cast<std::int32_t>(i) == axis
                              ? storedObject<MixedTranslationTable2>(array, translationKeys[i], cat::CLS_CalibrationAxis2)
                              : storedObject<TranslationTable2>(array, translationKeys[i], cat::CLS_CalibrationAxis2);
    }
    // The axis and its tables change together, which keeps the mixed table at index axis_.
    axis_ = axis;
    negative_ = negative;
    fixed_ = fixed;
    centerPositionOffset_ = centerOffset;
    rotations_ = rotations;
    translations_ = translations;
}

// --- calibration table ---------------------------------------------------------------------

CalibrationTable2::CalibrationTable2() : squareness_(new SquarenessCorrection2)
{
    // The position in the array is also the axis number given to the record: 0 is X, 1 is Y and 2
    // is Z.
    for (std::size_t i = 0; i < axes_.size(); ++i)
        axes_[i] = SmartPointer<CalibrationAxis2>(new CalibrationAxis2(static_cast<std::int32_t>(i)));
}

CalibrationTable2::CalibrationTable2(const CalibrationTable2& other)
    : Storable(other), origin_(other.origin_), staticTime_(other.staticTime_), dynamicTime_(other.dynamicTime_),
      staticInvalidMark_(other.staticInvalidMark_), dynamicInvalidMark_(other.dynamicInvalidMark_),
      squareness_(deepCopy(other.squareness_)), mountingPositionSet_(other.mountingPositionSet_),
      mountingPosition_(other.mountingPosition_), serialNumber_(other.serialNumber_)
{
    // Copying the pointers alone would let a change through getAxis on one table show up in the
    // other.
    for (std::size_t i = 0; i < axes_.size(); ++i)
        axes_[i] = deepCopy(other.axes_[i]);
}

SmartPointer<base::Storable> CalibrationTable2::duplicate() const
{
    return SmartPointer<base::Storable>(new CalibrationTable2(*this));
}

void CalibrationTable2::addToArray(base::Array& array) const
{
    const Iid silent = Iid::silent();
    array.addInt(originKey, origin_, silent);
    // Times and mounting position are plain values in this class and are wrapped in nested array
    // objects for storage. fromArray unwraps them with getTime and get.
    array.addArray(staticTimeKey, base::AnsiTimeCustomizable::create(staticTime_), silent);
    array.addBool(staticMarkKey, staticInvalidMark_, silent);
    array.addArray(dynamicTimeKey, base::AnsiTimeCustomizable::create(dynamicTime_), silent);
    array.addBool(dynamicMarkKey, dynamicInvalidMark_, silent);
    array.addStorable(squarenessKey, SmartPointer<base::Storable>(squareness_.getValidBody()), silent);
    array.addInt(mountingSetKey, mountingPositionSet_, silent);
    SmartPointer<math::Position3DCtm> mounting(new math::Position3DCtm);
    mounting->set(mountingPosition_);
    array.addArray(mountingKey, mounting, silent);
    for (std::size_t i = 0; i < axes_.size(); ++i)
        array.addStorable(axisKeys[i], SmartPointer<base::Storable>(axes_[i].getValidBody()), silent);
    array.addWString(serialNumberKey, serialNumber_.toWString(), silent);
}

void CalibrationTable2::fromArray(const base::Array& array, bool)
{
    const LogNameEntry& cls = cat::CLS_CalibrationTable2;
    const std::int32_t origin = array.getInt(originKey);
    const AnsiTime staticTime = nestedArray<base::AnsiTimeCustomizable>(array, staticTimeKey, cls)->getTime();
    const bool staticMark = array.getBool(staticMarkKey);
    const AnsiTime dynamicTime = nestedArray<base::AnsiTimeCustomizable>(array, dynamicTimeKey, cls)->getTime();
    const bool dynamicMark = array.getBool(dynamicMarkKey);
    const SmartPointer<SquarenessCorrection2> squareness = storedObject<SquarenessCorrection2>(array, squarenessKey, cls);
    const std::int32_t mountingSet = array.getInt(mountingSetKey);
    const math::Vector3DBase mounting = nestedArray<math::Position3DCtm>(array, mountingKey, cls)->get();
    std::array<SmartPointer<CalibrationAxis2>, 3> axes;
    for (std::size_t i = 0; i < axes.size(); ++i)
        axes[i] = storedObject<CalibrationAxis2>(array, axisKeys[i], cls);
    // Constructed among the reads because it can reject the text; done during the assignments, a
    // failure would leave the table half replaced.
    const mch::cmm::SerialNumber serialNumber(array.getWString(serialNumberKey));

    // Only assignments follow. A new member should likewise be read above this point and assigned
    // below it.
    origin_ = origin;
    staticTime_ = staticTime;
    staticInvalidMark_ = staticMark;
    dynamicTime_ = dynamicTime;
    dynamicInvalidMark_ = dynamicMark;
    squareness_ = squareness;
    mountingPositionSet_ = mountingSet;
    mountingPosition_ = mounting;
    axes_ = axes;
    serialNumber_ = serialNumber;
}

} // namespace kvr::dev::calib
