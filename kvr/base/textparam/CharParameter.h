#pragma once
// The parameter of one narrow (single-byte) character.

#include "kvr/base/textparam/CharParameterBase.h"

namespace kvr::base {

class CharParameter : public CharParameterBase {
public:
    static constexpr Uid uid = 0x20003;

    CharParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                  const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                  char defaultCharacter, std::int32_t characterCase = KeepCase,
                  const SmartPointer<Array>& valueList = {});
    // As the class catalogue makes it: empty texts, the default a space, no rule.
    CharParameter();
    CharParameter(const CharParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CharParameterBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"CharParameter"; }
    SmartPointer<Storable> duplicate() const override;

    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    // Stores the first character (0 for an empty text unless validated); a character
    // above U+00FF raises "String contains invalid single byte characters.".
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override;
    void checkValues(Array& data, const Iid& originator) override;

    // A missing "default" reads as a space.
    void fromArray(const Array& array, bool notify) override;

protected:
    void onCharacterCaseChanged(const std::u16string& key, const Iid& originator) override;
};

} // namespace kvr::base
