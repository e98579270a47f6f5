#pragma once
// Number reading shared by the version texts.

#include <optional>
#include <string_view>

namespace kvr::detail {

// A plain decimal number: one or more digits, nothing else, within `maximum`.
std::optional<unsigned long> readVersionNumber(std::u16string_view text, unsigned long maximum);

} // namespace kvr::detail
