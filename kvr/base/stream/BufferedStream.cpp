/*
 * Gathers small reads and writes in one buffer in front of another stream, so that the inner
 * stream sees fewer calls. The buffer serves one direction at a time, and read and write call
 * switchMode when the direction changes. The stream's own position is not stored but worked out
 * from the inner position, fill_ and cursor_, so code that changes one of them must account for
 * the others. Pending bytes go to the inner stream when the buffer overflows, when the position
 * leaves it, or on a mode switch, truncate, flush or close.
 */
#include "kvr/base/stream/BufferedStream.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/base/Messages.h"

#include <algorithm>
#include <cstring>

namespace kvr::base {

// Invariants: cursor_ <= fill_ <= bufferSize_. Reading: the buffer starts at the inner
// position minus fill_. Writing: the buffer starts at the inner position.

BufferedStream::BufferedStream(StreamBase* inner, std::uint32_t bufferSize, bool reading)
    : inner_(inner), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)), bufferSize_(bufferSize),
      reading_(reading)
{
}

BufferedStream::~BufferedStream()
{
    if (reading_ || fill_ == 0)
        return;
    // An exception leaving a destructor would end the program, so a failure to log is swallowed.
    try {
        Log::write(LogItem(LogTextBase(&cat::MSG_ErrorWritingStream), KVR_SITE(cat::FNC_write, cat::CLS_StreamBase),
                           LogTypeError));
    } catch (...) {
        // Out of memory while logging: nothing more can be done here.
    }
}

bool BufferedStream::flushBuffer()
{
    if (fill_ == 0)
        return false;
    // The inner stream stays behind the read-ahead bytes, so the position jumps forward here;
    // callers that need it save it first.
    if (reading_) {
        fill_ = cursor_ = 0;
        return false;
    }
    const std::uint32_t pending = fill_;
    const std::uint32_t cursor = cursor_;
    // Cleared before the write, so after an exception the buffer is empty and the same bytes are
    // not sent twice.
    fill_ = cursor_ = 0;
    inner().write(static_cast<const void*>(buffer_.get()), pending);
    // The position had been moved back inside the pending bytes: return to it.
    if (cursor < pending)
        inner().setPosition(inner().getPosition() - (pending - cursor));
    return true;
}

void BufferedStream::switchMode(bool reading)
{
    // Must be taken before the flush: with the inner stream at 100, fill_ 40 and cursor_ 10 the
    // position is 70, but 100 once the buffer is dropped.
    const std::uint32_t position = getPosition();
    flushBuffer();
    reading_ = reading;
    setPosition(position);
}

std::uint32_t BufferedStream::getPosition() const
{
    const std::uint32_t innerPosition = inner().getPosition();
    return reading_ ? innerPosition - fill_ + cursor_ : innerPosition + cursor_;
}

std::uint32_t BufferedStream::getSize() const
{
    const std::uint32_t innerSize = inner().getSize();
    // Pending bytes may reach past the inner stream's end, or only overwrite its middle, hence the
    // maximum of both ends.
    const std::uint32_t bufferEnd = getPosition() - cursor_ + fill_;
    return std::max(innerSize, bufferEnd);
}

void BufferedStream::setPosition(std::uint32_t position)
{
    const std::uint32_t innerPosition = inner().getPosition();
    const std::uint32_t start = reading_ ? innerPosition - fill_ : innerPosition;
    if (position >= start && position - start < fill_) {
        cursor_ = position - start;
        return;
    }
    // Pending bytes belong at the current inner position, so they are written before the inner
    // stream moves.
    if (fill_ > 0) {
        if (!reading_)
            inner().write(static_cast<const void*>(buffer_.get()), fill_);
        fill_ = cursor_ = 0;
    }
    inner().setPosition(position);
}

std::uint32_t BufferedStream::read(void* buffer, std::uint32_t count)
{
    if (count == 0)
        return 0;
    if (!reading_)
        switchMode(true);
    auto* target = static_cast<char*>(buffer);
    const std::uint32_t available = fill_ - cursor_;
    if (available >= count) {
        std::memcpy(target, buffer_.get() + cursor_, count);
        cursor_ += count;
        return count;
    }
    std::memcpy(target, buffer_.get() + cursor_, available);
    cursor_ = fill_;
    const std::uint32_t rest = count - available;
    // A short remainder refills the whole buffer: with 8 bytes of buffer, 3 available and 5
    // wanted, 8 are requested and 2 of them taken. A larger remainder goes straight to the target.
    if (rest < bufferSize_) {
        fill_ = cursor_ = 0;
        fill_ = inner().read(buffer_.get(), bufferSize_);
        const std::uint32_t taken = std::min(rest, fill_);
        std::memcpy(target + available, buffer_.get(), taken);
        cursor_ = taken;
        return available + taken;
    }
    fill_ = cursor_ = 0;
    return available + inner().read(target + available, rest);
}

void BufferedStream::write(const void* data, std::uint32_t size)
{
    if (size == 0)
        return;
    if (reading_)
        switchMode(false);
    const auto* source = static_cast<const char*>(data);
    if (size > bufferSize_) {
        flushBuffer();
        inner().write(data, size);
        return;
    }
    if (cursor_ + size <= bufferSize_) {
        std::memcpy(buffer_.get() + cursor_, source, size);
        cursor_ += size;
        // Pending bytes behind a position that was moved back stay pending.
        fill_ = std::max(fill_, cursor_);
        return;
    }
    // Fills the buffer to its end, passes it on and keeps the remainder: with 8 bytes of buffer,
    // cursor_ 5 and size 6, head and tail are 3 each. The tail fits because size is at most
    // bufferSize_.
    const std::uint32_t head = bufferSize_ - cursor_;
    std::memcpy(buffer_.get() + cursor_, source, head);
    fill_ = cursor_ = bufferSize_;
    flushBuffer();
    const std::uint32_t tail = size - head;
    std::memcpy(buffer_.get(), source + head, tail);
    fill_ = cursor_ = tail;
}

void BufferedStream::truncate()
{
    const std::uint32_t position = getPosition();
    flushBuffer();
    fill_ = cursor_ = 0;
    inner().setPosition(position);
    inner().truncate();
}

void BufferedStream::close()
{
    flushBuffer();
    inner().close();
}

void BufferedStream::flush()
{
    // Read-ahead bytes stay: dropping them would move the position forward.
    if (!reading_)
        flushBuffer();
    inner().flush();
}

bool BufferedStream::isOpen() const { return inner_ && inner_->isOpen(); }

} // namespace kvr::base
