/*
 * Moves a single character between edit text, array entry and default value, written once for both
 * character widths. CharAccess maps the character type to its text type, value class and array
 * calls, and the function templates use nothing else that depends on the width. Each conversion
 * applies the parameter's case rule on its way, so what is shown, stored or made the default
 * follows that rule.
 */
#pragma once
// The conversions that the narrow and the wide character parameter share, over the
// character type of the value.

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/textparam/CharParameterBase.h"
#include "kvr/base/data/WChar.h"

#include <memory>
#include <string>

namespace kvr::base::detail {

// Has no general definition, so a character type without a specialisation below fails to compile.
template <class C>
struct CharAccess;

template <>
struct CharAccess<char> {
    using Text = std::string;
    using Value = Char;
    static char read(const Array& data, std::uint32_t index) { return data.getChar(index); }
    static char read(const ValueType& value) { return value.toChar(false); }
    // The space is the result when the array has no such entry.
    static char readStored(const Array& array, std::u16string_view id) { return array.getChar(id, ' '); }
    static void write(Array& data, std::uint32_t index, char c, const Iid& originator)
    {
        data.setChar(index, c, originator);
    }
    static std::u16string toEditText(const std::string& text) { return StringConverter::toWString(text); }
    // Narrowing can fail: a character above U+00FF raises an exception, so callers convert before
    // they write anything.
    static std::string fromEditText(const std::u16string& text)
    {
        return StringConverter::wstringToSingleByteString(text);
    }
};

template <>
struct CharAccess<char16_t> {
    using Text = std::u16string;
    using Value = WChar;
    static char16_t read(const Array& data, std::uint32_t index) { return data.getWChar(index); }
    static char16_t read(const ValueType& value) { return value.toWChar(false); }
    static char16_t readStored(const Array& array, std::u16string_view id) { return array.getWChar(id, u' '); }
    static void write(Array& data, std::uint32_t index, char16_t c, const Iid& originator)
    {
        data.setWChar(index, c, originator);
    }
    // Wide text already has the form of edit text, so both directions return it unchanged.
    static std::u16string toEditText(const std::u16string& text) { return text; }
    static std::u16string fromEditText(const std::u16string& text) { return text; }
};

// The one-character text of the character with the case rule applied.
template <class C>
typename CharAccess<C>::Text recased(const CharacterCaseProperty& rule, C c)
{
    // The case rule works on texts, so the character is wrapped in one. Callers take element 0 of
    // the result, which requires that the rule never empties the text.
    typename CharAccess<C>::Text text(1, c);
    rule.applyCharacterCase(text);
    return text;
}

template <class C>
std::u16string editValueToWString(const CharParameterBase& parameter, const Array& data, std::uint32_t index)
{
    // The character is recased for display only; the array is const and keeps its value even when
    // that breaks the rule.
    return CharAccess<C>::toEditText(recased(parameter, CharAccess<C>::read(data, index)));
}

template <class C>
std::int32_t wstringToEditValue(const CharParameterBase& parameter, const std::u16string& text, Array& data,
                                std::uint32_t index, bool validate, const Iid& originator)
{
    // A refused text returns its code before the array is touched.
    if (validate) {
        if (const std::int32_t code = parameter.validate(text); code != EditAccepted)
            return code;
    }
    typename CharAccess<C>::Text value = CharAccess<C>::fromEditText(text);
    parameter.applyCharacterCase(value);
    // Without validation the text may have any length: "abc" stores only its first character,
    // after the case rule, and an empty text stores 0. Both still count as accepted.
    CharAccess<C>::write(data, index, value.empty() ? C(0) : value[0], originator);
    return EditAccepted;
}

template <class C>
void correctCase(const CharParameterBase& parameter, Array& data, const Iid& originator)
{
    const auto index = static_cast<std::uint32_t>(parameter.getIndex(data));
    const C stored = CharAccess<C>::read(data, index);
    const C corrected = recased(parameter, stored)[0];
    // Writes only when the rule changes the character, so a value that already fits causes no
    // write under this originator.
    if (corrected != stored)
        CharAccess<C>::write(data, index, corrected, originator);
}

// The default character with the case rule applied as a new value, or null when the
// rule leaves it as it is.
template <class C>
std::unique_ptr<ValueType> recasedDefault(const CharParameterBase& parameter)
{
    const C stored = CharAccess<C>::read(parameter.getDefaultValue());
    const C corrected = recased(parameter, stored)[0];
    if (corrected == stored)
        return nullptr;
    // The new value has the concrete class for the width, Char or WChar, and belongs to the
    // caller.
    return std::make_unique<typename CharAccess<C>::Value>(corrected);
}

// The stored "default" character with the case rule applied, as a new value.
template <class C>
std::unique_ptr<ValueType> storedDefault(const CharParameterBase& parameter, const Array& array)
{
    // The character comes from the array but the rule comes from the parameter. When an object is
    // being restored, its case rule must therefore be read first, or the default would be recased
    // by the old one.
    return std::make_unique<typename CharAccess<C>::Value>(
        recased(parameter, CharAccess<C>::readStored(array, u"default"))[0]);
}

} // namespace kvr::base::detail
