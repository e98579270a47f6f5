/*
 * Keeps the kind of a step-gauge measurement as four elements of the object itself and turns them
 * into parameters for editing. initialize() stores device, category and direction as internal
 * texts and the offset steps as a number. The getters translate the texts back, so they need those
 * elements to be present, as does createParameterSet(). The latter takes each default from an
 * element and the choices from the value-list functions.
 */
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementType.h"

#include "kvr/Translation.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/textparam/WStringParameter.h"
#include "kvr/base/data/UInt.h"
#include "kvr/base/data/WString.h"

#include <limits>

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

void StepGaugeMeasurementType::initialize(MeasurementDeviceType::Enum device,
                                          StepGaugeMeasurementCategory::Enum category,
                                          StepGaugeMeasurementDirection::Enum direction, std::uint32_t offsetSteps)
{
    // All three texts are made before the first element is added, so a conversion that throws
    // leaves no half-filled object.
    const std::u16string deviceText = MeasurementDeviceType::toInternalWString(device);
    const std::u16string categoryText = StepGaugeMeasurementCategory::toInternalWString(category);
    const std::u16string directionText = StepGaugeMeasurementDirection::toInternalWString(direction);
    const Iid silent = Iid::silent();
    addWString(deviceKey, deviceText, silent);
    addWString(categoryKey, categoryText, silent);
    addWString(directionKey, directionText, silent);
    addUInt(offsetStepsKey, offsetSteps, silent);
    // The four additions pass the silent originator; this one call marks the change once all
    // elements are in place.
    markChanged();
}

MeasurementDeviceType::Enum StepGaugeMeasurementType::getDevice() const
{
    // The text is parsed on each call and nothing is cached, so the result follows the element
    // when that is changed.
    return MeasurementDeviceType::fromInternalWString(getWString(std::u16string_view(deviceKey)));
}

StepGaugeMeasurementCategory::Enum StepGaugeMeasurementType::getCategory() const
{
    return StepGaugeMeasurementCategory::fromInternalWString(getWString(std::u16string_view(categoryKey)));
}

StepGaugeMeasurementDirection::Enum StepGaugeMeasurementType::getDirection() const
{
    return StepGaugeMeasurementDirection::fromInternalWString(getWString(std::u16string_view(directionKey)));
}

std::uint32_t StepGaugeMeasurementType::getOffsetSteps() const
{
    return getUInt(std::u16string_view(offsetStepsKey));
}

void StepGaugeMeasurementType::createParameterSet(const base::ParameterCreationOptions& options,
                                                  base::ParameterSet& parameterSet, const Iid& originator)
{
    struct TextRow {
        const char16_t* key;
        const char16_t* description;
        // A function rather than a finished list, so that each parameter gets a list built for it
        // alone.
        SmartPointer<Array> (*valueList)();
    };
    // The key is used three times: to find the element, to name the parameter and, as developer
    // text, to label it.
    const auto addText = [&](const TextRow& row) {
        const std::u16string value = getWString(std::u16string_view(row.key));
        auto parameter = base::makeSmartPointer<base::WStringParameter>(
            row.key, devText(row.key), options.isEditable(), options.isVisible(), devText(row.description), u"", u"",
            u"", base::WStringParameter::noLimit, false, base::WStringParameter::KeepCase);
        // The default is the internal text, which is also the value of the matching choice: "XY1"
        // selects the entry shown as "XY 1".
        parameter->setDefaultWString(value, Iid::silent());
        parameter->setValueList(row.valueList(), Iid::silent());
        parameterSet.addParameter(parameter, originator);
    };

    // The calls fix the order in the set: device, direction, offset steps, category. The steps
    // need another parameter class, which is why the text parameters are not added in one run.
    addText({deviceKey, u"Calibration deviceType.", deviceValueList});
    addText({directionKey, u"Calibration direction.", directionValueList});

    const std::uint32_t steps = getUInt(std::u16string_view(offsetStepsKey));
    // The steps are a count, so the unit pointer stays empty. The limit passed is the largest
    // std::uint32_t; the choices 0 to 4 come from the value list set below.
    auto stepsParameter = base::makeSmartPointer<base::UIntParameter>(
        offsetStepsKey, devText(offsetStepsKey), options.isEditable(), options.isVisible(),
        devText(u"The offset of step gauge."), u"", u"", SmartPointer<base::Unit>(), base::UIntParameter::Decimal, 0u,
        0u, std::numeric_limits<std::uint32_t>::max(), SmartPointer<Array>());
    stepsParameter->setDefaultValue(steps, Iid::silent());
    stepsParameter->setValueList(verificationStepsValueList(), Iid::silent());
    parameterSet.addParameter(stepsParameter, originator);

    addText({categoryKey, u"Type of calibration.", categoryValueList});
}

void StepGaugeMeasurementType::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    // Names this class for the clone helper; the direction class below does the same with its own
    // name, and the two must not be exchanged.
    cloneUnderSharedLock<StepGaugeMeasurementType>(copy, context);
}

void StepGaugeMeasurementDirectionCtm::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<StepGaugeMeasurementDirectionCtm>(copy, context);
}

} // namespace kvr::dev::calib
