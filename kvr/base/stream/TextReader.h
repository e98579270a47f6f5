#pragma once
// Text read from byte streams: character decoders and the line reader.

#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/stream/StreamBase.h"

#include <memory>
#include <string>

namespace kvr::base {

class CharacterDecoderBase : public SmartBody {
public:
    CharacterDecoderBase() = default;
    CharacterDecoderBase(const CharacterDecoderBase&) = delete;
    CharacterDecoderBase& operator=(const CharacterDecoderBase&) = delete;

    // Stores up to `maxCharacters` characters from the stream in `out`; returns how
    // many. 0: the stream is exhausted.
    virtual std::uint32_t decode(char16_t* out, std::uint32_t maxCharacters, StreamBase& stream) = 0;
};

// One byte per character. A byte of 128 or more becomes the replacement character,
// or raises "Illegal character." when there is none (0); the whole chunk read is then
// consumed.
class Ascii7BitDecoder : public CharacterDecoderBase {
public:
    explicit Ascii7BitDecoder(char replacementCharacter) : replacementCharacter_(replacementCharacter) {}

    std::uint32_t decode(char16_t* out, std::uint32_t maxCharacters, StreamBase& stream) override;

private:
    char replacementCharacter_;
};

// Little-endian code units. A byte-order mark is not skipped: it reads as U+FEFF.
// A lone last byte of the stream is dropped.
class Utf16Decoder : public CharacterDecoderBase {
public:
    std::uint32_t decode(char16_t* out, std::uint32_t maxCharacters, StreamBase& stream) override;
};

// Cuts decoded text into lines at a line-end text, in blocks of 4096 characters.
// The last line of a stream need not end with the line end. An empty line-end text
// ends no line: the rest of the stream is one line. The reader may be shared between
// threads: each operation runs under its own lock.
class TextReader : public SmartBody {
public:
    static constexpr std::uint32_t bufferSize = 4096;

    // With a new UTF-16 decoder. `strip`: the line end is not part of returned lines.
    TextReader(StreamBase* stream, bool strip, const std::u16string& lineEnd);
    TextReader(StreamBase* stream, CharacterDecoderBase* decoder, bool strip, const std::u16string& lineEnd);
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // True once every character has been read and the stream yields no more.
    bool isAtEnd();
    // The next line. Raises "End of file reached." when an earlier call found the end;
    // a caller that does not ask isAtEnd first gets one last empty line.
    std::u16string readLine();
    // The remaining lines joined without separators.
    std::u16string readAll();

private:
    std::uint32_t refill();

    Mutex readerMutex_;
    StreamPointer stream_;
    SmartPointer<CharacterDecoderBase> decoder_;
    std::unique_ptr<char16_t[]> buffer_;
    std::uint32_t count_ = 0;
    std::uint32_t cursor_ = 0;
    bool strip_;
    std::u16string lineEnd_;
    // For each prefix of the line end, the longest proper prefix that is also its
    // suffix: where a broken match goes on, so that CR CR LF still ends a line at LF.
    std::unique_ptr<std::uint32_t[]> fallback_;
    bool atEnd_ = false;
};

} // namespace kvr::base
