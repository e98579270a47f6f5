#pragma once
// Little-endian fields of ZIP records, read from and written to byte blocks.

#include "kvr/base/stream/StreamBase.h"

#include <cstdint>

namespace kvr::util::zipbytes {

inline std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t get32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

inline void put16(unsigned char* p, std::uint16_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void put32(unsigned char* p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

// Streams may deliver fewer bytes than asked before their end; only 0 ends the loop.
// Returns the number of bytes read, short only at the end of the stream.
inline std::uint32_t readFully(kvr::base::StreamBase& stream, void* buffer, std::uint32_t count)
{
    auto* target = static_cast<unsigned char*>(buffer);
    std::uint32_t total = 0;
    while (total < count) {
        const std::uint32_t got = stream.read(target + total, count - total);
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

} // namespace kvr::util::zipbytes
