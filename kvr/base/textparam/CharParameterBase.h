#pragma once
// The common part of the parameters of single characters: an edited text must be
// exactly one character, and the character-case rule applies to the value.

#include "kvr/base/param/CharacterCaseProperty.h"
#include "kvr/base/param/Parameter.h"

namespace kvr {
struct LogNameEntry;
}

namespace kvr::base {

class CharParameterBase : public Parameter, public CharacterCaseProperty {
public:
    static constexpr Uid uid = 0x20023;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Parameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"CharParameterBase"; }

    // 1 for the empty text, 2 for more than one character, else 0.
    std::int32_t validateEditValue(const std::u16string& text) const override;

    // The Parameter's keys, then "characterCase".
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

protected:
    CharParameterBase(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                      const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                      std::unique_ptr<ValueType> defaultValue, std::int32_t characterCase,
                      const SmartPointer<Array>& valueList);
    CharParameterBase(const CharParameterBase& other) = default;

    // The message of codes 1 and 2; any other code is "Invalid argument." of the class.
    virtual void getValidationMessage(std::int32_t code, std::u16string& message, ValidationMessageRecord& record,
                                      const LogNameEntry& className) const;
};

} // namespace kvr::base
