#pragma once
// Character encoders: values rendered as wide text, the text encoded as UTF-16 or
// as 7-bit ASCII.

#include "kvr/base/stream/EncoderBase.h"

namespace kvr::base {

// Renders every value as text and hands the text to write(text, stream). Counts the
// characters that an encoding had to replace since the last reset.
class CharacterEncoderBase : public EncoderBase {
public:
    // 0: no replacement character.
    explicit CharacterEncoderBase(char16_t replacementCharacter = 0) : replacementCharacter_(replacementCharacter) {}

    using EncoderBase::write;
    // Hexadecimal digits, upper case.
    std::uint32_t write(const void* pointer, StreamBase& stream) override;
    // Each byte becomes the character of the same code: no code page.
    std::uint32_t write(const char* text, StreamBase& stream) override;
    std::uint32_t write(const char16_t* text, StreamBase& stream) override;
    std::uint32_t write(const std::string& text, StreamBase& stream) override;
    // 40 significant digits.
    std::uint32_t write(double value, StreamBase& stream) override;
    std::uint32_t write(float value, StreamBase& stream) override;
    std::uint32_t write(std::uint64_t value, StreamBase& stream) override;
    std::uint32_t write(unsigned int value, StreamBase& stream) override;
    std::uint32_t write(std::int64_t value, StreamBase& stream) override;
    std::uint32_t write(int value, StreamBase& stream) override;
    std::uint32_t write(unsigned short value, StreamBase& stream) override;
    std::uint32_t write(short value, StreamBase& stream) override;
    std::uint32_t write(unsigned char value, StreamBase& stream) override;
    std::uint32_t write(char value, StreamBase& stream) override;
    // "true" or "false".
    std::uint32_t write(bool value, StreamBase& stream) override;
    // Encodes the text; returns the bytes written.
    std::uint32_t write(const std::u16string& text, StreamBase& stream) override = 0;

    char16_t getReplacementCharacter() const { return replacementCharacter_; }
    std::uint32_t getNumberOfReplacements() const { return numberOfReplacements_; }
    // Raises "Too many encoding errors." when the count would pass 2^32 - 1 and then
    // keeps it as it was.
    void addNumberOfReplacements(std::uint32_t count);
    void resetNumberOfReplacements() { numberOfReplacements_ = 0; }

private:
    char16_t replacementCharacter_;
    std::uint32_t numberOfReplacements_ = 0;
};

// "UTF-16": little-endian code units, preamble FF FE; never replaces.
class Utf16Encoder : public CharacterEncoderBase {
public:
    Utf16Encoder() = default;

    const char* getName() const override { return "UTF-16"; }
    std::uint32_t writePreamble(StreamBase& stream) override;
    using CharacterEncoderBase::write;
    std::uint32_t write(const std::u16string& text, StreamBase& stream) override;
};

// "ascii-7bit": one byte per character. A character above 127 becomes the low seven
// bits of the replacement character, or raises "Illegal character." when there is
// none (after the characters before it have been written).
class Ascii7BitEncoder : public CharacterEncoderBase {
public:
    explicit Ascii7BitEncoder(char16_t replacementCharacter) : CharacterEncoderBase(replacementCharacter) {}

    const char* getName() const override { return "ascii-7bit"; }
    // There is none: writes nothing.
    std::uint32_t writePreamble(StreamBase&) override { return 0; }
    using CharacterEncoderBase::write;
    std::uint32_t write(const std::u16string& text, StreamBase& stream) override;
};

} // namespace kvr::base
