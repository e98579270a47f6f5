#pragma once
// Streams over memory: a growable block the stream owns, the same block read back
// as text, and a read-only view of the caller's bytes.

#include "kvr/base/stream/StreamBase.h"

#include <string>

namespace kvr::base {

// The block grows by a fixed step (or by exactly what a larger write needs), so that
// a run of small writes does not reallocate each time. The size is the highest
// position ever written.
class MemoryStream : public StreamBase {
public:
    explicit MemoryStream(std::uint32_t growthStep);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() override;

    std::uint32_t getSize() const override { return size_; }
    // A position beyond the size is refused.
    void setPosition(std::uint32_t position) override;
    std::uint32_t getPosition() const override { return position_; }
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    // A failed write leaves the stream as it was.
    void write(const void* data, std::uint32_t size) override;
    // The capacity stays.
    void truncate() override { size_ = position_; }
    void close() override {}
    void flush() override {}
    bool isOpen() const override { return true; }

    std::uint32_t getCapacity() const { return capacity_; }
    std::uint32_t getGrowthStep() const { return growthStep_; }
    // The stream's bytes 0 .. getSize(); null before the first write.
    const char* getData() const { return data_; }

private:
    char* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t position_ = 0;
    std::uint32_t growthStep_;
};

// A memory stream that text writers fill.
class StringStream : public MemoryStream {
public:
    explicit StringStream(std::uint32_t growthStep) : MemoryStream(growthStep) {}

    // All bytes written, whatever the position, as UTF-16 code units; an odd last
    // byte is not part of the text.
    std::u16string getWString() const;
};

// Reads the caller's bytes in place; the caller keeps them alive and unchanged while
// the stream is used. Writes are ignored.
class ConstMemoryStream : public StreamBase {
public:
    ConstMemoryStream(const void* data, std::uint32_t size);

    std::uint32_t getSize() const override { return size_; }
    // A position beyond the size is refused, so no read can reach past the data.
    void setPosition(std::uint32_t position) override;
    std::uint32_t getPosition() const override { return position_; }
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    void write(const void*, std::uint32_t) override {}
    // Only marks the stream closed; reads go on working.
    void close() override { open_ = false; }
    void flush() override {}
    bool isOpen() const override { return open_; }

private:
    const char* data_;
    std::uint32_t size_;
    std::uint32_t position_ = 0;
    bool open_ = true;
};

} // namespace kvr::base
