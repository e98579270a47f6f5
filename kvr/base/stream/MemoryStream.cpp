/*
 * Implements streams over memory, one growing its own block and one reading the caller's bytes.
 * Both share the helpers for moving and reading, which rely on the position not passing the size.
 * The owning stream also keeps its size within its capacity, and write is where the block grows.
 */
#include "kvr/base/stream/MemoryStream.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kvr::base {

namespace {

constexpr std::uint64_t largestSize = std::numeric_limits<std::uint32_t>::max();

// The position rule and the read of both memory streams; position <= size always.
void moveTo(std::uint32_t& position, std::uint32_t target, std::uint32_t size, const LogNameEntry& className)
{
    // A target equal to the size is allowed; that is where appending goes on.
    if (target > size)
        throw Exception(LogTextBase(&cat::MSG_ErrorSettingPosition), KVR_SITE(cat::FNC_setPosition, className));
    position = target;
}

std::uint32_t readFrom(const char* data, std::uint32_t size, std::uint32_t& position, void* buffer,
                       std::uint32_t count)
{
    const std::uint32_t n = std::min(count, size - position);
    // Returning here also keeps memcpy away from the null block of a stream not yet written to.
    if (n == 0)
        return 0;
    std::memcpy(buffer, data + position, n);
    position += n;
    return n;
}

// Wraps the specific cause in the general write error, so the caller gets both.
[[noreturn]] void throwWriteFailure(const MessageEntry& cause)
{
    const Exception reason(LogTextBase(&cause), KVR_SITE(cat::FNC_write, cat::CLS_MemoryStream));
    throw Exception(reason, LogTextBase(&cat::MSG_ErrorWritingStream), KVR_SITE(cat::FNC_write, cat::CLS_MemoryStream));
}

} // namespace

MemoryStream::MemoryStream(std::uint32_t growthStep) : growthStep_(growthStep) {}

MemoryStream::~MemoryStream() { std::free(data_); }

void MemoryStream::setPosition(std::uint32_t position) { moveTo(position_, position, size_, cat::CLS_MemoryStream); }

std::uint32_t MemoryStream::read(void* buffer, std::uint32_t count)
{
    return readFrom(data_, size_, position_, buffer, count);
}

void MemoryStream::write(const void* data, std::uint32_t size)
{
    if (size == 0)
        return;
    if (capacity_ - position_ < size) {
        // Calculated in 64 bits, as position plus size can pass 32 bits. With capacity 100, step
        // 100 and position 90, writing 30 bytes lacks 20 and grows to 200; writing 150 lacks 140
        // and grows to exactly 240.
        const std::uint64_t shortfall = std::uint64_t{position_} + size - capacity_;
        std::uint64_t growth = growthStep_;
        if (shortfall >= growthStep_ || capacity_ + std::uint64_t{growthStep_} > largestSize) {
            growth = shortfall;
            if (capacity_ + shortfall > largestSize)
                throwWriteFailure(cat::MSG_MemoryBlockTooBig);
        }
        const auto newCapacity = static_cast<std::uint32_t>(capacity_ + growth);
        // On failure realloc leaves the old block valid, so data_ and capacity_ change only after
        // the test.
        void* grown = std::realloc(data_, newCapacity);
        if (!grown)
            throwWriteFailure(cat::MSG_ErrorAllocatingMemory);
        data_ = static_cast<char*>(grown);
        capacity_ = newCapacity;
    }
    std::memcpy(data_ + position_, data, size);
    position_ += size;
    // Overwriting earlier bytes does not shrink the stream.
    size_ = std::max(size_, position_);
}

std::u16string StringStream::getWString() const
{
    // Seven bytes give three characters.
    std::u16string text(getSize() / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), getData(), text.size() * 2);
    return text;
}

// Null data forces the size to 0, so reads return nothing whatever size was passed.
ConstMemoryStream::ConstMemoryStream(const void* data, std::uint32_t size)
    : data_(static_cast<const char*>(data)), size_(data ? size : 0)
{
}

void ConstMemoryStream::setPosition(std::uint32_t position)
{
    moveTo(position_, position, size_, cat::CLS_ConstMemoryStream);
}

std::uint32_t ConstMemoryStream::read(void* buffer, std::uint32_t count)
{
    return readFrom(data_, size_, position_, buffer, count);
}

} // namespace kvr::base
