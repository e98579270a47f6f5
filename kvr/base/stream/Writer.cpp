/*
 * Binds a stream to a replaceable encoder. Text writers want a character encoder and restart its
 * count of replacements when it is attached; the string writer supplies a stream in memory.
 */
#include "kvr/base/stream/Writer.h"

#include "kvr/Identifiable.h"
#include "kvr/base/stream/MemoryStream.h"

namespace kvr::base {

Writer::Writer(StreamBase* stream, EncoderBase* encoder) : stream_(stream), encoder_(encoder) {}

void Writer::setEncoder(EncoderBase* encoder)
{
    if (encoder != encoder_.get())
        encoder_.reset(encoder);
}

TextWriter::TextWriter(StreamBase* stream) : Writer(stream, new Utf16Encoder()) {}

TextWriter::TextWriter(StreamBase* stream, CharacterEncoderBase* encoder) : Writer(stream, encoder)
{
    if (encoder)
        encoder->resetNumberOfReplacements();
}

void TextWriter::setEncoder(CharacterEncoderBase* encoder)
{
    Writer::setEncoder(encoder);
    // Setting the encoder already in use also restarts its count.
    if (encoder)
        encoder->resetNumberOfReplacements();
}

CharacterEncoderBase& TextWriter::getEncoder() const
{
    // The setter of Writer accepts any kind of encoder, so the kind is checked at each call.
    return *kvr::downcast<CharacterEncoderBase>(&Writer::getEncoder());
}

WStringWriter::WStringWriter() : TextWriter(new StringStream(4096)) {}

std::u16string WStringWriter::getWString() const
{
    // The constructor made this stream and no method replaces it, so the downcast holds.
    return kvr::downcast<StringStream>(&*getStream())->getWString();
}

} // namespace kvr::base
