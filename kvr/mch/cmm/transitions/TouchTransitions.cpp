// Older touch settings, their point distributions and the movement settings.

#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions_p.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kvr::mch::cmm {

using namespace kvr::base;
using namespace kvr::mch::cmm::transitions;

namespace {

constexpr std::int32_t clearanceSettingsUid = 0x80024;
constexpr std::int32_t patternOfDistributionUid = 0x80025;
constexpr std::int32_t circleDistributionUid = 0x80026;
constexpr std::int32_t planeDistributionUid = 0x80027;
constexpr std::int32_t sphereDistributionUid = 0x80028;
constexpr std::int32_t lineDistributionUid = 0x8003A;
constexpr std::int32_t cylinderDistributionUid = 0x8003B;
constexpr std::int32_t coneDistributionUid = 0x8003E;

constexpr double minimumTouchDistance = 0.5;

// A spacing kept by older data as a number of either kind: a stored 1.5 stays 1.5, a
// stored unsigned 2 becomes 2.0.
double spacingOf(const Array& distribution) { return distribution.getDouble(u"Spacing"); }

void raiseToMinimum(Array& element, std::u16string_view id)
{
    const double value = element.getDouble(id);
    // The negated comparison also returns for a value that is not a number, which a plain "greater
    // or equal" test would let through to be overwritten.
    if (!(value < minimumTouchDistance))
        return;
    const std::uint32_t index = element.getIndex(id);
    // Noted before the value is replaced and put back afterwards, so that the entry keeps its
    // quantity whatever setting the number does to it. An id of 0 is not put back.
    const std::uint16_t quantity = element.getQuantityId(index);
    element.setDouble(index, minimumTouchDistance, silent());
    if (quantity != 0)
        element.setQuantityId(index, quantity, silent());
}

} // namespace

// Renames the six entries with their values kept, then adds two parts the older settings did not
// have, filled with fixed values. v1_0_0_17_1_Transition relies on the new distance names.
void v0_82_0_1_1_Transition(VersionTransitionContext& context)
{
    static const std::pair<const char16_t*, const char16_t*> renames[] = {
        {u"safety", u"SafetyDistance"},
        {u"material", u"MaterialDistance"},
        {u"pre", u"PreTouch"},
        {u"number", u"Number"},
        {u"TouchMovementSettings", u"TouchMovement"},
        {u"BackOffMovementSettings", u"BackOffMovement"},
    };
    const SmartPointer<Array> element = context.getArray();
    for (const auto& [from, to] : renames)
        element->setId(from, to, silent());

    const SmartPointer<Array> clearance = newArrayOf(clearanceSettingsUid);
    clearance->addUInt(u"Selection", 0, silent());
    clearance->addDouble(u"Distance", 5.0, millimetres(), silent());
    context.addElement(ItemPath(u"ClearanceMovement"), clearance);

    // The later conversions build on these entries: v1_0_0_1_1_Transition moves the first three
    // into "Linear", and v1_4_0_67_7_Limited spreads "Margin" over the single kinds.
    const SmartPointer<Array> pattern = newArrayOf(patternOfDistributionUid);
    pattern->addUInt(u"Type", 0, silent());
    pattern->addUInt(u"Number", 1, silent());
    pattern->addDouble(u"Spacing", 1.0, millimetres(), silent());
    pattern->addDouble(u"Margin", 1.0, millimetres(), silent());
    context.addElement(ItemPath(u"Distribution"), pattern);
}

void v1_0_0_17_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> element = context.getArray();
    raiseToMinimum(*element, u"SafetyDistance");
    raiseToMinimum(*element, u"MaterialDistance");
}

// Here the context's array is the point pattern itself. Its one distribution becomes "Linear", and
// plane and sphere distributions with fixed values join it; "Margin" stays on the pattern.
void v1_0_0_1_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> pattern = context.getArray();
    const SmartPointer<Array> linear = newArrayOf(circleDistributionUid);
    for (const char16_t* id : {u"Type", u"Number", u"Spacing"}) {
        // Looked up anew for each name, because an index taken before a detach need not fit after
        // it. The entry moves as a whole, so the spacing keeps its stored kind, which spacingOf
        // later accepts.
        const std::uint32_t index = pattern->getIndex(id);
        linear->attachElement(pattern->detachElement(index));
    }
    context.addElement(ItemPath(u"Linear"), linear);

    const SmartPointer<Array> planar = newArrayOf(planeDistributionUid);
    planar->addUInt(u"Type", 0, silent());
    planar->addUInt(u"Rows", 2, silent());
    planar->addUInt(u"Columns", 2, silent());
    planar->addDouble(u"Spacing", 1.0, millimetres(), silent());
    context.addElement(ItemPath(u"Planar"), planar);

    const SmartPointer<Array> spherical = newArrayOf(sphereDistributionUid);
    spherical->addUInt(u"Type", 0, silent());
    spherical->addUInt(u"Number", 3, silent());
    spherical->addUInt(u"Circles", 1, silent());
    spherical->addDouble(u"Spacing", 1.0, millimetres(), silent());
    context.addElement(ItemPath(u"Spherical"), spherical);
}

