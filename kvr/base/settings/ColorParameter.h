#pragma once
// The parameter that edits a colour as one 24-bit number, offering the named colours.

#include "kvr/base/settings/Color.h"
#include "kvr/base/numberparam/LongParameter.h"

namespace kvr::base {

class ColorParameter : public LongParameter {
public:
    static constexpr Uid uid = 0x20004;

    // No unit, decimal, the colour's number as default, the range of 24-bit numbers and
    // the named colours as value list.
    ColorParameter(const Color& color, const std::u16string& identifier, const std::u16string& name, bool editable,
                   bool visible, const std::u16string& description, const std::u16string& help,
                   const std::u16string& owner);
    ColorParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                   const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                   const Color& color);
    ColorParameter(const ColorParameter& other) = default;
    // As the class catalogue makes it: black.
    ColorParameter();

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LongParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"ColorParameter"; }
    SmartPointer<Storable> duplicate() const override;

    // The sixteen named colours, one Long element each with the colour's name as
    // identifier; a list of the caller's own, which no other parameter sees.
    static SmartPointer<Array> getNamedColors();
};

} // namespace kvr::base
