#pragma once
// A colour of three 8-bit components, "Red", "Green" and "Blue".

#include "kvr/base/custom/Structured.h"

namespace kvr::base {

class ColorCtm : public Structured {
public:
    static constexpr Uid uid = 0x2003a;

    // No elements: they come from the stored form.
    ColorCtm() = default;
    ColorCtm(const ColorCtm& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"ColorCtm"; }

    // One parameter per element, with the options' editable and visible flags.
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base
