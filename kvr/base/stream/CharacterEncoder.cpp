/*
 * Turns values into wide text and the text into bytes. The base class overloads convert their
 * argument, mostly through StringConverter, and pass the result to the virtual write for
 * std::u16string, where the derived encoder decides on the bytes. A new encoding therefore only
 * has to supply that overload, the preamble and the name. The replacement count lives in the base
 * class and is raised by the ASCII encoder, which is the one that can meet characters it cannot
 * express.
 */
#include "kvr/base/stream/CharacterEncoder.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/StreamBase.h"

#include <limits>

namespace kvr::base {

namespace {

// The cast through unsigned char matters where char is signed: byte E9 must become 00E9, not FFE9.
std::u16string widen(const char* text, std::size_t length)
{
    std::u16string wide(length, u'\0');
    for (std::size_t i = 0; i < length; ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    return wide;
}

} // namespace

std::uint32_t CharacterEncoderBase::write(const void* pointer, StreamBase& stream)
{
    return write(StringConverter::pointerToWString(pointer), stream);
}

std::uint32_t CharacterEncoderBase::write(const char* text, StreamBase& stream)
{
    // The length ends at the first zero character, and a null pointer goes on as an empty text.
    return write(text ? widen(text, std::char_traits<char>::length(text)) : std::u16string(), stream);
}

std::uint32_t CharacterEncoderBase::write(const char16_t* text, StreamBase& stream)
{
    if (!text || *text == 0)
        return 0;
    return write(std::u16string(text), stream);
}

std::uint32_t CharacterEncoderBase::write(const std::string& text, StreamBase& stream)
{
    // Uses the stored size, so zero characters inside the string are kept, unlike in the pointer
    // overload.
    return write(widen(text.data(), text.size()), stream);
}

std::uint32_t CharacterEncoderBase::write(double value, StreamBase& stream)
{
    return write(StringConverter::doubleToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(float value, StreamBase& stream)
{
    // The float is widened to double without loss, so 0.1f is rendered from its stored value,
    // about 0.10000000149, and not from 0.1.
    return write(StringConverter::doubleToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(std::uint64_t value, StreamBase& stream)
{
    return write(StringConverter::uint64ToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(unsigned int value, StreamBase& stream)
{
    return write(StringConverter::uintToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(std::int64_t value, StreamBase& stream)
{
    return write(StringConverter::int64ToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(int value, StreamBase& stream)
{
    return write(StringConverter::intToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(unsigned short value, StreamBase& stream)
{
    return write(StringConverter::ushortToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(short value, StreamBase& stream)
{
    return write(StringConverter::shortToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(unsigned char value, StreamBase& stream)
{
    return write(StringConverter::ucharToWString(value), stream);
}

std::uint32_t CharacterEncoderBase::write(char value, StreamBase& stream)
{
    // A char is text, not a number: 'A' gives the one-character text "A".
    return write(std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(value))), stream);
}

std::uint32_t CharacterEncoderBase::write(bool value, StreamBase& stream)
{
    return write(StringConverter::boolToWString(value), stream);
}

void CharacterEncoderBase::addNumberOfReplacements(std::uint32_t count)
{
    // Compared by subtraction because the sum could wrap: at a count of 4294967290 another 5 are
    // accepted, while 6 raise the error.
    if (count > std::numeric_limits<std::uint32_t>::max() - numberOfReplacements_)
        throw Exception(LogTextBase(&cat::MSG_TooManyEncodingErrors),
                        KVR_SITE(cat::FNC_addNumberOfReplacements, cat::CLS_CharacterEncoderBase));
    numberOfReplacements_ += count;
}

std::uint32_t Utf16Encoder::writePreamble(StreamBase& stream)
{
    static constexpr char preamble[] = {'\xFF', '\xFE'};
    stream.write(preamble, 2);
    return 2;
}

std::uint32_t Utf16Encoder::write(const std::u16string& text, StreamBase& stream)
{
    if (text.empty())
        return 0;
    const auto length = static_cast<std::uint32_t>(text.size());
    stream.write(text.data(), length);
    // The length counts code units but the result counts bytes, so "abc" returns 6 and a surrogate
    // pair returns 4.
    return 2 * length;
}

std::uint32_t Ascii7BitEncoder::write(const std::u16string& text, StreamBase& stream)
{
    const char16_t replacement = getReplacementCharacter();
    std::string bytes(text.size(), '\0');
    std::uint32_t replaced = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c <= 127) {
            bytes[i] = static_cast<char>(c);
        } else if (replacement != 0) {
            // The mask keeps the output within seven bits whatever replacement was configured:
            // 00BF is written as 3F, a question mark.
            bytes[i] = static_cast<char>(replacement & 0x7F);
            ++replaced;
        } else {
            // Only the i characters already converted are written; nothing needs counting, since
            // without a replacement character none was replaced.
            stream.write(bytes.data(), static_cast<std::uint32_t>(i));
            throw Exception(LogTextBase(&cat::MSG_IllegalCharacter), KVR_SITE(cat::FNC_write, cat::CLS_Ascii7BitEncoder));
        }
    }
    stream.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Counted after the write, so when the count overflows the text is already on the stream.
    addNumberOfReplacements(replaced);
    return static_cast<std::uint32_t>(text.size());
}

} // namespace kvr::base
