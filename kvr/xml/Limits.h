#pragma once
// Bounds that keep a hostile document from making a reader gather gigabytes into one
// string.

#include <cstddef>

namespace kvr::xml {

// Characters of one tag, one run of text, one comment, one processing instruction or
// one CDATA section as the parser reads them, and of one text value or attribute value
// as a handler collects it.
inline constexpr std::size_t maximumTokenLength = 4 * 1024 * 1024;

} // namespace kvr::xml
