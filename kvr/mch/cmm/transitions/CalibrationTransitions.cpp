// The calibration information and the step-gauge classes while this library kept them,
// up to the rows that hand each of them to its class of the calibration library.

#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions_p.h"

namespace kvr::mch::cmm {

using namespace kvr::base;
using namespace kvr::mch::cmm::transitions;

namespace {

// The unit belongs to the number beside it: 0.6 given with this unit means 0.6 micrometres, not
// millimetres. The 1 is the display precision.
const Unit& micrometres() { return lengthUnit(micrometreUnit, QuantityPositiveLength, 1); }

// Clears the text only when it equals the placeholder exactly, so a location or name that was
// really entered survives.
void clearNotSet(Array& information, std::u16string_view id)
{
    if (information.getWString(id) == u"Not set")
        information.setWString(id, u"", silent());
}

} // namespace

// The placeholder lasts only until v1_3_0_50_1_Transition clears it. Data older than this row
// passes through both steps; data stored between them needs only the second.
void v1_3_0_48_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> information = context.getArray();
    information->addWString(u"Location", u"Not set", silent());
    information->addWString(u"Inspector", u"Not set", silent());
}

void v1_3_0_50_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> information = context.getArray();
    // The index itself is not used. The lookup makes a missing "Inspector" fail the conversion
    // before "Location" has been changed.
    information->getIndex(u"Inspector");
    clearNotSet(*information, u"Location");
    clearNotSet(*information, u"Inspector");
}

void v1_3_0_67_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> information = context.getArray();
    information->addDouble(u"Fork Accepted Position Deviation", 0.6, micrometres(), silent());
    information->addDouble(u"Software Limit Margin", 0.0, millimetres(), silent());
    information->addDouble(u"Video Table Limit Margin", 1.0, millimetres(), silent());
    information->addUInt(u"Verification ZZ Offset Steps", 3, silent());
    information->addBool(u"Use Machine Default Z Offset", true, silent());
    information->addDouble(u"Z Offset", 0.0, millimetres(), silent());
}

// The offset was added as a positive length, the default quantity of millimetres(); here it
// becomes a plain length under the same key.
void v1_3_0_74_1_Transition(VersionTransitionContext& context)
{
    context.getArray()->setQuantityId(u"Z Offset", QuantityLength, silent());
}

// Splits one limit into an axial and a perpendicular one. The old value is not carried over:
// whatever was stored, the new limits start at 1.0 and 0.2 micrometres.
void v1_3_0_83_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> information = context.getArray();
    information->remove(u"Fork Accepted Position Deviation", silent());
    information->addDouble(u"Fork Accepted Axial Position Deviation", 1.0, micrometres(), silent());
    information->addDouble(u"Fork Accepted Perpendicular Position Deviation", 0.2, micrometres(), silent());
}

void v1_3_0_101_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> information = context.getArray();
    // Looks up the member that is removed second, so that a missing one fails the conversion
    // before the first is gone.
    information->getIndex(u"Fork Accepted Perpendicular Position Deviation");
    information->remove(u"Fork Accepted Axial Position Deviation", silent());
    information->remove(u"Fork Accepted Perpendicular Position Deviation", silent());
    information->addDouble(u"Additional Deviation Axial", 0.25, micrometres(), silent());
    information->addDouble(u"Additional Deviation Perpendicular", 0.1, micrometres(), silent());
}

void v1_3_0_107_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> information = context.getArray();
    // The two probe values below are negative, so they take the plain length quantity instead of
    // the positive length that micrometres() gives.
    const Unit& millimetresOfLength = lengthUnit(millimetreUnit, QuantityLength, 2);
    information->addDouble(u"Maximal Deviation Axial (0.1mm)", 50.0, micrometres(), silent());
    information->addDouble(u"Maximal Deviation Axial (1mm)", 50.0, micrometres(), silent());
    information->addDouble(u"Maximal Distance Axial", 50.0, micrometres(), silent());
    information->addDouble(u"Maximal Distance Perpendicular", 500.0, micrometres(), silent());
    information->addDouble(u"Maximum Probe Value", -0.1, millimetresOfLength, silent());
    information->addDouble(u"Minimum Probe Value", -0.4, millimetresOfLength, silent());
    information->addDouble(u"Probe Value Tolerance", 5.0, micrometres(), silent());
}

