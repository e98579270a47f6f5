/*
 * Turns the keyed elements of a stored calibration object into typed values and into the parameter
 * set through which they are edited. Tables give each length and movement parameter its key, texts
 * and, for lengths, unit and range; createParameterSet walks them in display order and reads the
 * current values through the same locked helpers as the public getters. Members that older data
 * may lack are tested with holds before they are read, because reading a missing key fails. The
 * shared lock is taken for single reads and not for the whole build, so parameters are constructed
 * and announced outside it.
 */
#include "kvr/dev/calib/CalibrationInfo.h"

#include "kvr/Translation.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/custom/PSetParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/param/SeparatorParameter.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/Unit.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/stepgauge/StepGaugeEnums.h"

#include <limits>

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

namespace {

constexpr std::int16_t millimetreUnit = 13;
constexpr std::int16_t micrometreUnit = 14;

// The decimals travel with the unit, so two rows in the same unit can show different precision, as
// the first two h1Rows do with 1 and 2.
SmartPointer<base::Unit> unitOf(std::int16_t unitId, std::uint16_t quantityId, std::uint8_t decimals)
{
    return base::UnitDefinition::get(unitId, quantityId, decimals, base::Unit::none);
}

// One double parameter of a group: ranges in millimetres, the default unit.
struct DoubleRow {
    // Serves twice: it finds the stored element and becomes the identifier of the parameter, so
    // changing it cuts the row off from existing data.
    const char16_t* key;
    // Display text only. It may differ from the key, as with "Maximum Distance Axial" over the key
    // "Maximal Distance Axial", and can be reworded without touching stored data.
    const char16_t* name;
    const char16_t* description;
    // Selects the unit handed to the parameter; neither the stored value nor the range is
    // converted to it here.
    std::int16_t unitId;
    std::uint16_t quantityId;
    std::uint8_t decimals;
    // Both bounds are on the scale of the stored value. A row in micrometres with a maximum of
    // 0.01 would therefore allow 10 micrometres.
    double minimum;
    double maximum;
};

// The id becomes the identifier of the separator parameter, the title its visible heading.
struct Group {
    const char16_t* id;
    const char16_t* title;
};

constexpr std::uint16_t positiveLength = base::QuantityPositiveLength;
constexpr std::uint16_t length = base::QuantityLength;

// The order of the rows is the order of the parameters below their heading; the same holds for the
// other tables.
const DoubleRow h1Rows[] = {
    {CalibrationInfo::lockedAxisLimitKey, u"Locked Axis Limit", u"The locked axis limit.", micrometreUnit,
     positiveLength, 1, 0.0, 25.0},
    {CalibrationInfo::additionalDeviationAxialKey, u"Additional Deviation Axial",
     u"The additional deviation along the axis of the fork movement.", micrometreUnit, positiveLength, 2, 0.0, 1.0},
    {CalibrationInfo::additionalDeviationPerpendicularKey, u"Additional Deviation Perpendicular",
     u"The additional deviation perpendicular to the axis of the fork movement.", micrometreUnit, positiveLength, 2,
     0.0, 1.0},
};

// The first three rows begin at 0.001 rather than 0, which puts zero outside their range. The two
// probe values are signed, so they use the plain length quantity with -5 to 5 in place of the
// positive one.
const DoubleRow h2Rows[] = {
    {CalibrationInfo::maximalDistanceAxialKey, u"Maximum Distance Axial",
     u"Maximum distance between the two measurements that are supposed to be measured at the same position.",
     micrometreUnit, positiveLength, 1, 0.001, 10.0},
    {CalibrationInfo::maximalDeviationAxialOneMmKey, u"Maximum Deviation Axial (1mm)",
     u"Maximum deviation from the target distance of 1 mm between two chronological subsequent measurements.",
     micrometreUnit, positiveLength, 1, 0.001, 10.0},
    {CalibrationInfo::maximalDeviationAxialTenthMmKey, u"Maximum Deviation Axial (0.1mm)",
     u"Maximum deviation from the target distance of 0.1 mm between two corresponding measurements of "
     u"chronological subsequent round trips.",
     micrometreUnit, positiveLength, 1, 0.001, 10.0},
    {CalibrationInfo::maximalDistancePerpendicularKey, u"Maximum Distance Perpendicular",
     u"Maximum distance between any two measurements.", micrometreUnit, positiveLength, 1, 0.0, 100.0},
    {CalibrationInfo::probeValueToleranceKey, u"Probe Value Tolerance",
     u"Maximum difference in the position corrected value of a probe between two measurements that are measured at "
     u"the same position.",
     micrometreUnit, positiveLength, 1, 0.0, 10.0},
    {CalibrationInfo::minimumProbeValueKey, u"Minimum Probe Value", u"", millimetreUnit, length, 2, -5.0, 5.0},
    {CalibrationInfo::maximumProbeValueKey, u"Maximum Probe Value", u"", millimetreUnit, length, 2, -5.0, 5.0},
};

const DoubleRow h3Rows[] = {
    {CalibrationInfo::softwareLimitMarginKey, u"Software Limit Margin",
     u"Extra safety margin within the software limits.", millimetreUnit, positiveLength, 1, 0.0, 30.0},
    {CalibrationInfo::videoTableLimitMarginKey, u"Video Table Limit Margin",
     u"The distance for the video measuring device to stay away from the edge of the opening in the video table.",
     millimetreUnit, positiveLength, 1, 0.0, 30.0},
};

// Kept out of the group tables because it is added last, after the movement sets. An offset may
// point either way, hence the signed quantity and the range on both sides of zero.
const DoubleRow zOffsetRow = {CalibrationInfo::zOffsetKey, u"Z Offset", u"The Z offset.", millimetreUnit, length, 1,
                              -1000.0, 1000.0};

// Has no unit or range: the movement object built for the row supplies its own parameters.
struct MovementRow {
    const char16_t* key;
    const char16_t* name;
    const char16_t* description;
};

const MovementRow movementRows[] = {
    {CalibrationInfo::linkMovementKey, u"Link Move Parameters", u"The movement parameters used during link-moves."},
    {CalibrationInfo::touchMovementKey, u"Touch Move Parameters",
     u"The movement parameters used during the touch-move."},
    {CalibrationInfo::backoffMovementKey, u"Backoff Move Parameters",
     u"The movement parameters used during the the back-off after the touch."},
    {CalibrationInfo::videoMovementKey, u"Video Move Parameters",
     u"The movement parameters used during video measurements."},
};

// Headings are added silently, whereas the value parameters are added with the caller's
// originator.
void addSeparator(base::ParameterSet& parameterSet, const Group& group)
{
    parameterSet.addParameter(base::makeSmartPointer<base::SeparatorParameter>(group.id, markDeveloperText(group.title), true),
                              Iid::silent());
}

// A parameter set filled by the nested object and bound to it, as one parameter of the
// outer set.
void addNestedSet(base::ParameterSet& parameterSet, base::Customizable& nested, const std::u16string& identifier,
                  const std::u16string& name, const std::u16string& description,
                  const base::ParameterCreationOptions& options, const SmartPointer<base::SummaryFormat>& summary,
                  const Iid& originator)
{
    auto nestedSet = base::makeSmartPointer<base::ParameterSet>();
    // The nested object first creates its parameters in the empty set; only then can its values be
    // bound to them in the next step.
    nested.createParameterSet(options, *nestedSet, Iid::silent());
    // Makes a further owner from a plain reference, so nested must already be held by a
    // SmartPointer, as it is in all three calls. An object on the stack must not be passed.
    nestedSet->setValues(SmartPointer<Array>(&nested), false, Iid::silent());
    parameterSet.addParameter(base::makeSmartPointer<base::PSetParameter>(
                                  identifier, name, options.isEditable(), options.isVisible(), description, u"", u"",
                                  nestedSet, base::TypeInfoList(), summary),
                              originator);
}

// The temperature of the environment's own parameter set, in that parameter's unit.
const SmartPointer<base::SummaryFormat>& environmentSummary()
{
    // Built on the first call and shared by later ones; initialization of a local static is
    // thread-safe in C++.
    static const SmartPointer<base::SummaryFormat> format = [] {
        auto made = base::makeSmartPointer<base::SummaryFormat>(markDeveloperText(u"%1"));
        made->addParameter(CalibratingEnvironmentInfoCtm::temperatureKey, 0);
        return made;
    }();
    return format;
}

} // namespace

