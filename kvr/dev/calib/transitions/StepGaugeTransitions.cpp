// Step gauges, their alignment, measurement types and measurement data.

#include "kvr/StringConverter.h"
#include "kvr/dev/MeasurementDeviceType.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/dev/calib/transitions/ArrayTransitions_p.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/stepgauge/StepGauge.h"
#include "kvr/mch/cmm/MachineTypeTable.h"

#include <iterator>
#include <span>

namespace kvr::dev::calib {

using namespace kvr::base;
using namespace kvr::dev::calib::transitions;

namespace {

// The stored number is the index: 0 is Video and 3 is None. Reordering or inserting entries would
// change the meaning of stored data; the same holds for the next two lists.
constexpr const char16_t* deviceTexts[] = {u"Video", u"Touch", u"Fork", u"None"};
// Thirteen directions, so the stored numbers 0 to 12 are valid; 3 is XY1 and 12 is XYZ4.
constexpr const char16_t* directionTexts[] = {u"XX",  u"YY",  u"ZZ",   u"XY1",  u"XY2",  u"XZ1", u"XZ2",
                                              u"YZ1", u"YZ2", u"XYZ1", u"XYZ2", u"XYZ3", u"XYZ4"};
// These become the texts of "Category", the member that replaces the number stored as "Type".
constexpr const char16_t* categoryTexts[] = {u"BaseLine", u"Normal", u"Verification", u"Alignment", u"Diagnostic"};

// The text of a stored number; a number outside the list is reported and the fallback
// taken, so that the conversion goes on to the next value.
std::u16string textOf(std::uint32_t number, std::span<const char16_t* const> texts, std::size_t fallback,
                      VersionTransitionContext& context)
{
    // The number is unsigned, so the upper bound is the only check needed: with the four device
    // texts, 3 gives None and 4 is reported.
    if (number < texts.size())
        return texts[number];
    // The site names v1_6_0_253_1_StepGaugeMeasurementType whoever calls, so another conversion
    // that used this helper would be logged under the wrong function.
    reportUnexpectedValue(context, KVR_SITE(cat::FNC_v1_6_0_253_1_StepGaugeMeasurementType, cat::CLS_ArrayTransitions));
    // The fallback is not checked, so callers must pass an index inside their list.
    return texts[fallback];
}

// The identity record of a step gauge, as the stored form of its settings holds it.
SmartPointer<Array> stepGaugeInfo(const std::u16string& brand, const std::u16string& serialNumber,
                                  const std::u16string& certificateNumber)
{
    // Used by both the measurement data and the step gauge conversion, which keeps the keys of the
    // two records alike.
    const SmartPointer<Array> info = newArrayOf(static_cast<std::int32_t>(StepGaugeInfoCtm::uid));
    info->addWString(u"Brand", brand, silent());
    info->addWString(u"Serial Number", serialNumber, silent());
    info->addWString(u"Certificate Number", certificateNumber, silent());
    return info;
}

constexpr char16_t stepGaugeInfoKey[] = u"StepGauge Info";

} // namespace

// The offset is optional in the stored form; renaming without the check would fail the conversion
// of data that has none.
void ArrayTransitions::v1_3_0_55_1_StepGaugeMeasurementType(Context& context)
{
    const SmartPointer<Array> type = context.getArray();
    if (type->contains(u"Offset"))
        type->setId(u"Offset", u"Offset steps", silent());
}

// Replaces three stored numbers by texts. All three are read before anything is removed or
// translated.
void ArrayTransitions::v1_6_0_253_1_StepGaugeMeasurementType(Context& context)
{
    const SmartPointer<Array> type = context.getArray();
    const std::uint32_t device = type->getUInt(u"Device");
    const std::uint32_t direction = type->getUInt(u"Direction");
    const std::uint32_t category = type->getUInt(u"Type");
    // "Device" and "Direction" keep their keys but change from number to text, so the old members
    // must go before the new ones are added.
    type->remove(u"Device", silent());
    type->remove(u"Direction", silent());
    type->remove(u"Type", silent());
    // The fallbacks are Touch, XX and Normal. With device 7 and direction 20, two errors are
    // logged and the category is still translated.
    type->addWString(u"Device", textOf(device, deviceTexts, 1, context), silent());
    type->addWString(u"Direction", textOf(direction, directionTexts, 0, context), silent());
    type->addWString(u"Category", textOf(category, categoryTexts, 1, context), silent());
}

// The single time stored so far becomes the static one and is then duplicated as the dynamic one.
// The copy reads the new key, so the renaming has to come first.
void ArrayTransitions::v1_3_0_119_1_StepGaugeMeasurementData(Context& context)
{
    context.getArray()->setId(u"CalibrationTableTime", u"StaticCalibrationTableTime", silent());
    context.copyElement(pathOf(u"StaticCalibrationTableTime"), pathOf(u"DynamicCalibrationTableTime"));
}

// Verification data holds the time under the same key, so the same steps apply.
void ArrayTransitions::v1_3_0_119_2_StepGaugeVerificationData(Context& context)
{
    v1_3_0_119_1_StepGaugeMeasurementData(context);
}

void ArrayTransitions::v1_3_4_3_1_StepGaugeVerification(Context& context)
{
    context.getArray()->addDouble(u"NominalLengthAtReferenceTemperature", 0.0, millimetres(QuantityLength), silent());
}

// Moves the serial and certificate numbers into an identity record. No brand is read from the
// older data, so it is set to Koba.
void ArrayTransitions::v1_6_1_3_2_StepGaugeMeasurementData(Context& context)
{
    const SmartPointer<Array> data = context.getArray();
    // Both numbers are read while the record is being built, so the old members may only be
    // removed after this statement.
    context.addElement(pathOf(stepGaugeInfoKey), stepGaugeInfo(u"Koba", data->getWString(u"StepGaugeSerialNumber"),
                                                               data->getWString(u"StepGaugeCertificateNumber")));
    data->remove(u"StepGaugeSerialNumber", silent());
    data->remove(u"StepGaugeCertificateNumber", silent());
}

// Like the conversion of the measurement data, but the brand comes from a stored number and the
// source keys are named differently.
void ArrayTransitions::v1_6_1_5_2_StepGauge(Context& context)
{
    // Indexed by the stored brand number: 0 is Custom, 1 is Koba and 2 is Select.
    static constexpr const char16_t* brands[] = {u"Custom", u"Koba", u"Select"};
    const SmartPointer<Array> gauge = context.getArray();
    const std::uint32_t brand = gauge->getUInt(u"Brand");
    // A stored 2 gives Select; 3 or more gives Koba.
    context.addElement(pathOf(stepGaugeInfoKey), stepGaugeInfo(brand < std::size(brands) ? brands[brand] : u"Koba",
                                                               gauge->getWString(u"Serial Number"),
                                                               gauge->getWString(u"Calibration certificate number")));
    gauge->remove(u"Serial Number", silent());
    gauge->remove(u"Calibration certificate number", silent());
    gauge->remove(u"Brand", silent());
}

// A stored 1 becomes OppositeToAxis and any other number AlongAxis. The key stays the same, so the
// number is removed before the text is added.
void ArrayTransitions::v1_6_0_233_1_StepGaugeAlignmentCtm(Context& context)
{
    const SmartPointer<Array> alignment = context.getArray();
    const std::uint32_t orientation = alignment->getUInt(u"Offset Orientation");
    alignment->remove(u"Offset Orientation", silent());
    alignment->addWString(u"Offset Orientation", orientation == 1 ? u"OppositeToAxis" : u"AlongAxis", silent());
}

// The member keys are machine type numbers written as text. Each valid one is renamed to the text
// of its type, and its element gets the class of MachineTypeIdCtm.
void ArrayTransitions::v1_6_0_243_1_StepGaugeAlignment(Context& context)
{
    // Inclusive: keys 0 to 12 are converted, while 13 or a negative number is reported.
    constexpr std::int32_t lastMachineType = 12;
    const SmartPointer<Array> alignment = context.getArray();
    // Members are renamed at their index and none is added or removed, so a plain count visits
    // each once.
    for (std::uint32_t index = 0; index < alignment->getSize(); ++index) {
        const std::int32_t type = StringConverter::wstringToInt(alignment->getId(index));
        if (type < 0 || type > lastMachineType) {
            // The conversion fails; the member keeps its number, so that no fallback name
            // can meet another member's name before every unexpected number is logged.
            reportUnexpectedValue(context,
                                  KVR_SITE(cat::FNC_v1_6_0_243_1_StepGaugeAlignment, cat::CLS_ArrayTransitions));
            continue;
        }
        const std::u16string text = mch::cmm::machineTypeText(type);
        // The next line finds the element by its new name, so the renaming must come first.
        alignment->setIdAt(index, text, silent());
        context.changeElementUid(static_cast<std::int32_t>(MachineTypeIdCtm::uid), pathOf(text));
    }
}

// Moves the two casing points into the nested alignment under new names, or drops them when there
// is no alignment to hold them.
void ArrayTransitions::v1_6_0_249_3_StepGaugeMeasurementDirectionCtm(Context& context)
{
    const SmartPointer<Array> direction = context.getArray();
    const bool hasAlignment = direction->contains(u"Alignment");
    // The index advances only past members that stay. After a move or removal the next member has
    // slid into this position, and advancing would skip it: with Casing Point0 at 0 and Casing
    // Point1 at 1, both are handled at index 0.
    for (std::uint32_t index = 0; index < direction->getSize();) {
        const std::u16string id = direction->getId(index);
        // A null target marks a member that stays as it is, among them "Alignment" itself.
        const char16_t* target = id == u"Casing Point0"   ? u"Video Casing Point 0"
                                 : id == u"Casing Point1" ? u"Video Casing Point 1"
                                                          : nullptr;
        if (!target)
            ++index;
        else if (hasAlignment)
            context.moveElement(pathOf(id), pathOf(u"Alignment", target));
        else
            removeMember(context, id);
    }
}

} // namespace kvr::dev::calib
