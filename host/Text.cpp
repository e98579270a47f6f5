/*
 * Converts names between UTF-16 text and UTF-8 bytes without losing bytes that cannot be decoded,
 * and compares names regardless of letter case. fromUtf8 turns each undecodable byte into one lone
 * surrogate, and toUtf8 turns that surrogate back into the byte. leadingCharactersWithin measures
 * with toUtf8, so its limit counts the bytes that are really written. Both comparisons pass single
 * code units through foldCase, which searches a constant table of runs.
 */
#include "host/Text.h"

#include "host/CaseFolding_p.h"

#include <algorithm>
#include <iterator>

namespace host {

namespace {

constexpr char16_t escapeFirst = 0xDC80;

// `byte` must be 0x80 or more: 0xFF gives 0xDC80 + 0x7F = 0xDCFF. fromUtf8 handles ASCII before it
// gets here.
void appendEscaped(std::u16string& out, unsigned char byte) { out.push_back(char16_t(escapeFirst + (byte - 0x80))); }

} // namespace

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The pair test comes before the escape test, since the second half of a pair may also lie
        // in U+DC80..U+DCFF: D83D DC80 is the one character U+1F480, not an escaped byte 0x80.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= escapeFirst && c <= 0xDCFF) {
            out.push_back(char(c - escapeFirst + 0x80));
            continue;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Other lone surrogates are written in the three-byte form; they name no
            // real file, but stay distinct from every other name.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string_view leadingCharactersWithin(std::u16string_view name, std::size_t bytes)
{
    if (toUtf8(name).size() <= bytes)
        return name;
    std::size_t used = 0;
    std::size_t end = 0;
    while (end < name.size()) {
        // A pair is measured as one piece, so the cut never falls between its halves. With a limit
        // of 4, "aé" followed by U+1F600 uses 1 + 2 bytes, the next 4 do not fit, and the first
        // two units are returned.
        const bool pair = end + 1 < name.size() && name[end] >= 0xD800 && name[end] <= 0xDBFF &&
                          name[end + 1] >= 0xDC00 && name[end + 1] <= 0xDFFF;
        const std::size_t units = pair ? 2 : 1;
        const std::size_t length = toUtf8(name.substr(end, units)).size();
        if (used + length > bytes)
            break;
        used += length;
        end += units;
    }
    return name.substr(0, end);
}

std::u16string fromUtf8(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if ((b & 0xE0) == 0xC0) {
            length = 2, c = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, c = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, c = b & 0x07, minimum = 0x10000;
        }
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
            valid = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // `minimum` rejects overlong forms: C0 80 decodes to 0, below 0x80. Encoded surrogates are
        // refused too, so ED A0 80 becomes three escapes, which toUtf8 writes back as the same
        // three bytes.
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            appendEscaped(out, b);
            // Only one byte is skipped, so decoding resumes at the next one: C3 41 gives U+DCC3
            // and then 'A'.
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        i += length;
    }
    return out;
}

char16_t foldCase(char16_t c)
{
    using detail::foldRuns;
    // Most names are ASCII, whose only run is that of the capital letters: sorting and
    // comparing large listings spends its time here.
    static_assert(foldRuns[0].first == u'A' && foldRuns[0].count == 26 && foldRuns[0].offset == u'a' - u'A' &&
                  foldRuns[0].stride == 1 && foldRuns[1].first >= 0x80);
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    // foldRuns must be sorted by `first`: the search finds the first run that starts after c, and
    // the run before it is the only candidate.
    auto it = std::upper_bound(std::begin(foldRuns), std::end(foldRuns), c,
                               [](char16_t value, const detail::FoldRun& run) { return value < run.first; });
    if (it == std::begin(foldRuns))
        return c;
    const auto& run = *std::prev(it);
    const unsigned distance = c - run.first;
    // A run holds `count` units, `stride` apart. With a stride of 2, a unit at an odd distance is
    // no member and stays as it is.
    if (distance % run.stride != 0 || distance / run.stride >= run.count)
        return c;
    return char16_t(c + run.offset);
}

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return foldCase(x) == foldCase(y); });
}

int compareNames(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = foldCase(a[i]);
        const char16_t y = foldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Reached when the names differ at most in letter case. "A" comes before "a" (0x41 < 0x61), so
    // a result of 0 means identical code units, a stricter test than equalsIgnoreCase.
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

} // namespace host
