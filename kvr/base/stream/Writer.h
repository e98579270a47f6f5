#pragma once
// Writers: a stream paired with the encoder that turns values into its bytes.

#include "kvr/AutoPointer.h"
#include "kvr/base/stream/CharacterEncoder.h"
#include "kvr/base/stream/EncoderBase.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/stream/StreamBase.h"

#include <string>

namespace kvr::base {

// The line end of what is written as text through a writer (the dumps of objects): CR LF.
inline constexpr char16_t lineEnd[] = u"\r\n";

class Writer : public SmartBody {
public:
    // Takes a reference on `stream` and ownership of `encoder`.
    Writer(StreamBase* stream, EncoderBase* encoder);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Deletes the old encoder unless it is `encoder` itself; null is allowed.
    void setEncoder(EncoderBase* encoder);
    // An empty encoder is the fatal invalid-auto-pointer error.
    EncoderBase& getEncoder() const { return *encoder_; }
    // Empty when there is none.
    StreamPointer getStream() const { return stream_; }

    // The encoder's write for the value's kind; returns the bytes written.
    template <class T>
    std::uint32_t write(const T& value)
    {
        EncoderBase& encoder = *encoder_;
        return encoder.write(value, *stream_);
    }
    template <class T>
    Writer& operator<<(const T& value)
    {
        write(value);
        return *this;
    }

private:
    StreamPointer stream_;
    AutoPointer<EncoderBase> encoder_;
};

// A writer of text: its encoder is a character encoder.
class TextWriter : public Writer {
public:
    // With a new UTF-16 encoder.
    explicit TextWriter(StreamBase* stream);
    // Takes ownership of `encoder` and resets its number of replacements.
    TextWriter(StreamBase* stream, CharacterEncoderBase* encoder);

    // Replaces the encoder and resets the new one's number of replacements.
    virtual void setEncoder(CharacterEncoderBase* encoder);
    // An encoder of another kind is the fatal downcast error.
    virtual CharacterEncoderBase& getEncoder() const;
};

// Collects text in memory, UTF-16 without a preamble.
class WStringWriter : public TextWriter {
public:
    WStringWriter();

    // Everything written so far, whatever the stream's position.
    std::u16string getWString() const;
};

} // namespace kvr::base
