#pragma once
// The common base of the point distributions: the no-touch margin, whether the points
// are given by a number or by a maximum spacing, and that spacing. The kinds append
// their own count members first and then these three.

#include "kvr/base/custom/Structured.h"

#include <cstdint>
#include <string>

namespace kvr::base {
class SummaryFormat;
}

namespace kvr::mch::cmm {

class Distribution : public base::Structured {
public:
    static constexpr Uid uid = 0x80029;

    // The values of "Type".
    static constexpr std::uint32_t numberOfPointsType = 0;
    static constexpr std::uint32_t spacingType = 1;

    Distribution() = default;
    Distribution(const Distribution& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"Distribution"; }

    // Appends "NoTouchMargin", "Type" and "Spacing" (brought into 0.1 .. 1000) silently and
    // marks the distribution modified: from then on sets are type- and quantity-checked
    // and reported.
    void addDistributionMembers(double noTouchMargin, std::uint32_t type, double spacing);

    // "Type" under the shared lock; "Item '[%1|Identifier]' not found." before the members
    // are there.
    std::uint32_t getType() const;

    // The summary of a distribution of `count` points: "1 Point", "<count> Points" or, for
    // the spacing type, one shared format that shows "Spacing"; empty for any other type.
    base::SmartPointer<base::SummaryFormat> getPointsSummary(std::uint32_t count) const;

    // "NoTouchMargin", "Type" and "Spacing"; "Spacing" is open only for the spacing type.
    // The kinds add their count parameters after these.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

    // The value list of "Type": "Number of Points" 0, "Spacing" 1; one per process.
    static const base::SmartPointer<base::Array>& getTypeValueList();

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
    // A reported change of "Type" is announced as a whole change (kind 2) as well,
    // because it switches which parameters are open.
    void afterSet(std::uint32_t index, const Iid& originator) override;
};

} // namespace kvr::mch::cmm
