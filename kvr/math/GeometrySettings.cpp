/*
 * Implements the stored forms of positions, directions, orientations, poses and displacements:
 * writing and reading their components, describing them as parameters and giving their summaries.
 * Simple records keep numbers under "x", "y" and "z"; compound ones hold other records under fixed
 * keys and reach them through the typed helper nested. A compound record builds its parameter set
 * by asking each child for its own parameter, so a pose descends to position and rotation, and the
 * rotation to three directions. Setters write silently and mark the record modified at the end.
 */
#include "kvr/math/GeometrySettings.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/Translation.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/custom/CustomizableParameter.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/math/Messages.h"

#include <limits>

namespace kvr::math {

using namespace kvr::base;

namespace {

// The greatest finite double. Its negation is the lowest one, so the range from -largest to
// largest admits each finite coordinate; numeric_limits::min() would be a tiny positive number
// instead.
constexpr double largest = std::numeric_limits<double>::max();
// Indexed by axis number. The texts have to equal the keys that the setters write and get reads,
// or a parameter would refer to an entry the record does not have.
constexpr const char16_t* componentKeys[] = {u"x", u"y", u"z"};

// The axis indexes componentKeys unchecked and must be 0 to 2. An empty unit pointer stands for a
// component without dimension, as the directions pass it.
void addComponent(ParameterSet& parameterSet, int axis, const std::u16string& name, bool editable, bool visible,
                  const char16_t* description, const SmartPointer<Unit>& unit, double minimum, double maximum,
                  const Iid& originator)
{
    parameterSet.addParameter(makeSmartPointer<DoubleParameter>(componentKeys[axis], name, editable, visible,
                                                                description, u"", u"", unit, 0.0, minimum, maximum,
                                                                SmartPointer<Array>(), u'.'),
                              originator);
}

// The record's own parameter, showing its details, not following its children.
SmartPointer<Parameter> detailedParameter(SmartPointer<Parameter> parameter)
{
    // Dereferenced without a test, so the caller must pass an existing parameter.
    parameter->setDetailOption(1, Iid::silent());
    // Only a customizable parameter has this setting; for other kinds the cast gives null and just
    // the detail option is applied.
    if (auto* customizable = dynamic_cast<CustomizableParameter*>(parameter.get()))
        customizable->setEditableFollowsChildren(false, Iid::silent());
    return parameter;
}

// The location is the caller's, handed through so that an error can name the accessor that asked
// for the record rather than this helper.
template <class T>
SmartPointer<T> nested(const Array& holder, const char16_t* key, const LogLocation& location)
{
    return storedArrayAs<T>(holder.getArray(std::u16string_view(key)), location);
}

} // namespace

// --- two dimensions ------------------------------------------------------------------

void Position2DCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                       const Iid& originator)
{
    static constexpr const char16_t* descriptions[] = {u"X position", u"Y position"};
    // Two axes only, so the "z" key is never used here. The unit is the display unit of Length,
    // whereas the three-dimensional position asks the creation options for it.
    for (int axis = 0; axis < 2; ++axis)
        addComponent(parameterSet, axis, axisName2D(axis), options.isEditable(), options.isVisible(),
                     descriptions[axis], UnitManager::getDisplayUnit(QuantityLength), -largest, largest, originator);
}

// Each record class that can be copied repeats this override with its own name as the type
// argument. A derived class that left it out would be cloned under the name of its base.
void Position2DCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Position2DCtm>(copy, context);
}

// --- vectors and positions -----------------------------------------------------------

void Vector3DCtm::set(double x, double y, double z)
{
    // The three components are written with the silent originator, and the record is marked
    // modified once, after the last of them, not after each.
    const Iid silent = Iid::silent();
    setLength(u"x", x, silent);
    setLength(u"y", y, silent);
    setLength(u"z", z, silent);
    setModified(true);
}

Vector3DBase Vector3DCtm::get() const
{
    // One shared lock spans the three reads, so a writer that needs the same lock exclusively
    // cannot come in between x and z.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return {getDouble(std::u16string_view(u"x")), getDouble(std::u16string_view(u"y")),
            getDouble(std::u16string_view(u"z"))};
}

void Position3DCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                       const Iid& originator)
{
    static constexpr const char16_t* descriptions[] = {u"X position", u"Y position", u"Z position"};
    // Takes the display converter of the creation options over into the set, silently, so the
    // setting is not attributed to the originator used for the parameters.
    parameterSet.setDisplayDataConverter(options.getDisplayDataConverter(), Iid::silent());
    for (int axis = 0; axis < 3; ++axis)
        addComponent(parameterSet, axis, axisName(axis), options.isEditable(), options.isVisible(), descriptions[axis],
                     options.getUnit(QuantityLength, true), -largest, largest, originator);
}

