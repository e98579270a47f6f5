#pragma once
// How nominal values and deviations of one quantity are shown.

#include "kvr/base/settings/DimensionCtm.h"
#include "kvr/base/collection/Element.h"

namespace kvr::base {

class DimensionDisplayCtm : public Element {
public:
    static constexpr Uid uid = 0x20050;
    static constexpr char16_t nominalKey[] = u"Nominal";
    static constexpr char16_t deviationKey[] = u"Deviation";
    static constexpr std::int32_t nominal = 0;
    static constexpr std::int32_t deviation = 1;

    DimensionDisplayCtm() = default;
    DimensionDisplayCtm(const DimensionDisplayCtm& source, CloneOptions& options) : Element(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"DimensionDisplayCtm"; }

    // Both kinds in the unit manager's display unit of the quantity.
    void initialize(std::uint16_t quantityId, bool withUnit);
    // Kind 0 the nominal dimension, any other kind the deviation.
    SmartPointer<DimensionCtm> getDimension(std::int32_t kind) const;
    SmartPointer<UnitDefinition> getUnitDefinition(std::int32_t kind) const;
    // "Nominal" and "Deviation", each the parameter of its dimension.
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;
    // The English name of the quantity.
    DisplayName getDisplayName() const override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base