// --- getters ---------------------------------------------------------------------------------

double CalibrationInfo::getDoubleLocked(const char16_t* key) const
{
    // A missing key fails here, so createParameterSet asks holds first.
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getDouble(std::u16string_view(key));
}

// Tells only that the element exists. It can still be Nil, which getNested reports as an empty
// pointer.
bool CalibrationInfo::holds(const char16_t* key) const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return contains(key);
}

// Has three outcomes to keep apart: a missing key fails, a Nil element gives an empty pointer, and
// an object of another class fails in the final conversion. Callers that accept Nil must test the
// result.
template <class Target>
SmartPointer<Target> CalibrationInfo::getNested(const char16_t* key) const
{
    // Declared outside the block so that the pointer keeps the object alive once the guard is
    // gone.
    SmartPointer<Array> stored;
    {
        base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        // The index is good only while the lock is held, since a writer could change the elements
        // afterwards; the type test and the read therefore share one guard.
        const std::uint32_t index = getIndex(std::u16string_view(key));
        // A Nil element has no array to fetch, so it must be sorted out before getArray.
        if (getType(index) == base::ValueTypeIds::Nil)
            return {};
        stored = getArray(index);
    }
    // The class check needs only the pointer just taken, so it runs after the lock is released.
    return base::storedArrayAs<Target>(stored, KVR_SITE(cat::FNC_read, cat::CLS_CalibrationInfo));
}

