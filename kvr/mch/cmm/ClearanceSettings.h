#pragma once
// Whether and where a touch sequence makes a clearance movement, and how far.

#include "kvr/base/custom/Structured.h"

#include <cstdint>

namespace kvr::mch::cmm {

// "Selection" (0 none, 1 start and end, 2 return to start, 3 start only, 4 end only)
// and "Distance" (a positive length). The distance is offered for editing only while a
// movement is chosen, so a switch between "None" and a movement is announced as a
// change of kind 2 for the holders of the parameter set.
class ClearanceSettings : public base::Structured {
public:
    static constexpr Uid uid = 0x80024;
    enum Selection : std::uint32_t { None = 0, StartAndEnd = 1, ReturnToStart = 2, StartOnly = 3, EndOnly = 4 };

    ClearanceSettings() = default;
    ClearanceSettings(const ClearanceSettings& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"ClearanceSettings"; }

    // "Selection" 0 and "Distance" 5, silently; then the record is modified.
    void setDefaults();
    std::uint32_t getSelection() const;

    // "Selection" with its value list, and "Distance" while the selection is not 0.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // The selection's text, untranslated; none for a selection outside the list.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
    void beforeSet(std::uint32_t index, const base::ValueType& value, const std::u16string* id,
                   const Iid& originator) override;
    void afterSet(std::uint32_t index, const Iid& originator) override;

private:
    bool isSelectionReport(std::uint32_t index) const;

    // The selection before the set that is under way; neither copied nor stored.
    std::uint32_t previousSelection_ = 0;
};

} // namespace kvr::mch::cmm
