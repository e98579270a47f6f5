#pragma once
// The display settings of angles, lengths and multipliers; number parameters built
// with it take their units from these settings.

#include "kvr/base/settings/DimensionDisplayCtm.h"
#include "kvr/base/collection/Element.h"
#include "kvr/base/unit/UnitProvider.h"

namespace kvr::base {

class DimensionSettingsElement : public ListElement, public UnitProvider {
public:
    static constexpr Uid uid = 0x20051;

    DimensionSettingsElement() = default;
    DimensionSettingsElement(const DimensionSettingsElement& source, CloneOptions& options)
        : ListElement(source, options), UnitProvider(source)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ListElement::isOfType(u); }
    std::u16string getTypeName() const override { return u"DimensionSettingsElement"; }
    std::u16string getDisplayTypeText() const override { return u"Dimension Settings"; }
    bool isSettingsEntry() const override { return true; }

    // "Angle", "Length" and "Multiplier" in the unit manager's display units.
    void initialize();
    // The settings of angles (9), lengths (1) or multipliers (12); empty for any other
    // quantity.
    SmartPointer<DimensionDisplayCtm> getDisplaySettings(std::uint16_t quantityId) const;
    // "Angle", "Length" and "Multiplier", each the parameter of its display settings.
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Positive lengths (8) are shown as lengths; empty for a quantity without settings.
    SmartPointer<Unit> getNominalUnit(std::uint16_t quantityId) const override;
    SmartPointer<Unit> getDeviationUnit(std::uint16_t quantityId) const override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;

private:
    SmartPointer<Unit> getUnit(std::uint16_t quantityId, std::int32_t kind) const;
};

} // namespace kvr::base