void v1_3_0_127_1_Transition(VersionTransitionContext& context)
{
    context.getArray()->addDouble(u"Locked Axis Limit", 1.0, micrometres(), silent());
}

// Renames the key and leaves the value, so a name entered as inspector lives on as operator.
void v1_3_0_213_6_Transition(VersionTransitionContext& context)
{
    context.getArray()->setId(u"Inspector", u"Operator", silent());
}

// Changes only the class UID, so member edits under the former class have to come in earlier rows.
// The same holds for the other handovers below.
void v1_6_1_21_1_Transition(VersionTransitionContext& context) { context.changeUid(successor::calibrationInfoUid); }

void v1_4_1_47_1_Transition(VersionTransitionContext& context) { context.getArray()->addUInt(u"Brand", 1, silent()); }

void v1_6_0_211_1_Transition(VersionTransitionContext& context) { context.changeUid(successor::stepGaugeUid); }

void v1_6_0_205_1_Transition(VersionTransitionContext& context)
{
    context.changeUid(successor::stepGaugeCollectionUid);
}

void v1_6_0_217_1_Transition(VersionTransitionContext& context) { context.changeUid(successor::stepGaugeDataUid); }

// Puts a settings array around the pose of each position, which lies at gauge, measurement,
// position. Afterwards "Alignment" holds "Offset Orientation" and, as "Alignment Pose", the former
// pose. An empty level is passed over.
void v1_3_2_29_2_Limited(VersionTransitionContext& context)
{
    const SmartPointer<Array> alignment = context.getArray();
    // Members are added and moved only inside a position's array, so the sizes and ids that the
    // three loops read stay as they are.
    for (std::uint32_t gauge = 0; gauge < alignment->getSize(); ++gauge) {
        const SmartPointer<Array> measurements = alignment->getArray(gauge);
        const std::u16string& gaugeId = alignment->getId(gauge);
        for (std::uint32_t measurement = 0; measurement < measurements->getSize(); ++measurement) {
            const SmartPointer<Array> positions = measurements->getArray(measurement);
            const std::u16string& measurementId = measurements->getId(measurement);
            for (std::uint32_t position = 0; position < positions->getSize(); ++position) {
                // For gauge G, measurement M and position P the paths are "G.M.P.Dummy",
                // "G.M.P.Alignment" and "G.M.P.Dummy.Alignment Pose".
                ItemPath path;
                path.append(gaugeId);
                path.append(measurementId);
                path.append(positions->getId(position));
                ItemPath dummy(path), pose(path), wrapped(path);
                dummy.append(u"Dummy");
                pose.append(u"Alignment");
                wrapped.append(u"Dummy");
                wrapped.append(u"Alignment Pose");

                // The order matters because the wrapper must end up under the name the pose still
                // has. It is added as "Dummy", takes the pose in, which frees "Alignment", and
                // then moves to that name.
                const SmartPointer<Array> settings = newArrayOf(former::stepGaugeAlignmentSettingsUid);
                settings->addUInt(u"Offset Orientation", 0, silent());
                context.addElement(dummy, settings);
                context.moveElement(pose, wrapped);
                context.moveElement(dummy, pose);
            }
        }
    }
}

void v1_6_0_223_1_Transition(VersionTransitionContext& context)
{
    context.changeUid(successor::stepGaugeAlignmentUid);
}

// Hands over the settings arrays, including those that v1_3_2_29_2_Limited wrapped around the
// poses; the alignment that contains them has its own row at 1.6.0.223.
void v1_6_0_229_1_Transition(VersionTransitionContext& context)
{
    context.changeUid(successor::stepGaugeAlignmentCtmUid);
}

} // namespace kvr::mch::cmm
