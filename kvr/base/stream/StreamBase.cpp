/*
 * Supplies the operations that a stream can inherit once it has its own read, write and
 * setPosition. Copying loops over read and write, readAt is a move followed by a read, and UTF-16
 * text goes out through the byte write. Truncation is refused unless a derived stream overrides
 * it.
 */
#include "kvr/base/stream/StreamBase.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

#include <bit>
#include <limits>
#include <memory>

namespace kvr::base {

static_assert(std::endian::native == std::endian::little, "streams hold UTF-16 and binary values little-endian");

std::uint32_t StreamBase::copyFrom(StreamBase& source, std::uint32_t chunkSize)
{
    return copyStream(*this, source, chunkSize);
}

std::uint32_t StreamBase::readAt(std::uint32_t position, void* buffer, std::uint32_t count)
{
    // The earlier position is not restored: this version ends behind the bytes read.
    setPosition(position);
    return read(buffer, count);
}

void StreamBase::truncate()
{
    throw Exception(LogTextBase(&cat::MSG_ErrorWritingStream), KVR_SITE(cat::FNC_truncate, cat::CLS_StreamBase));
}

void StreamBase::write(const char16_t* data, std::uint32_t count)
{
    // Twice a count above 2^31 - 1 does not fit the byte count; such texts go in halves.
    constexpr std::uint32_t maximumPart = std::numeric_limits<std::uint32_t>::max() / 2;
    // A full part is 2^31 - 1 units, or 2^32 - 2 bytes. A count of 2^31 goes out as one full part
    // and then a single unit of 2 bytes.
    while (count > maximumPart) {
        write(static_cast<const void*>(data), maximumPart * 2);
        data += maximumPart;
        count -= maximumPart;
    }
    write(static_cast<const void*>(data), count * 2);
}

std::uint32_t copyStream(StreamBase& target, StreamBase& source, std::uint32_t chunkSize)
{
    if (chunkSize == 0)
        return 0;
    const auto chunk = std::make_unique_for_overwrite<char[]>(chunkSize);
    std::uint32_t total = 0;
    // A short read does not end the copy, only a read of 0 does.
    for (std::uint32_t count = source.read(chunk.get(), chunkSize); count != 0;
         count = source.read(chunk.get(), chunkSize)) {
        target.write(static_cast<const void*>(chunk.get()), count);
        total += count;
    }
    return total;
}

} // namespace kvr::base
