#pragma once
// The native binary form "BIN-NATIVE": values back to back, little-endian, without
// tags, lengths or terminators; only the reader's knowledge of the sequence gives
// the bytes their meaning.

#include "kvr/base/stream/EncoderBase.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/stream/StreamBase.h"
#include "kvr/base/stream/Writer.h"

#include <string>

namespace kvr::base {

class BinaryEncoder : public EncoderBase {};

class NativeBinaryEncoder : public BinaryEncoder {
public:
    const char* getName() const override { return "BIN-NATIVE"; }
    // The 4-byte value 0x01020304; no reader of the framework looks for it.
    std::uint32_t writePreamble(StreamBase& stream) override;

    using BinaryEncoder::write;
    // The low 32 bits of the address: meaningful only inside the writing process.
    std::uint32_t write(const void* pointer, StreamBase& stream) override;
    // Texts are written without terminator and without length.
    std::uint32_t write(const char* text, StreamBase& stream) override;
    std::uint32_t write(const char16_t* text, StreamBase& stream) override;
    std::uint32_t write(const std::string& text, StreamBase& stream) override;
    std::uint32_t write(const std::u16string& text, StreamBase& stream) override;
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
    std::uint32_t write(bool value, StreamBase& stream) override;
};

// Reads fill the variable and return the number of bytes read.
class BinaryDecoder : public SmartBody {
public:
    // Strings: the caller sizes the string to the number of characters expected (the
    // form stores no length); a stream that ends early leaves the rest unchanged.
    virtual std::uint32_t read(std::u16string& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(std::string& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(double& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(float& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(unsigned int& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(int& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(unsigned short& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(short& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(unsigned char& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(char& value, StreamBase& stream) = 0;
    virtual std::uint32_t read(bool& value, StreamBase& stream) = 0;
};

// A value read raises "Unexpected end of stream." when the stream ends before the
// value's last byte, and then leaves the variable unchanged.
class NativeBinaryDecoder : public BinaryDecoder {
public:
    std::uint32_t read(std::u16string& value, StreamBase& stream) override;
    std::uint32_t read(std::string& value, StreamBase& stream) override;
    std::uint32_t read(double& value, StreamBase& stream) override;
    std::uint32_t read(float& value, StreamBase& stream) override;
    std::uint32_t read(unsigned int& value, StreamBase& stream) override;
    std::uint32_t read(int& value, StreamBase& stream) override;
    std::uint32_t read(unsigned short& value, StreamBase& stream) override;
    std::uint32_t read(short& value, StreamBase& stream) override;
    std::uint32_t read(unsigned char& value, StreamBase& stream) override;
    std::uint32_t read(char& value, StreamBase& stream) override;
    // Any byte but 0 reads as true.
    std::uint32_t read(bool& value, StreamBase& stream) override;
};

class BinaryWriter : public Writer {
public:
    // With a new native encoder.
    explicit BinaryWriter(StreamBase* stream);
    // Takes ownership of `encoder`.
    BinaryWriter(StreamBase* stream, BinaryEncoder* encoder) : Writer(stream, encoder) {}

    virtual void setEncoder(BinaryEncoder* encoder) { Writer::setEncoder(encoder); }
    // An encoder of another kind is the fatal downcast error.
    virtual BinaryEncoder& getEncoder() const;
};

class BinaryReader : public SmartBody {
public:
    // With a new native decoder.
    explicit BinaryReader(StreamBase* stream);
    // Takes references on both.
    BinaryReader(StreamBase* stream, BinaryDecoder* decoder);
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    // The decoder's read for the variable's kind.
    template <class T>
    void read(T& value)
    {
        BinaryDecoder& decoder = *decoder_;
        decoder.read(value, *stream_);
    }
    template <class T>
    BinaryReader& operator>>(T& value)
    {
        read(value);
        return *this;
    }

    SmartPointer<BinaryDecoder> getDecoder() const { return decoder_; }
    StreamPointer getStream() const { return stream_; }

private:
    StreamPointer stream_;
    SmartPointer<BinaryDecoder> decoder_;
};

} // namespace kvr::base
