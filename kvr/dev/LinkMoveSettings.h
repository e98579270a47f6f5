#pragma once
// Linked (blended) moves: the blending tolerance and the movement parameters, as a
// run-time value and as a settings record.

#include "kvr/base/custom/Structured.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/dev/MovementParameters.h"

#include <string>

namespace kvr::dev {

class MovementParametersCtm;

// Blending tolerance 5 and the device library's default movement parameters.
class LinkMoveSettings : public base::SmartBodyTmpl<base::Mutex> {
public:
    LinkMoveSettings() : movementParameters_(defaultMovementParameters()) {}

    double getBlendingTolerance() const { return blendingTolerance_; }
    const MovementParameters& getMovementParameters() const { return movementParameters_; }

    // "LinkMoveSettings <START>:", the tolerance, the movement parameters,
    // "LinkMoveSettings <END>:".
    void print(base::TextWriter& writer) const;

private:
    double blendingTolerance_ = 5.0;
    MovementParameters movementParameters_;
};

// "blendingTolerance" (a positive length) and "movementParameters" (a nested
// MovementParametersCtm). The largest tolerance offered for editing is not stored.
class LinkMoveSettingsCtm : public base::Structured {
public:
    static constexpr Uid uid = 0x120005;
    static constexpr const char16_t* blendingToleranceKey = u"blendingTolerance";
    static constexpr const char16_t* movementParametersKey = u"movementParameters";

    LinkMoveSettingsCtm() = default;
    LinkMoveSettingsCtm(const LinkMoveSettingsCtm& source, base::CloneOptions& options)
        : Structured(source, options), maximumBlendingTolerance_(source.maximumBlendingTolerance_)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"LinkMoveSettingsCtm"; }

    double getMaximumBlendingTolerance() const { return maximumBlendingTolerance_; }

    // The blending tolerance up to the maximum, then the nested movement parameters.
    // A nested record of another class makes the stored data unusable ("Incompatible
    // types.").
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // The blending tolerance, untranslated.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;

private:
    double maximumBlendingTolerance_ = 250.0;
};

// The blending tolerance under `key` ("Blending Tolerance", a positive length 0 to
// `maximum`, default 5), then the nested movement parameters' own parameter under
// their identifier ("Movement Parameters").
void addLinkMoveParameters(const std::u16string& key, MovementParametersCtm& movementParameters, double maximum,
                           const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                           const Iid& originator);

} // namespace kvr::dev
