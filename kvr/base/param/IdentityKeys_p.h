#pragma once
// The names under which parameters and parameter sets store their identifier and name.

namespace kvr::base {

inline constexpr char16_t identifierKey[] = u"identifier";
inline constexpr char16_t nameKey[] = u"name";

} // namespace kvr::base
