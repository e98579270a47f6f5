#pragma once
// Movement parameters as a settings record: "Velocity" (quantity Velocity),
// "Acceleration" and "Deceleration" (quantity Acceleration), nested in the move
// settings of the CMM. A change of one of them is announced with its own kind.

#include "kvr/base/custom/CustomizableChange.h"
#include "kvr/base/custom/Structured.h"
#include "kvr/dev/MovementParameters.h"

namespace kvr::dev {

class MovementParametersCtmChange : public base::CustomizableChange {
public:
    static constexpr Uid uid = 0x120007;
    enum Kind : std::int32_t { VelocityChanged = 4, AccelerationChanged = 5, DecelerationChanged = 6 };

    MovementParametersCtmChange(const Iid& sender, const Iid& originator, std::int32_t kind)
        : CustomizableChange(sender, originator, kind)
    {
    }
    MovementParametersCtmChange(const MovementParametersCtmChange&) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CustomizableChange::isOfType(u); }
    std::u16string getTypeName() const override { return u"MovementParametersCtmChange"; }

    // The kinds 4, 5 and 6 stay as they are; any other is the base's failure.
    std::int32_t translateModification(std::int32_t modification) const override;

protected:
    MovementParametersCtmChange* doClone() const override { return new MovementParametersCtmChange(*this); }
};

class MovementParametersCtm : public base::Structured {
public:
    static constexpr Uid uid = 0x120006;
    static constexpr const char16_t* velocityKey = u"Velocity";
    static constexpr const char16_t* accelerationKey = u"Acceleration";
    static constexpr const char16_t* decelerationKey = u"Deceleration";

    // No elements: they come from setMovementParameters or the stored form.
    MovementParametersCtm() = default;
    MovementParametersCtm(const MovementParametersCtm& source, base::CloneOptions& options)
        : Structured(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"MovementParametersCtm"; }

    // Adds the three elements, the values taken in the display units, silently, and
    // marks the record changed. A record that holds them already fails at the first.
    void setMovementParameters(const MovementParameters& parameters);
    MovementParameters getMovementParameters() const;
    double getVelocity() const;
    double getAcceleration() const;
    double getDeceleration() const;

    // Velocity 0.2 to 400 (default 2), acceleration and deceleration 10 to 500
    // (default 200), in the display units.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // The velocity, untranslated.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
    // Outside a modification bracket a change of one of the three values is announced
    // as a MovementParametersCtmChange of its kind; other changes as every record's.
    void afterSet(std::uint32_t index, const Iid& originator) override;

private:
    double getLocked(const char16_t* key) const;
};

} // namespace kvr::dev
