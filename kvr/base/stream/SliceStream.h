#pragma once
// A window of fixed length onto another stream.

#include "kvr/base/stream/StreamBase.h"

namespace kvr::base {

// Byte 0 of the slice is the inner stream's position when the slice is made; the
// slice never reads or writes beyond its length. It moves the inner stream only by
// the distance its own position moves, so the inner stream must not be repositioned
// by others while the slice is used.
class SliceStream : public StreamBase {
public:
    // Takes a reference on `inner` (none when it is null or being destroyed).
    SliceStream(StreamBase* inner, std::uint32_t length);

    std::uint32_t getSize() const override;
    // A position beyond the length is refused.
    void setPosition(std::uint32_t position) override;
    std::uint32_t getPosition() const override;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    // Writes what fits before the end of the slice; a write that does not fit whole
    // raises "Error writing stream." after writing that part.
    void write(const void* data, std::uint32_t size) override;
    void close() override;
    void flush() override;
    bool isOpen() const override;

private:
    StreamBase& inner() const { return *inner_; }

    StreamPointer inner_;
    std::uint32_t length_;
    std::uint32_t position_ = 0;
};

} // namespace kvr::base
