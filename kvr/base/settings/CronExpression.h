#pragma once
// A recurring point in time as seven free-text fields in the manner of a cron schedule,
// seconds first. Nothing here parses or evaluates them.

#include "kvr/base/custom/Structured.h"

#include <array>

namespace kvr::base {

class CronExpression : public Structured {
public:
    static constexpr Uid uid = 0x20087;
    // The fields in stored order.
    static const std::array<const char16_t*, 7>& getFieldKeys();

    // No elements: they come from the stored form.
    CronExpression() = default;
    CronExpression(const CronExpression& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"CronExpression"; }

    // One format for all cron expressions: the seven fields separated by blanks.
    SmartPointer<SummaryFormat> getSummary() const override;

    // One parameter per element, with the options' editable and visible flags.
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base
