/*
 * Presents a fixed stretch of another stream as a stream of its own. Reads and writes are cut to
 * the bytes left in the slice and handed to the inner stream, and both positions then advance
 * together. Their constant distance is what lets setPosition turn a target into a relative move of
 * the inner stream.
 */
#include "kvr/base/stream/SliceStream.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

#include <algorithm>

namespace kvr::base {

SliceStream::SliceStream(StreamBase* inner, std::uint32_t length) : inner_(inner), length_(length) {}

std::uint32_t SliceStream::getSize() const
{
    (void)inner();
    return length_;
}

std::uint32_t SliceStream::getPosition() const
{
    (void)inner();
    return position_;
}

void SliceStream::setPosition(std::uint32_t position)
{
    StreamBase& stream = inner();
    // The length itself is allowed: it is the end of the slice, where read returns 0.
    if (position > length_)
        throw Exception(LogTextBase(&cat::MSG_ErrorSettingPosition), KVR_SITE(cat::FNC_setPosition, cat::CLS_SliceStream));
    // Unsigned arithmetic: a move backwards wraps and comes out right.
    stream.setPosition(stream.getPosition() + (position - position_));
    // Set only after the inner stream has moved, so an exception there leaves the old position.
    position_ = position;
}

std::uint32_t SliceStream::read(void* buffer, std::uint32_t count)
{
    StreamBase& stream = inner();
    // setPosition keeps position_ within length_, so the subtraction does not wrap. With length 10
    // and position 8, a request for 5 is cut to 2.
    const std::uint32_t n = std::min(count, length_ - position_);
    if (n == 0)
        return 0;
    const std::uint32_t got = stream.read(buffer, n);
    // The inner stream may deliver fewer than n bytes, so only those count.
    position_ += got;
    return got;
}

void SliceStream::write(const void* data, std::uint32_t size)
{
    StreamBase& stream = inner();
    const std::uint32_t n = std::min(size, length_ - position_);
    if (n != 0) {
        stream.write(data, n);
        position_ += n;
    }
    if (n < size)
        throw Exception(LogTextBase(&cat::MSG_ErrorWritingStream), KVR_SITE(cat::FNC_write, cat::CLS_SliceStream));
}

// Closing the slice closes the inner stream itself, for its other users too.
void SliceStream::close() { inner().close(); }
void SliceStream::flush() { inner().flush(); }
bool SliceStream::isOpen() const { return inner().isOpen(); }

} // namespace kvr::base
