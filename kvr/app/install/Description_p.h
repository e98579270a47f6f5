#pragma once
// The list texts of the flat description form.

#include <string>
#include <vector>

namespace kvr::app::install::detail {

// The pieces between the commas, unchanged; an empty text is one empty piece.
inline std::vector<std::u16string> splitAtCommas(const std::u16string& text)
{
    std::vector<std::u16string> pieces;
    std::size_t start = 0;
    for (std::size_t comma = text.find(u','); comma != std::u16string::npos; comma = text.find(u',', start)) {
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace kvr::app::install::detail
