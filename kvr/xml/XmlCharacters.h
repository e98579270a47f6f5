#pragma once
// The characters an XML 1.0 document can hold: tab, line feed, carriage return,
// U+0020 to U+D7FF, U+E000 to U+FFFD and, as surrogate pairs, U+10000 and above. No
// character reference can stand for any other, so the reader refuses the others in
// whatever form they come, and the writer refuses to write them.

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <string>
#include <string_view>

namespace kvr::xml {

inline bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A single code unit that XML never allows (a surrogate is judged with its partner).
inline bool isForbiddenUnit(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// The position of the first code unit of `text` that XML cannot hold: a forbidden unit
// or a surrogate without its partner; npos when there is none.
inline std::size_t findForbiddenCharacter(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHighSurrogate(c)) {
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1]))
                return i;
            ++i;
        } else if (isLowSurrogate(c) || isForbiddenUnit(c)) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

// "U+0001": how a message names a code unit.
inline std::u16string characterName(char16_t c)
{
    return markDeveloperText(u"U+" + StringConverter::uintToHexWString(static_cast<std::uint32_t>(c), true, 4));
}

} // namespace kvr::xml
