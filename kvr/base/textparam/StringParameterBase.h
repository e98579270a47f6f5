#pragma once
// The common part of the parameters of narrow and wide texts: the largest length a
// text may have, the password flag, and the character-case rule. An edited text
// that is too long is refused; a text that arrives any other way is cut instead.

#include "kvr/base/param/CharacterCaseProperty.h"
#include "kvr/base/param/Parameter.h"

#include <cstdint>
#include <string>

namespace kvr {
struct LogNameEntry;
}

namespace kvr::base {

class StringParameterBase : public Parameter, public CharacterCaseProperty {
public:
    static constexpr Uid uid = 0x20028;
    static constexpr std::uint32_t noLimit = 0xFFFFFFFF;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Parameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"StringParameterBase"; }

    // Characters are UTF-16 code units for wide texts and bytes for narrow ones.
    std::uint32_t getLimit() const { return limit_; }
    bool isPasswordMode() const { return passwordMode_; }

    // A different limit is reported as "limit" and then cuts the default text.
    virtual void setLimit(std::uint32_t limit, const Iid& originator);
    // The flag is only kept and reported ("passwordMode"); it changes no conversion.
    virtual void setPasswordMode(bool passwordMode, const Iid& originator);

    // 2 for a text longer than the limit, else 0.
    std::int32_t validateEditValue(const std::u16string& text) const override;

    // The Parameter's keys, then "characterCase", "limit" and "passwordMode".
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

protected:
    StringParameterBase(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                        const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                        std::unique_ptr<ValueType> defaultValue, std::uint32_t limit, bool passwordMode,
                        std::int32_t characterCase, const SmartPointer<Array>& valueList);
    StringParameterBase(const StringParameterBase& other) = default;

    // Makes the default text obey a new limit.
    virtual void applyLimitToDefault() = 0;

    // The message of code 2; any other code is "Invalid argument." of the class.
    void getValidationMessage(std::int32_t code, std::u16string& message, ValidationMessageRecord& record,
                              const LogNameEntry& className) const;

    // Cuts the text to the limit; true when that changed it.
    template <class Text>
    bool cutToLimit(Text& text) const
    {
        if (text.size() <= limit_)
            return false;
        text.resize(limit_);
        return true;
    }
    // Cuts the text to the limit and applies the case rule; true when that changed it.
    template <class Text>
    bool obeyRules(Text& text) const
    {
        const bool recased = applyCharacterCase(text);
        return cutToLimit(text) || recased;
    }

private:
    std::uint32_t limit_;
    bool passwordMode_;
};

} // namespace kvr::base
