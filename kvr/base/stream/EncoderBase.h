#pragma once
// The value-encoder interface shared by the text and the binary encoders.

#include <cstdint>
#include <string>

namespace kvr::base {

class StreamBase;

// Turns one value into bytes on a stream; every write returns the number of bytes it
// wrote. Plain polymorphic objects without state of their own: a writer owns its
// encoder. The framework's long is 32-bit, so long values go through the int
// overloads and the 64-bit ones take std::int64_t and std::uint64_t.
class EncoderBase {
public:
    EncoderBase() = default;
    EncoderBase(const EncoderBase&) = delete;
    EncoderBase& operator=(const EncoderBase&) = delete;
    virtual ~EncoderBase() = default;

    // The name of the encoding.
    virtual const char* getName() const = 0;
    // Writes the encoding's preamble, if it has one.
    virtual std::uint32_t writePreamble(StreamBase& stream) = 0;

    virtual std::uint32_t write(const void* pointer, StreamBase& stream) = 0;
    // Zero-terminated texts; a null pointer is an empty text.
    virtual std::uint32_t write(const char* text, StreamBase& stream) = 0;
    virtual std::uint32_t write(const char16_t* text, StreamBase& stream) = 0;
    virtual std::uint32_t write(const std::string& text, StreamBase& stream) = 0;
    virtual std::uint32_t write(const std::u16string& text, StreamBase& stream) = 0;
    virtual std::uint32_t write(double value, StreamBase& stream) = 0;
    virtual std::uint32_t write(float value, StreamBase& stream) = 0;
    virtual std::uint32_t write(std::uint64_t value, StreamBase& stream) = 0;
    virtual std::uint32_t write(unsigned int value, StreamBase& stream) = 0;
    virtual std::uint32_t write(std::int64_t value, StreamBase& stream) = 0;
    virtual std::uint32_t write(int value, StreamBase& stream) = 0;
    virtual std::uint32_t write(unsigned short value, StreamBase& stream) = 0;
    virtual std::uint32_t write(short value, StreamBase& stream) = 0;
    virtual std::uint32_t write(unsigned char value, StreamBase& stream) = 0;
    virtual std::uint32_t write(char value, StreamBase& stream) = 0;
    virtual std::uint32_t write(bool value, StreamBase& stream) = 0;

    // The other spelling of the 64-bit types.
    std::uint32_t write(long long value, StreamBase& stream) { return write(std::int64_t{value}, stream); }
    std::uint32_t write(unsigned long long value, StreamBase& stream) { return write(std::uint64_t{value}, stream); }
    // A wide character is no number: it would otherwise be promoted to int.
    std::uint32_t write(char16_t value, StreamBase& stream) = delete;
};

} // namespace kvr::base
