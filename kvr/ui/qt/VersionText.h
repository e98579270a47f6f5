#pragma once
// Reads a product version written as text, such as "1.6.2-83 Beta" or "1.3.0 RC2",
// from a longer text, typically a file or folder name.

#include "kvr/AutoPointer.h"
#include "kvr/ProductVersion.h"

#include <cstdint>
#include <string>

namespace kvr::ui::qt {

// The first version in the text: three numbers separated by points, an optional build
// after a hyphen, then optionally one white-space character and a stage word
// ("Pre-alpha", "Alpha", "Beta", "Gamma", "RC1" to "RC5"; none means released).
// Empty when the text holds no version, when a number does not fit its byte, and when
// the stage asks for a release state that the build cannot have (an odd build).
AutoPointer<ProductVersion> parseVersionText(const std::u16string& text, std::uint16_t moduleId,
                                             std::uint16_t productNumber, std::uint16_t releaseYear);

} // namespace kvr::ui::qt
