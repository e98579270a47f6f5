/*
 * Reads and writes plain values and strings as their raw bytes in the machine's own byte order.
 * The encoder and decoder overloads choose the type and leave the work to a few shared helpers,
 * which return the number of bytes moved. Nothing but the bytes of a value is stored, neither a
 * type nor a string length, so a reader has to ask for the same types in the same order as they
 * were written.
 */
#include "kvr/base/stream/BinaryEncoding.h"

#include "kvr/Exception.h"
#include "kvr/Identifiable.h"
#include "kvr/base/Messages.h"

#include <cstring>

namespace kvr::base {

namespace {

// Copies the object's memory as it is, so T has to be a plain type without pointers or padding.
template <class T>
std::uint32_t writeValue(const T& value, StreamBase& stream)
{
    stream.write(static_cast<const void*>(&value), sizeof(T));
    return sizeof(T);
}

std::uint32_t writeBytes(const void* data, std::size_t size, StreamBase& stream)
{
    // An empty string does not touch the stream at all.
    if (size == 0)
        return 0;
    const auto count = static_cast<std::uint32_t>(size);
    stream.write(data, count);
    return count;
}

// Streams may return fewer bytes than asked before their end (a slice, a buffered
// stream at its buffer's end), so only a read of 0 bytes ends the loop.
std::uint32_t readFully(void* buffer, std::uint32_t count, StreamBase& stream)
{
    auto* target = static_cast<char*>(buffer);
    std::uint32_t total = 0;
    while (total < count) {
        // Each round asks only for the rest: if 8 bytes are wanted and 5 arrive, the next read
        // asks for 3 and places them at offset 5.
        const std::uint32_t got = stream.read(target + total, count - total);
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

template <class T>
std::uint32_t readValue(T& value, StreamBase& stream)
{
    // The bytes go to a local buffer first, so value keeps its old content when the stream ends
    // early and the exception is thrown.
    unsigned char bytes[sizeof(T)];
    if (readFully(bytes, sizeof(T), stream) != sizeof(T))
        throw Exception(LogTextBase(&cat::MSG_UnexpectedEndOfStream),
                        KVR_SITE(cat::FNC_read, cat::CLS_NativeBinaryDecoder));
    std::memcpy(&value, bytes, sizeof(T));
    return sizeof(T);
}

// The caller sets the string's size beforehand, and that size decides how much is read. A short
// read is no error here, unlike in readValue: with 4 char16_t wanted and 5 bytes left, the result
// is 5, and the rest of the string keeps its old content.
template <class String>
std::uint32_t readString(String& value, StreamBase& stream)
{
    const std::size_t byteSize = value.size() * sizeof(typename String::value_type);
    if (byteSize == 0)
        return 0;
    const auto block = std::make_unique_for_overwrite<char[]>(byteSize);
    const std::uint32_t got = readFully(block.get(), static_cast<std::uint32_t>(byteSize), stream);
    // Only the bytes received are copied, as the rest of the block is uninitialized.
    std::memcpy(value.data(), block.get(), got);
    return got;
}

} // namespace

// The four bytes differ, so their order in the stream reveals the writer's byte order: a
// little-endian machine writes 04 03 02 01.
std::uint32_t NativeBinaryEncoder::writePreamble(StreamBase& stream)
{
    return writeValue(std::uint32_t{0x01020304}, stream);
}

// Writes the low 32 bits of the address, never what it points to, so the field takes 4 bytes
// whatever the pointer size.
std::uint32_t NativeBinaryEncoder::write(const void* pointer, StreamBase& stream)
{
    return writeValue(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer)), stream);
}

// Null writes nothing and returns 0, just like an empty text. The terminator is not written
// either.
std::uint32_t NativeBinaryEncoder::write(const char* text, StreamBase& stream)
{
    return text ? writeBytes(text, std::char_traits<char>::length(text), stream) : 0;
}

std::uint32_t NativeBinaryEncoder::write(const char16_t* text, StreamBase& stream)
{
    // The length counts char16_t units and is doubled to bytes, so u"ab" writes 4.
    return text ? writeBytes(text, 2 * std::char_traits<char16_t>::length(text), stream) : 0;
}

std::uint32_t NativeBinaryEncoder::write(const std::string& text, StreamBase& stream)
{
    // Uses the stored size, so embedded null characters are written too, whereas the pointer
    // overload stops at the first.
    return writeBytes(text.data(), text.size(), stream);
}

std::uint32_t NativeBinaryEncoder::write(const std::u16string& text, StreamBase& stream)
{
    return writeBytes(text.data(), 2 * text.size(), stream);
}

std::uint32_t NativeBinaryEncoder::write(double value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(float value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(std::uint64_t value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(unsigned int value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(std::int64_t value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(int value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(unsigned short value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(short value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(unsigned char value, StreamBase& stream) { return writeValue(value, stream); }
std::uint32_t NativeBinaryEncoder::write(char value, StreamBase& stream) { return writeValue(value, stream); }

// Written as one byte, 1 or 0, so the stored form does not depend on how the compiler represents
// bool.
std::uint32_t NativeBinaryEncoder::write(bool value, StreamBase& stream)
{
    return writeValue(static_cast<unsigned char>(value ? 1 : 0), stream);
}

// Both string overloads fill the string at its present size; an empty one reads nothing and
// returns 0.
std::uint32_t NativeBinaryDecoder::read(std::u16string& value, StreamBase& stream) { return readString(value, stream); }
std::uint32_t NativeBinaryDecoder::read(std::string& value, StreamBase& stream) { return readString(value, stream); }
std::uint32_t NativeBinaryDecoder::read(double& value, StreamBase& stream) { return readValue(value, stream); }
std::uint32_t NativeBinaryDecoder::read(float& value, StreamBase& stream) { return readValue(value, stream); }
std::uint32_t NativeBinaryDecoder::read(unsigned int& value, StreamBase& stream) { return readValue(value, stream); }
std::uint32_t NativeBinaryDecoder::read(int& value, StreamBase& stream) { return readValue(value, stream); }
std::uint32_t NativeBinaryDecoder::read(unsigned short& value, StreamBase& stream) { return readValue(value, stream); }
std::uint32_t NativeBinaryDecoder::read(short& value, StreamBase& stream) { return readValue(value, stream); }
std::uint32_t NativeBinaryDecoder::read(unsigned char& value, StreamBase& stream) { return readValue(value, stream); }
std::uint32_t NativeBinaryDecoder::read(char& value, StreamBase& stream) { return readValue(value, stream); }

std::uint32_t NativeBinaryDecoder::read(bool& value, StreamBase& stream)
{
    // Read as a byte because copying an arbitrary value into a bool would be undefined; any byte
    // other than 0 counts as true.
    unsigned char byte = 0;
    const std::uint32_t count = readValue(byte, stream);
    value = byte != 0;
    return count;
}

BinaryWriter::BinaryWriter(StreamBase* stream) : Writer(stream, new NativeBinaryEncoder()) {}

// The base class hands out its general encoder type; the constructor above installed a binary one,
// which the downcast relies on.
BinaryEncoder& BinaryWriter::getEncoder() const { return *kvr::downcast<BinaryEncoder>(&Writer::getEncoder()); }

BinaryReader::BinaryReader(StreamBase* stream) : BinaryReader(stream, new NativeBinaryDecoder()) {}

// The constructor above delegates to this one, which lets a caller supply a decoder other than the
// native one.
BinaryReader::BinaryReader(StreamBase* stream, BinaryDecoder* decoder) : stream_(stream), decoder_(decoder) {}

} // namespace kvr::base
