#pragma once
// The unit and precision in which values of one quantity are shown.

#include "kvr/base/custom/Structured.h"
#include "kvr/base/unit/Unit.h"

namespace kvr::base {

class DimensionCtm : public Structured {
public:
    static constexpr Uid uid = 0x2004f;
    static constexpr char16_t quantityKey[] = u"Quantity";
    static constexpr char16_t precisionKey[] = u"Precision";
    // Present only when the user may choose the unit.
    static constexpr char16_t unitKey[] = u"Unit";

    DimensionCtm() = default;
    DimensionCtm(const DimensionCtm& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"DimensionCtm"; }

    // Adds the elements silently to a new object and makes it ready.
    void initialize(std::uint16_t quantityId, bool withUnit, std::int16_t unitId, std::uint8_t precision);
    std::uint16_t getQuantityId() const;
    // Unit id 0 when the object has no "Unit".
    SmartPointer<UnitDefinition> getUnitDefinition() const;

    // "Unit" (when the object has one and the quantity offers a choice) and
    // "Precision" (0 to 14).
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;
    // "Unit: mm, precision: 3", the unit untranslated.
    SmartPointer<SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base
