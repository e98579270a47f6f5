#pragma once
// The characters an XML 1.0 document can hold: tab, line feed, carriage return,
// U+0020 to U+D7FF, U+E000 to U+FFFD and, as surrogate pairs, U+10000 and above. The
// reader refuses any other in the bytes of a document. A stored text may hold every
// code unit but NUL all the same: the writer puts those XML has no character for as
// character references, which the reader takes.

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

// "U+0001": how a message names a code unit.
inline std::u16string characterName(char16_t c)
{
    return markDeveloperText(u"U+" + StringConverter::uintToHexWString(static_cast<std::uint32_t>(c), true, 4));
}

} // namespace kvr::xml
