#pragma once
// The parameter of a wide text element, with an optional trimming rule for the texts
// an editor shows and returns.

#include "kvr/base/textparam/StringParameterBase.h"
#include "kvr/base/textparam/WStringTrimmer.h"

namespace kvr::base {

class WStringParameter : public StringParameterBase {
public:
    static constexpr Uid uid = 0x20011;

    // The default text is taken as it is; the rules apply from the first change on.
    WStringParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                     const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                     const std::u16string& defaultText, std::uint32_t limit = noLimit, bool passwordMode = false,
                     std::int32_t characterCase = KeepCase, const SmartPointer<Array>& valueList = {});
    // As the class catalogue makes it: empty texts, no limit, no rule, no trimming.
    WStringParameter();
    WStringParameter(const WStringParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StringParameterBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"WStringParameter"; }
    SmartPointer<Storable> duplicate() const override;

    std::u16string getDefaultWString() const;
    // Takes the text as it is: the callers have applied the limit and the case rule.
    void setDefaultWString(const std::u16string& text, const Iid& originator);

    const WStringTrimmer& getTrimming() const { return trimming_; }
    void setTrimming(const WStringTrimmer& trimming) { trimming_ = trimming; }

    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    // Validation sees the text as entered; the stored text is trimmed, cut and recased.
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override;
    // Writes the element back only when the case rule or the limit changed it; the
    // trimming rule is for editor texts only.
    void checkValues(Array& data, const Iid& originator) override;

    // StringParameterBase's keys, then "trimming" (the trimmer's own array).
    void addToArray(Array& array) const override;
    // A missing "trimming" means no trimming. The default text read back obeys the
    // stored rules.
    void fromArray(const Array& array, bool notify) override;

protected:
    void applyLimitToDefault() override;
    void onCharacterCaseChanged(const std::u16string& key, const Iid& originator) override;

private:
    WStringTrimmer trimming_;
};

} // namespace kvr::base
