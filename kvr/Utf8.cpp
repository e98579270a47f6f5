/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Both whole-text decoders loop over
 * decodeSequence, drop the number of bytes it reports and append its value through appendUtf16;
 * they part ways only when a sequence is not valid. Encoding runs the other way and joins
 * surrogate pairs before it writes bytes.
 */
#include "kvr/Utf8.h"

namespace kvr::utf8 {

namespace {

// The range a byte after the lead may take, by position, for one lead byte: the
// well-formed byte sequences of the Unicode standard (table 3-7).
struct Pattern {
    std::size_t length;
    // Bounds of the second byte only; later bytes may take the full range 0x80 to 0xBF.
    unsigned char low1, high1;
    // The value bits of the lead byte, without the bits that tell the length.
    char32_t lead;
};

bool patternOf(unsigned char lead, Pattern& pattern)
{
    // Narrowed second bytes keep out overlong forms (after 0xE0 and 0xF0), surrogates (after 0xED)
    // and values above U+10FFFF (after 0xF4). The 0xED case must precede the range 0xE1 to 0xEF,
    // which contains it. Stray continuation bytes, 0xC0, 0xC1 and anything from 0xF5 up match no
    // case.
    if (lead >= 0xC2 && lead <= 0xDF)
        pattern = {2, 0x80, 0xBF, char32_t(lead & 0x1F)};
    else if (lead == 0xE0)
        pattern = {3, 0xA0, 0xBF, char32_t(lead & 0x0F)};
    else if (lead == 0xED)
        pattern = {3, 0x80, 0x9F, char32_t(lead & 0x0F)};
    else if (lead >= 0xE1 && lead <= 0xEF)
        pattern = {3, 0x80, 0xBF, char32_t(lead & 0x0F)};
    else if (lead == 0xF0)
        pattern = {4, 0x90, 0xBF, char32_t(lead & 0x07)};
    else if (lead == 0xF4)
        pattern = {4, 0x80, 0x8F, char32_t(lead & 0x07)};
    else if (lead >= 0xF1 && lead <= 0xF3)
        pattern = {4, 0x80, 0xBF, char32_t(lead & 0x07)};
    else
        return false;
    return true;
}

} // namespace

Sequence decodeSequence(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {Status::Valid, 1, lead};
    Pattern pattern;
    if (!patternOf(lead, pattern))
        return {Status::Invalid, 1, 0};
    char32_t value = pattern.lead;
    for (std::size_t i = 1; i < pattern.length; ++i) {
        // Checked before the byte is read, and reached only when all bytes so far fit. The
        // reported length is at least 1, so the decoding loops always advance.
        if (i == bytes.size())
            return {Status::Truncated, i, 0};
        const unsigned char low = i == 1 ? pattern.low1 : 0x80;
        const unsigned char high = i == 1 ? pattern.high1 : 0xBF;
        // The byte that does not fit is left out of the length and is judged again as a possible
        // lead: E2 82 41 gives an invalid part of two bytes, then "A".
        if (byte(i) < low || byte(i) > high)
            return {Status::Invalid, i, 0};
        // Each further byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        value = value << 6 | (byte(i) & 0x3F);
    }
    return {Status::Valid, pattern.length, value};
}

void appendUtf16(std::u16string& out, char32_t value)
{
    if (value >= 0x10000) {
        // The remaining 20 bits are split into two halves of ten: U+1F600 leaves 0xF600, which
        // gives D83D and DE00.
        value -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(value));
    }
}

std::string encode(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a high surrogate directly followed by a low one forms a pair; the length test keeps
        // a high surrogate at the very end from reading past the text.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string decodeReplacing(std::string_view bytes)
{
    std::u16string wide;
    // Enough for the whole result, since no sequence yields more UTF-16 units than it has bytes.
    wide.reserve(bytes.size());
    while (!bytes.empty()) {
        const Sequence sequence = decodeSequence(bytes);
        // A sequence cut off by the end of the input is replaced as well, by a single U+FFFD.
        appendUtf16(wide, sequence.status == Status::Valid ? sequence.value : U'\uFFFD');
        bytes.remove_prefix(sequence.length);
    }
    return wide;
}

std::optional<std::u16string> decodeStrict(std::string_view bytes)
{
    std::u16string wide;
    wide.reserve(bytes.size());
    while (!bytes.empty()) {
        const Sequence sequence = decodeSequence(bytes);
        // Input that merely ends too early is refused too, while empty input succeeds with an
        // empty text.
        if (sequence.status != Status::Valid)
            return std::nullopt;
        appendUtf16(wide, sequence.value);
        bytes.remove_prefix(sequence.length);
    }
    return wide;
}

} // namespace kvr::utf8