SmartPointer<SummaryFormat> Position3DCtm::getSummary() const
{
    // Built on the first call and then shared by all positions; the language makes the
    // initialisation of a local static safe between threads. Callers get the shared object itself,
    // so altering it would alter the summary of each position.
    static const SmartPointer<SummaryFormat> format = [] {
        // Placeholders count in the order of the calls below: %1 to %3 are x, y and z, %4 the
        // separator, used twice, and %5 the unit, which follows the closing bracket once for all
        // three.
        auto made = makeSmartPointer<SummaryFormat>(markDeveloperText(u"(%1%4%2%4%3)%5"));
        made->addParameter(u"x", 1).addParameter(u"y", 1).addParameter(u"z", 1).addListSeparator(u"").addUnit(1, 0);
        made->addGroup(1, 1);
        return made;
    }();
    return format;
}

void Position3DCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Position3DCtm>(copy, context);
}

// --- directions ----------------------------------------------------------------------

SmartPointer<Direction3DCtm> Direction3DCtm::create(const Direction3D& direction)
{
    auto record = makeSmartPointer<Direction3DCtm>();
    record->set(direction);
    return record;
}

// Uses plain doubles where Vector3DCtm::set uses lengths, because the components of a direction
// have no unit. The keys stay the same, so the inherited get can read them.
void Direction3DCtm::set(const Direction3D& direction)
{
    const Iid silent = Iid::silent();
    addDouble(u"x", direction.x, silent);
    addDouble(u"y", direction.y, silent);
    addDouble(u"z", direction.z, silent);
    setModified(true);
}

// The base reads the components under its shared lock; the conversion works on the returned copy
// after the lock is released.
Direction3D Direction3DCtm::get() const { return Direction3D(Vector3DCtm::get()); }

SmartPointer<Parameter> Direction3DCtm::createParameter(const std::u16string& identifier, const std::u16string& name,
                                                        const ParameterCreationOptions& options,
                                                        const std::u16string& description,
                                                        const std::u16string& help, const std::u16string& owner,
                                                        std::int32_t transferableDataBehavior)
{
    // The base creates the parameter and the helper then adjusts it, so the detail settings apply
    // wherever a direction appears, including the axes of an orientation.
    return detailedParameter(Vector3DCtm::createParameter(identifier, name, options, description, help, owner,
                                                          transferableDataBehavior));
}

void Direction3DCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                        const Iid& originator)
{
    static constexpr const char16_t* descriptions[] = {u"X direction", u"Y direction", u"Z direction"};
    parameterSet.setDisplayDataConverter(options.getDisplayDataConverter(), Iid::silent());
    // The components are not editable even if the options allow editing: changing one alone
    // generally breaks the unit length. With (0.6, 0, 0.8), setting x to 1 would give a length of
    // about 1.28. The range of -1 to 1 follows from that unit length as well.
    for (int axis = 0; axis < 3; ++axis)
        addComponent(parameterSet, axis, axisName(axis), false, options.isVisible(), descriptions[axis],
                     SmartPointer<Unit>(), -1.0, 1.0, originator);
}

SmartPointer<SummaryFormat> Direction3DCtm::getSummary() const
{
    static const SmartPointer<SummaryFormat> format = [] {
        // Like the summary of a position, but without a unit placeholder, since there is no unit
        // to show.
        auto made = makeSmartPointer<SummaryFormat>(markDeveloperText(u"(%1%4%2%4%3)"));
        made->addParameter(u"x", 0).addParameter(u"y", 0).addParameter(u"z", 0).addListSeparator(u"");
        return made;
    }();
    return format;
}

void Direction3DCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Direction3DCtm>(copy, context);
}

// --- orientations and poses ----------------------------------------------------------

SmartPointer<Direction3DCtm> Orientation3DCtm::getAxis(int index) const
{
    static constexpr const char16_t* keys[] = {u"xa", u"ya", u"za"};
    // Checked before the index reaches the key table: 0, 1 and 2 select "xa", "ya" and "za", and
    // any other value ends in a fatal exception instead of a read past the table.
    if (index < 0 || index > 2)
        throw FatalException(LogText(&kvr::cat::MSG_AssertFailed, u"axis index 0 to 2"),
                             KVR_SITE(cat::FNC_getAxis, cat::CLS_Orientation3DCtm));
    return nested<Direction3DCtm>(*this, keys[index], KVR_SITE(cat::FNC_getAxis, cat::CLS_Orientation3DCtm));
}

SmartPointer<Parameter> Orientation3DCtm::createParameter(const std::u16string& identifier, const std::u16string& name,
                                                          const ParameterCreationOptions& options,
                                                          const std::u16string& description,
                                                          const std::u16string& help, const std::u16string& owner,
                                                          std::int32_t transferableDataBehavior)
{
    // Starts from Structured because an orientation holds three nested records, not components of
    // its own; the adjustment afterwards is the one directions get.
    return detailedParameter(Structured::createParameter(identifier, name, options, description, help, owner,
                                                         transferableDataBehavior));
}

