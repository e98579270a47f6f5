#pragma once
// Read-ahead and write-behind over another stream.

#include "kvr/base/stream/StreamBase.h"

#include <memory>

namespace kvr::base {

// The buffer holds either bytes read ahead of the position (reading mode) or bytes
// written but not yet passed on (writing mode); the first read after writing, or
// write after reading, switches the mode without losing or repeating a byte.
// Reads and writes of at least a buffer's size bypass the buffer.
class BufferedStream : public StreamBase {
public:
    // Takes a reference on `inner` (none when it is null or being destroyed).
    BufferedStream(StreamBase* inner, std::uint32_t bufferSize, bool reading);
    BufferedStream(const BufferedStream&) = delete;
    BufferedStream& operator=(const BufferedStream&) = delete;
    // Writes nothing, as it could not report a failure: pending bytes are dropped,
    // which goes to the log as an error. Writers close or flush first and see errors.
    ~BufferedStream() override;

    std::uint32_t getSize() const override;
    void setPosition(std::uint32_t position) override;
    std::uint32_t getPosition() const override;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    void write(const void* data, std::uint32_t size) override;
    // Pending bytes are written first; the inner stream is cut at the position.
    void truncate() override;
    void close() override;
    void flush() override;
    // False when there is no inner stream.
    bool isOpen() const override;

    std::uint32_t getBufferSize() const { return bufferSize_; }
    bool isReading() const { return reading_; }

protected:
    StreamBase& inner() const { return *inner_; }
    const StreamPointer& innerPointer() const { return inner_; }

private:
    // Empties the buffer. Pending bytes are written to the inner stream, which is left
    // at the stream's position; read-ahead bytes are dropped without moving the inner
    // stream. True when bytes were written.
    bool flushBuffer();
    void switchMode(bool reading);

    StreamPointer inner_;
    std::unique_ptr<char[]> buffer_;
    // Reading: bytes of the buffer that came from the inner stream. Writing: pending
    // bytes not yet written to it.
    std::uint32_t fill_ = 0;
    std::uint32_t bufferSize_;
    std::uint32_t cursor_ = 0;
    bool reading_;
};

} // namespace kvr::base
