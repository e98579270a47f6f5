#pragma once
// Text conversions of the host layer: host file names are UTF-8 bytes, framework
// texts are UTF-16. Bytes that are not valid UTF-8 survive a round trip as the lone
// surrogates U+DC80..U+DCFF, so every name a listing gives can be opened again.

#include <string>
#include <string_view>

namespace host {

std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view bytes);
// The longest start of `name`, in whole characters, whose host name takes at most
// `bytes` bytes.
std::u16string_view leadingCharactersWithin(std::u16string_view name, std::size_t bytes);

// Simple Unicode case folding of one UTF-16 code unit.
char16_t foldCase(char16_t c);
bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);
// The order of directory listings: letter case ignored, ties broken by the code units.
int compareNames(std::u16string_view a, std::u16string_view b);

} // namespace host
