#pragma once
// A colour of three 8-bit components, as widgets turn it into style-sheet colours.

#include <cstdint>
#include <string>

namespace kvr::base {

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // red * 65536 + green * 256 + blue
    std::int32_t toNumber() const { return red * 65536 + green * 256 + blue; }
    // "#" and six upper-case hexadecimal digits.
    std::u16string toHexText() const;

    bool operator==(const Color&) const = default;
};

} // namespace kvr::base
