#pragma once
// Texts of the framework as UTF-8, for readable assertion messages.

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <string>
#include <string_view>

namespace kvr::test {

inline std::string utf8(const std::u16string& text) { return kvr::StringConverter::toUtf8(text); }

// The marker that starts a developer text, alone and before a text.
inline const std::u16string marker(1, kvr::developerTextMarker);
inline std::u16string M(std::u16string_view text = {}) { return kvr::developerTextMarker + std::u16string(text); }

} // namespace kvr::test
