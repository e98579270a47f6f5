#pragma once
// A colour of four components from 0 to 1, "red", "green", "blue" and the
// transparency "alpha".

#include "kvr/base/custom/Structured.h"

namespace kvr::base {

class ColorFCtm : public Structured {
public:
    static constexpr Uid uid = 0x2008f;

    // No elements: they come from the stored form.
    ColorFCtm() = default;
    ColorFCtm(const ColorFCtm& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"ColorFCtm"; }

    // "RGBA(r, g, b, a)".
    SmartPointer<SummaryFormat> getSummary() const override;

    // One parameter per element, with the options' editable and visible flags.
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base