void Orientation3DCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                          const Iid& originator)
{
    struct Axis {
        const char16_t* key;
        const char16_t* name;
        const char16_t* description;
    };
    static constexpr Axis axes[] = {{u"xa", u"X Axis", u"X axis of alignment"},
                                    {u"ya", u"Y Axis", u"Y axis of alignment"},
                                    {u"za", u"Z Axis", u"Z axis of alignment"}};
    // The axes are shown but not edited, whatever the caller's options say. Turning one axis alone
    // would generally leave the three no longer perpendicular.
    const ParameterCreationOptions readOnly = options.withEditable(false);
    for (int index = 0; index < 3; ++index) {
        const Axis& axis = axes[index];
        // Reads the nested record anew for each axis, so all three must be present. If "ya" is
        // missing, the call fails after the parameter for "xa" has already been added.
        parameterSet.addParameter(
            getAxis(index)->createParameter(axis.key, axis.name, readOnly, axis.description, u"", u"", 1), originator);
    }
}

void Orientation3DCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Orientation3DCtm>(copy, context);
}

SmartPointer<Position3DCtm> Pose3DCtm::getPosition() const
{
    // Position and rotation report errors under the same location, so it is the key, not the
    // location, that tells the two apart.
    return nested<Position3DCtm>(*this, u"pos", KVR_SITE(cat::FNC_get, cat::CLS_Pose3DCtm));
}

SmartPointer<Orientation3DCtm> Pose3DCtm::getRotation() const
{
    return nested<Orientation3DCtm>(*this, u"rot", KVR_SITE(cat::FNC_get, cat::CLS_Pose3DCtm));
}

void Pose3DCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                   const Iid& originator)
{
    // Both children receive the options unchanged, yet only the position can become editable
    // through them: the orientation switches editing off for its own axes.
    parameterSet.addParameter(getPosition()->createParameter(u"pos", u"Position", options, u"", u"", u"", 1),
                              originator);
    parameterSet.addParameter(getRotation()->createParameter(u"rot", u"Rotation", options, u"", u"", u"", 1),
                              originator);
}

void Pose3DCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Pose3DCtm>(copy, context);
}

// --- displacements -------------------------------------------------------------------

void Displacement3DCtm::set(const Vector3DBase& vector)
{
    // Splits the vector into a direction and a length, so (3, 0, 4) is stored as (0.6, 0, 0.8) and
    // 5. The sign lies entirely in the direction, which is why the length can be stored as a
    // positive one.
    const DirectedLength3D directed(vector);
    // A new direction record is made on each call instead of changing the nested one in place.
    addArray(u"Direction", Direction3DCtm::create(directed.direction), Iid::silent());
    setPositiveLength(u"Length", directed.length, Iid::silent());
    setModified(true);
}

SmartPointer<Direction3DCtm> Displacement3DCtm::getDirection() const
{
    return nested<Direction3DCtm>(*this, u"Direction", KVR_SITE(cat::FNC_get, cat::CLS_Displacement3DCtm));
}

Vector3DBase Displacement3DCtm::get() const
{
    // Held over both reads, so direction and length are taken under one lock. The nested get locks
    // the direction record as well, which makes the order holder first, then child; code that
    // locks both has to keep that order to avoid a deadlock.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    const Direction3D direction = getDirection()->get();
    // Puts the vector together again: length 5 along (0.6, 0, 0.8) gives (3, 0, 4), apart from
    // rounding.
    return Vector3DBase(getDouble(std::u16string_view(u"Length")), direction);
}

void Displacement3DCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                           const Iid& originator)
{
    // The direction supplies its own parameter with read-only components, so the length below is
    // the part of a displacement that the options can make editable.
    parameterSet.addParameter(getDirection()->createParameter(u"Direction", u"Direction", options, u"", u"", u"", 1),
                              originator);
    // Starts at 1 and accepts 0 to 1000000. There is no negative range, because the opposite sense
    // is expressed by the direction.
    parameterSet.addParameter(makeSmartPointer<DoubleParameter>(u"Length", u"Length", options.isEditable(),
                                                                options.isVisible(), u"Length", u"", u"",
                                                                UnitManager::getDisplayUnit(QuantityPositiveLength),
                                                                1.0, 0.0, 1000000.0, SmartPointer<Array>(), u'.'),
                              originator);
}

SmartPointer<SummaryFormat> Displacement3DCtm::getSummary() const
{
    static const SmartPointer<SummaryFormat> format = [] {
        // Only two placeholders, direction before length, with the space between them written into
        // the text instead of added as a list separator.
        auto made = makeSmartPointer<SummaryFormat>(markDeveloperText(u"%1 %2"));
        made->addParameter(u"Direction", 0).addParameter(u"Length", 0);
        return made;
    }();
    return format;
}

void Displacement3DCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Displacement3DCtm>(copy, context);
}

// Of this class only the copying is defined here; it follows the same pattern as the records
// above.
void DoubleVectorCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<DoubleVectorCtm>(copy, context);
}

} // namespace kvr::math