std::uint32_t CalibrationInfo::getVerificationZzOffsetSteps() const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getUInt(std::u16string_view(verificationZzOffsetStepsKey));
}

void CalibrationInfo::getCalibratingEnvironmentInfo(CalibratingEnvironmentInfo& info) const
{
    const SmartPointer<CalibratingEnvironmentInfoCtm> stored = getNested<CalibratingEnvironmentInfoCtm>(environmentKey);
    // The conversion finishes before the assignment, so when reading the element fails, info keeps
    // its former content.
    info = stored.getValidBody()->toCalibratingEnvironmentInfo();
}

// Gives callers a read-only view, while createParameterSet calls getNested directly because
// binding needs an object it may modify.
SmartPointer<const StepGaugeMeasurementType> CalibrationInfo::getStepGaugeMeasuringType() const
{
    return getNested<StepGaugeMeasurementType>(stepGaugeMeasuringTypeKey);
}

MovementParameters CalibrationInfo::getMovementParameters(const char16_t* movementKey) const
{
    return getNested<MovementParametersCtm>(movementKey).getValidBody()->getMovementParameters();
}

// --- parameters ------------------------------------------------------------------------------

void CalibrationInfo::createParameterSet(const base::ParameterCreationOptions& options,
                                         base::ParameterSet& parameterSet, const Iid& originator)
{
    // Both tests are needed: holds avoids the failure on a missing element, and the pointer test
    // below skips one that is present but Nil.
    if (holds(stepGaugeMeasuringTypeKey)) {
        if (const SmartPointer<StepGaugeMeasurementType> type =
                getNested<StepGaugeMeasurementType>(stepGaugeMeasuringTypeKey))
            addNestedSet(parameterSet, *type, stepGaugeMeasuringTypeKey, devText(stepGaugeMeasuringTypeKey),
                         devText(u"Step Gauge Measuring Type."), options, {}, originator);
    }

    // The range covers the finite doubles. It needs lowest() for the lower end, because min() of a
    // floating-point type is the smallest positive normal value, not the most negative one.
    parameterSet.addParameter(base::makeSmartPointer<base::DoubleParameter>(
                                  backLightIntensityKey, devText(backLightIntensityKey), options.isEditable(),
                                  options.isVisible(), devText(u"The light intensity during calibration."), u"", u"",
                                  SmartPointer<base::Unit>(), 0.0, std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::max(), SmartPointer<Array>(), u'.'),
                              originator);
    parameterSet.addParameter(base::makeSmartPointer<base::SeparatorParameter>(u"Separator2", u"", true),
                              Iid::silent());

    if (holds(environmentKey)) {
        CalibratingEnvironmentInfo info;
        getCalibratingEnvironmentInfo(info);
        // The nested set is bound to a new object made from the values just read, not to the
        // stored element itself.
        const SmartPointer<CalibratingEnvironmentInfoCtm> copy = CalibratingEnvironmentInfoCtm::create(info);
        addNestedSet(parameterSet, *copy, environmentKey, u"Calibrating Environment Info",
                     u"Information about the environment parameters during calibration", options, environmentSummary(),
                     originator);
    }

    // The groups are open to editing whatever the caller's options say.
    const base::ParameterCreationOptions groupOptions(true, true);
    // Adds one row, or nothing when the object lacks its key. For example, a stored Locked Axis
    // Limit of 0.005 goes in as 0.005 with the bounds 0 and 25, together with the micrometre unit
    // at one decimal.
    const auto addDouble = [&](const DoubleRow& row) {
        if (!holds(row.key))
            return;
        parameterSet.addParameter(base::makeSmartPointer<base::DoubleParameter>(
                                      row.key, markDeveloperText(row.name), groupOptions.isEditable(),
                                      groupOptions.isVisible(), markDeveloperText(row.description), u"", u"",
                                      unitOf(row.unitId, row.quantityId, row.decimals), getDoubleLocked(row.key),
                                      row.minimum, row.maximum, SmartPointer<Array>(), u'.'),
                                  originator);
    };

    // The H1 to H5 headings are added unconditionally, so a heading stays even if the object holds
    // none of the members below it.
    addSeparator(parameterSet, {u"H1", u"Basic Calibration: Measurement"});
    for (const DoubleRow& row : h1Rows)
        addDouble(row);
    addSeparator(parameterSet, {u"H2", u"Basic Calibration: Calculation"});
    for (const DoubleRow& row : h2Rows)
        addDouble(row);
    addSeparator(parameterSet, {u"H3", u"Calibration: Measurement and Verification"});
    for (const DoubleRow& row : h3Rows)
        addDouble(row);

    addSeparator(parameterSet, {u"H4", u"Calibration: Verification"});
    if (holds(verificationZzOffsetStepsKey)) {
        auto steps = base::makeSmartPointer<base::UIntParameter>(
            verificationZzOffsetStepsKey, markDeveloperText(verificationZzOffsetStepsKey), groupOptions.isEditable(),
            groupOptions.isVisible(),
            markDeveloperText(u"The number of offset steps to use for verification ZZ measurement."), u"", u"",
            SmartPointer<base::Unit>(), 0, 0u, 0u, std::numeric_limits<std::uint32_t>::max(), SmartPointer<Array>());
        steps->setValueList(verificationStepsValueList(), Iid::silent());
        // The stored number enters as the default value once the list of choices is set; the
        // double rows pass theirs to the constructor instead.
        steps->setDefaultValue(getVerificationZzOffsetSteps(), Iid::silent());
        parameterSet.addParameter(steps, originator);
    }

    addSeparator(parameterSet, {u"H5", u"Calibration: Movement Parameters"});
    // Each movement held by the object becomes a nested set of its own, in table order: link,
    // touch, back-off, video.
    for (const MovementRow& row : movementRows) {
        if (!holds(row.key))
            continue;
        // The values as stored, in the default units (setMovementParameters would read
        // them in the display units).
        const MovementParameters values = getMovementParameters(row.key);
        // A fresh object carries the values, so its elements have to be added one by one before
        // addNestedSet asks it for parameters.
        auto movement = base::makeSmartPointer<MovementParametersCtm>();
        const SmartPointer<base::Unit> velocityUnit = base::UnitManager::getDefaultUnit(base::QuantityVelocity);
        // Serves deceleration as well, which is the same physical quantity as acceleration.
        const SmartPointer<base::Unit> accelerationUnit = base::UnitManager::getDefaultUnit(base::QuantityAcceleration);
        movement->addDouble(MovementParametersCtm::velocityKey, values.getVelocity(), *velocityUnit, Iid::silent());
        movement->addDouble(MovementParametersCtm::accelerationKey, values.getAcceleration(), *accelerationUnit,
                            Iid::silent());
        movement->addDouble(MovementParametersCtm::decelerationKey, values.getDeceleration(), *accelerationUnit,
                            Iid::silent());
        // The three elements were added silently, so the object is marked changed explicitly, once
        // it is complete.
        movement->markChanged();
        // Passes groupOptions, not the caller's options; otherwise a read-only request would lock
        // these sets while the rows above stay editable.
        addNestedSet(parameterSet, *movement, row.key, markDeveloperText(row.name), markDeveloperText(row.description),
                     groupOptions, {}, originator);
    }

    addDouble(zOffsetRow);
}

SmartPointer<base::SummaryFormat> CalibrationInfo::getSummary() const
{
    // The temperature lives in the environment, whose parameter shows it.
    static const SmartPointer<base::SummaryFormat> format = [] {
        // The text is resolved in two stages: %1 here stands for the environment parameter, whose
        // own summary shows just its temperature. If that reads 20.5, this one reads "Temperature
        // 20.5".
        auto made = base::makeSmartPointer<base::SummaryFormat>(devText(u"Temperature %1"));
        made->addParameter(environmentKey, 0);
        return made;
    }();
    return format;
}

void CalibrationInfo::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    // The template argument names the class of the copy, so a class derived from this one needs
    // its own override. The shared lock keeps writers out while the elements are copied.
    cloneUnderSharedLock<CalibrationInfo>(copy, context);
}

} // namespace kvr::dev::calib
