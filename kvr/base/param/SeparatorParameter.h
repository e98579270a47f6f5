#pragma once
// Stands between the parameters of a set as a separator, optionally named. It
// describes no value: its value operations do nothing and never fail.

#include "kvr/base/param/Parameter.h"

namespace kvr::base {

class SeparatorParameter : public Parameter {
public:
    static constexpr Uid uid = 0x20044;

    // Not editable, no texts but the name, no default, no value list.
    SeparatorParameter(const std::u16string& identifier, const std::u16string& name, bool visible);
    SeparatorParameter();
    SeparatorParameter(const SeparatorParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Parameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"SeparatorParameter"; }
    SmartPointer<Storable> duplicate() const override;

    bool hasEmptyName() const { return getName().empty(); }

    void createValues(Array&, const Iid&) override {}
    void checkValues(Array&, const Iid&) override {}
    // Empty: no type.
    TypeInfoList getTypeInfo() const override;
    bool isSeparator() const override { return true; }
    std::u16string editValueToWString(const Array&, std::uint32_t) const override { return {}; }
    std::int32_t validateEditValue(const std::u16string&) const override { return EditAccepted; }
    // "Should not happen" for every code; the record is left alone.
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    std::int32_t wstringToEditValue(const std::u16string&, Array&, std::uint32_t, bool, const Iid&) override
    {
        return EditAccepted;
    }

    // With `notify` the separator announces itself as its own originator.
    void fromArray(const Array& array, bool notify) override;
};

} // namespace kvr::base
