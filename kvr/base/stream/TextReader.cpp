/*
 * Turns a byte stream into characters and cuts them into lines at a configurable line end. The
 * decoder fills a block, and readLine scans it with a matching state that outlives a refill, so a
 * line end split between two blocks is still found. The end is known only when a refill yields
 * nothing; that sets the flag which isAtEnd reports and on which readLine raises. refill takes no
 * lock itself and relies on its callers to hold it.
 */
#include "kvr/base/stream/TextReader.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

#include <cstring>

namespace kvr::base {

std::uint32_t Ascii7BitDecoder::decode(char16_t* out, std::uint32_t maxCharacters, StreamBase& stream)
{
    // The bytes land in the front half of `out` and are widened from the back, so
    // that no character overwrites a byte not yet widened.
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    const std::uint32_t count = stream.read(bytes, maxCharacters);
    // The cast to unsigned char keeps a replacement of 128 or more between 0x80 and 0xFF when it
    // is widened; a negative char would be sign-extended.
    const auto replacement = static_cast<unsigned char>(replacementCharacter_);
    bool illegal = false;
    // The test comes before the decrement, so the unsigned index stops after 0 and a count of 0
    // skips the loop.
    for (std::uint32_t i = count; i-- > 0;) {
        unsigned char byte = bytes[i];
        if (byte >= 128) {
            if (replacement == 0) {
                illegal = true;
                break;
            }
            byte = replacement;
        }
        out[i] = byte;
    }
    if (illegal)
        throw Exception(LogTextBase(&cat::MSG_IllegalCharacter), KVR_SITE(cat::FNC_decode, cat::CLS_Ascii7BitDecoder));
    return count;
}

std::uint32_t Utf16Decoder::decode(char16_t* out, std::uint32_t maxCharacters, StreamBase& stream)
{
    auto* bytes = reinterpret_cast<char*>(out);
    const std::uint32_t byteCount = 2 * maxCharacters;
    std::uint32_t got = stream.read(bytes, byteCount);
    // A stream may stop inside a character before its end; only at the end is a lone
    // byte dropped.
    if (got % 2 != 0 && stream.read(bytes + got, 1) == 1)
        ++got;
    // If 7 bytes came and one more followed, this gives 4 characters; 7 bytes at the end of the
    // stream give 3.
    return got / 2;
}

TextReader::TextReader(StreamBase* stream, bool strip, const std::u16string& lineEnd)
    : TextReader(stream, new Utf16Decoder(), strip, lineEnd)
{
}

TextReader::TextReader(StreamBase* stream, CharacterDecoderBase* decoder, bool strip, const std::u16string& lineEnd)
    : stream_(stream), decoder_(decoder), buffer_(std::make_unique_for_overwrite<char16_t[]>(bufferSize)),
      strip_(strip), lineEnd_(lineEnd), fallback_(std::make_unique<std::uint32_t[]>(lineEnd.size() + 1))
{
    // Matches the line end against itself, with k as the length of the prefix matched so far. CR
    // LF gives 0, 0 and "aab" gives 0, 1, 0.
    for (std::size_t i = 1, k = 0; i < lineEnd_.size(); ++i) {
        while (k > 0 && lineEnd_[i] != lineEnd_[k])
            k = fallback_[k - 1];
        if (lineEnd_[i] == lineEnd_[k])
            ++k;
        fallback_[i] = static_cast<std::uint32_t>(k);
    }
}

std::uint32_t TextReader::refill()
{
    // Emptied first, so that an exception from the decoder leaves no old characters to be read
    // again.
    count_ = cursor_ = 0;
    count_ = decoder_->decode(buffer_.get(), bufferSize, *stream_);
    if (count_ == 0)
        atEnd_ = true;
    return count_;
}

bool TextReader::isAtEnd()
{
    MutexLocker locker(readerMutex_);
    // With the block used up, only another read can tell whether the stream has ended. Characters
    // it brings stay in the buffer for readLine.
    if (!atEnd_ && cursor_ == count_)
        refill();
    return atEnd_;
}

std::u16string TextReader::readLine()
{
    MutexLocker locker(readerMutex_);
    if (atEnd_)
        throw Exception(LogTextBase(&cat::MSG_EndOfFileReached), KVR_SITE(cat::FNC_readLine, cat::CLS_TextReader));

    const std::size_t endLength = lineEnd_.size();
    std::u16string carry;
    std::uint32_t start = cursor_;
    std::size_t matched = 0;
    bool complete = false;
    while (!complete) {
        const char16_t* buffer = buffer_.get();
        while (cursor_ < count_ && endLength != 0) {
            const char16_t c = buffer[cursor_++];
            // On CR CR LF the second CR breaks the match at 1 and falls back to 0, then matches as
            // a first CR again, so the LF completes the line end.
            while (matched > 0 && c != lineEnd_[matched])
                matched = fallback_[matched - 1];
            if (c == lineEnd_[matched] && ++matched == endLength) {
                complete = true;
                break;
            }
        }
        if (complete)
            break;
        // An empty line end skips the scan and leaves the cursor behind, so it is moved here for
        // the whole block to count as read.
        cursor_ = count_;
        // The unfinished part must be saved before refill overwrites the buffer.
        carry.append(buffer + start, count_ - start);
        start = 0;
        if (refill() == 0)
            break;
    }
    // Adds this block's part up to and including the line end. After the end of the stream both
    // offsets are 0 and nothing is added.
    carry.append(buffer_.get() + start, cursor_ - start);
    // Cut from the joined text, because the line end may have begun in an earlier block.
    if (complete && strip_)
        carry.resize(carry.size() - endLength);
    return carry;
}

std::u16string TextReader::readAll()
{
    std::u16string text;
    // The lock is taken for each call, not for the whole loop, so another thread can take lines in
    // between.
    while (!isAtEnd())
        text += readLine();
    return text;
}

} // namespace kvr::base
