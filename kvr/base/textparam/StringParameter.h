#pragma once
// The parameter of a narrow text element. Editor texts are wide: a narrow text is
// widened byte by byte, and an edited text must fit single bytes.

#include "kvr/base/textparam/StringParameterBase.h"

namespace kvr::base {

class StringParameter : public StringParameterBase {
public:
    static constexpr Uid uid = 0x2000b;

    // The default text is taken as it is; the rules apply from the first change on.
    StringParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                    const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                    const std::string& defaultText, std::uint32_t limit = noLimit, bool passwordMode = false,
                    std::int32_t characterCase = KeepCase, const SmartPointer<Array>& valueList = {});
    // As the class catalogue makes it: empty texts, no limit, no rule.
    StringParameter();
    StringParameter(const StringParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StringParameterBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"StringParameter"; }
    SmartPointer<Storable> duplicate() const override;

    std::string getDefaultString() const;
    // Cuts the text to the limit and applies the case rule before it becomes the default.
    void setDefaultString(const std::string& text, const Iid& originator);

    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    // A character above U+00FF raises "String contains invalid single byte characters."
    // and leaves the element alone.
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override;
    // Writes the element back only when the case rule or the limit changed it.
    void checkValues(Array& data, const Iid& originator) override;

    // The default text read back obeys the stored rules; `notify` reports the parameter
    // as its own originator.
    void fromArray(const Array& array, bool notify) override;

protected:
    void applyLimitToDefault() override;
    void onCharacterCaseChanged(const std::u16string& key, const Iid& originator) override;
};

} // namespace kvr::base
