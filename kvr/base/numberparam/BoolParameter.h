#pragma once
// The parameter of a Bool element. It is always edited through a value list of two
// choices, false at position 0 and true at position 1; its own text conversions raise
// "ValueList not present.".

#include "kvr/base/param/Parameter.h"

namespace kvr::base {

class BoolParameter : public Parameter {
public:
    static constexpr Uid uid = 0x20002;

    // The value lists that all bool parameters of a style share.
    enum Style : std::int32_t {
        NoYes = 0,
        FalseTrue = 1,
    };

    // With a list of its own of the two texts.
    BoolParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                  const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                  const std::u16string& falseText, const std::u16string& trueText, bool defaultValue);
    // With the shared list of the style; another style leaves the parameter without a
    // list.
    BoolParameter(std::int32_t style, bool defaultValue, const std::u16string& identifier,
                  const std::u16string& name, bool editable, bool visible, const std::u16string& description,
                  const std::u16string& help, const std::u16string& owner);
    // As the class catalogue makes it: texts "false" and "true", default false.
    BoolParameter();
    // The copy has a list of its own, also when the original shares one.
    BoolParameter(const BoolParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Parameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"BoolParameter"; }
    SmartPointer<Storable> duplicate() const override;

    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    std::int32_t validateEditValue(const std::u16string& text) const override;
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override;

    // The shared list of a style ("No"/"Yes", "False"/"True"); empty for another style.
    static SmartPointer<Array> getSharedValueList(std::int32_t style);
};

} // namespace kvr::base