// Splits two kinds into four. "Linear" serves as the model for "Line" and becomes "Circle";
// "Spherical" serves as the model for "Cylinder" and becomes "Sphere". A "Linear" with number 4
// thus yields a circle and a line of 4 points each.
void v1_1_0_3_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> linear = arrayAt(context, u"Linear");
    const SmartPointer<Array> line = newArrayOf(lineDistributionUid);
    line->addUInt(u"Type", linear->getUInt(u"Type"), silent());
    line->addUInt(u"Number", linear->getUInt(u"Number"), silent());
    line->addDouble(u"Spacing", spacingOf(*linear), millimetres(), silent());

    const SmartPointer<Array> spherical = arrayAt(context, u"Spherical");
    const SmartPointer<Array> cylinder = newArrayOf(cylinderDistributionUid);
    cylinder->addUInt(u"Type", spherical->getUInt(u"Type"), silent());
    cylinder->addUInt(u"Number", spherical->getUInt(u"Number"), silent());
    // A cylinder gets at least two circles: the 1 that v1_0_0_1_1_Transition gives a sphere
    // becomes 2 here, while 3 stays 3. The sphere's own count is not changed.
    cylinder->addUInt(u"Circles", std::max(spherical->getUInt(u"Circles"), 2u), silent());
    cylinder->addDouble(u"Spacing", spacingOf(*spherical), millimetres(), silent());

    // Everything has been read by now, so a missing source value fails before the pattern changes.
    // The renames come after the reads, which use the old names.
    context.addElement(ItemPath(u"Line"), line);
    context.addElement(ItemPath(u"Cylinder"), cylinder);
    const SmartPointer<Array> pattern = context.getArray();
    pattern->setId(u"Linear", u"Circle", silent());
    pattern->setId(u"Planar", u"Plane", silent());
    pattern->setId(u"Spherical", u"Sphere", silent());
}

// The cone has no older model and gets fixed values. It completes the six kinds that
// v1_4_0_67_7_Limited looks up.
void v1_2_0_1_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> cone = newArrayOf(coneDistributionUid);
    cone->addUInt(u"Circles", 2, silent());
    cone->addUInt(u"Number", 3, silent());
    cone->addUInt(u"Type", 0, silent());
    cone->addDouble(u"Spacing", 1.0, millimetres(), silent());
    context.addElement(ItemPath(u"Cone"), cone);
}

// Replaces the pattern's common margin with one per kind. A margin of 1.5 becomes a
// "NoTouchMargin" of 1.5 in five kinds and 0.0 in the sphere.
void v1_4_0_67_7_Limited(VersionTransitionContext& context)
{
    const SmartPointer<Array> pattern = context.getArray();
    const double margin = pattern->getDouble(u"Margin");
    // Every kind is looked up before anything changes, so that a pattern that lacks one
    // fails without a half-moved margin.
    const char16_t* const kinds[] = {u"Circle", u"Cone", u"Cylinder", u"Line", u"Plane", u"Sphere"};
    SmartPointer<Array> distributions[std::size(kinds)];
    for (std::size_t kind = 0; kind < std::size(kinds); ++kind)
        distributions[kind] = arrayAt(context, kinds[kind]);
    pattern->remove(u"Margin", silent());
    // The string view makes this a comparison of characters; two plain pointers would compare
    // addresses.
    for (std::size_t kind = 0; kind < std::size(kinds); ++kind)
        distributions[kind]->addDouble(u"NoTouchMargin", kinds[kind] == std::u16string_view(u"Sphere") ? 0.0 : margin,
                                       millimetres(), silent());
}

void v1_3_0_52_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> parameters = context.getArray();
    // The misspelt names are the keys looked up in the stored data and have to stay exactly as
    // written.
    parameters->setId(u"Accelleration", u"Acceleration", silent());
    parameters->setId(u"Decelleration", u"Deceleration", silent());
}

void v1_3_6_5_3_Limited(VersionTransitionContext& context) { context.changeUid(successor::movementParametersCtmUid); }

void v1_4_0_163_1_Transition(VersionTransitionContext& context) { removeMember(context, u"Grab"); }

} // namespace kvr::mch::cmm
