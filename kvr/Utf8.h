#pragma once
// The framework's UTF-8 decoder. Every conversion of UTF-8 bytes to wide text goes
// through decodeSequence, so that all of them agree on what a valid sequence is
// (the well-formed sequences of the Unicode standard: no overlong form, no surrogate,
// nothing above U+10FFFF). What happens to bytes that are not valid is the caller's
// rule, one per use:
//   - texts that are shown (messages, descriptions): each maximal invalid part becomes
//     U+FFFD (decodeReplacing, which StringConverter::fromUtf8 uses);
//   - names, where a changed text would name something else: refused (decodeStrict, or
//     the caller's own error with the offset, as the XML reader's);
//   - the installer's caption argument: each byte of an invalid sequence is the Latin-1
//     character of its value, as a caption in the system's single-byte code page arrives
//     (kvr::app::entry::widenArgument).
// The host layer keeps its own conversion of host file names, which must survive a
// round trip byte for byte (host/Text.h); it lies below the framework's core.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kvr::utf8 {

enum class Status {
    Valid,
    // Not a valid sequence: `length` bytes (at least one, the maximal part that could
    // start one) stand for one replacement character.
    Invalid,
    // The bytes end inside a sequence that is valid so far: more bytes may complete it.
    Truncated,
};

struct Sequence {
    Status status;
    // The bytes the sequence takes (Valid), or the maximal valid beginning (Invalid,
    // Truncated: at least one byte).
    std::size_t length;
    // The code point (Valid only).
    char32_t value;
};

// The sequence at the start of `bytes`, which must not be empty.
Sequence decodeSequence(std::string_view bytes);

// Appends the code point as one or two UTF-16 code units.
void appendUtf16(std::u16string& out, char32_t value);

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD. A leading U+FEFF is text like
// any other, not a byte-order mark.
std::string encode(std::u16string_view text);

// For texts that are shown: each invalid part becomes U+FFFD (StringConverter::fromUtf8).
std::u16string decodeReplacing(std::string_view bytes);
// For names, which a replaced byte would change: nothing when the bytes are not valid
// UTF-8.
std::optional<std::u16string> decodeStrict(std::string_view bytes);

} // namespace kvr::utf8
