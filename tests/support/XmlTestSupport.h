#pragma once
// Documents of the XML value-array form for tests: written into memory, read from byte
// texts, and the message chain of a failure.

#include "kvr/Exception.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/MemoryStream.h"
#include "support/TextSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace kvr::xml::test {

using kvr::base::SmartPointer;

inline constexpr std::uint16_t moduleId = kvr::installerModuleId;

// The bytes of a memory stream.
inline std::string bytesOf(const base::MemoryStream& stream)
{
    return stream.getData() ? std::string(stream.getData(), stream.getSize()) : std::string();
}

// A stream positioned at the first of the bytes.
inline base::StreamPointer streamOf(const std::string& bytes)
{
    base::SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    if (!bytes.empty())
        stream->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    stream->setPosition(0);
    return base::StreamPointer(stream.get());
}

// The text as the writer stores it: FF FE, then little-endian code units.
inline std::string utf16Bytes(const std::u16string& text, bool mark = true, bool bigEndian = false)
{
    std::string bytes = mark ? (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) : std::string();
    for (char16_t c : text) {
        const char low = static_cast<char>(c & 0xFF);
        const char high = static_cast<char>(c >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The code units of little-endian UTF-16 bytes after the mark.
inline std::u16string utf16Text(const std::string& bytes)
{
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

// The message ids of the failure and its causes, outermost first.
inline std::vector<int> messageChain(const LogItemBase& failure)
{
    std::vector<int> ids;
    for (const LogItemBase* item = &failure; item; item = item->getCause())
        ids.push_back(item->getMessageEntry() ? item->getMessageEntry()->id : 0);
    return ids;
}

using kvr::test::utf8;

} // namespace kvr::xml::test
