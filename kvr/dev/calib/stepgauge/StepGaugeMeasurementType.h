#pragma once
// The kind of a step-gauge measurement: the measuring device, the purpose, the machine
// direction and the offset in steps of the gauge, stored as the enumerations' internal
// texts and a number, and edited through developer parameters.

#include "kvr/base/custom/Customizable.h"
#include "kvr/base/custom/Structured.h"
#include "kvr/dev/MeasurementDeviceType.h"
#include "kvr/dev/calib/stepgauge/StepGaugeEnums.h"

#include <cstdint>

namespace kvr::dev::calib {

class StepGaugeMeasurementType : public base::Structured {
public:
    static constexpr Uid uid = 0x1D0005;
    static constexpr char16_t deviceKey[] = u"Device";
    static constexpr char16_t categoryKey[] = u"Category";
    static constexpr char16_t directionKey[] = u"Direction";
    static constexpr char16_t offsetStepsKey[] = u"Offset steps";

    // No members: they come from initialize or the stored form.
    StepGaugeMeasurementType() = default;
    StepGaugeMeasurementType(const StepGaugeMeasurementType& source, base::CloneOptions& options)
        : Structured(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeMeasurementType"; }

    // Appends the four members silently and marks the object modified: meant for a new
    // object. A value outside its enumeration fails before anything is appended.
    void initialize(MeasurementDeviceType::Enum device, StepGaugeMeasurementCategory::Enum category,
                    StepGaugeMeasurementDirection::Enum direction, std::uint32_t offsetSteps);

    // A missing member: "Item '...' not found."; a text that names no value: the
    // enumeration's message.
    MeasurementDeviceType::Enum getDevice() const;
    StepGaugeMeasurementCategory::Enum getCategory() const;
    StepGaugeMeasurementDirection::Enum getDirection() const;
    std::uint32_t getOffsetSteps() const;

    // Device, direction, offset steps and category, as developer parameters whose
    // defaults are the present values and whose choices are the shared value lists. A
    // missing member fails; the parameters added before it stay.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// A stored class of the step-gauge maps that keeps what stored data gives it.
class StepGaugeMeasurementDirectionCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x1D002F;

    StepGaugeMeasurementDirectionCtm() = default;
    StepGaugeMeasurementDirectionCtm(const StepGaugeMeasurementDirectionCtm& source, base::CloneOptions& options)
        : Customizable(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeMeasurementDirectionCtm"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::dev::calib
