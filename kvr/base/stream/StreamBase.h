#pragma once
// The byte stream interface under every reader and writer of the framework:
// counted bodies with unsigned 32-bit positions, sizes and counts.

#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>

namespace kvr::base {

// The end of a stream is not an error: read returns 0 there. Failures are
// kvr::Exception of the base catalogue. No operation takes the body's lock: a stream
// is used by one thread at a time.
class StreamBase : public SmartBody {
public:
    // The chunk size with which callers copy between streams.
    static constexpr std::uint32_t defaultChunkSize = 4096;

    virtual std::uint32_t getSize() const = 0;
    virtual void setPosition(std::uint32_t position) = 0;
    virtual std::uint32_t getPosition() const = 0;
    // Copies up to `count` bytes from the position and advances it; returns how many.
    virtual std::uint32_t read(void* buffer, std::uint32_t count) = 0;
    // Reads up to `count` bytes from `position`. The position afterwards is the
    // stream's own affair (a file stream leaves it as it was): callers that go on
    // reading set it first.
    virtual std::uint32_t readAt(std::uint32_t position, void* buffer, std::uint32_t count);
    // Writes everything that `source` still yields from its position; returns the
    // number of bytes copied.
    virtual std::uint32_t copyFrom(StreamBase& source, std::uint32_t chunkSize);

    void write(const char* data, std::uint32_t count) { write(static_cast<const void*>(data), count); }
    // UTF-16 code units as they lie in memory: little-endian.
    void write(const char16_t* data, std::uint32_t count);
    // Writes `size` bytes at the position and advances it.
    virtual void write(const void* data, std::uint32_t size) = 0;
    // Ends the stream at its position, dropping every byte after it. A stream that
    // cannot be shortened raises "Error writing stream.".
    virtual void truncate();

    virtual void close() = 0;
    virtual void flush() = 0;
    virtual bool isOpen() const = 0;
};

using StreamPointer = SmartPointer<StreamBase>;

// The copy loop of copyFrom, for callers that copy between streams directly.
std::uint32_t copyStream(StreamBase& target, StreamBase& source, std::uint32_t chunkSize);

} // namespace kvr::base
