/*
 * Runs zlib over the blocks of an inner stream: read inflates into the caller's buffer, write
 * deflates the caller's data and passes the result on, and close produces the rest of the deflate
 * data. Both directions share the one block in buffer_ and the z_stream, which keeps unused input
 * between reads. open_ tells whether zlib's state is still held, so that it is given back once, by
 * whichever of close, discard or read ends the stream.
 */
#include "kvr/util/ZipStream.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/util/Messages.h"

#include <new>
#include <zlib.h>

namespace kvr::util {

namespace {

// Negative window bits select raw deflate data in zlib, here with a window of 2^15 = 32768 bytes.
constexpr int rawDeflateWindowBits = -15;
constexpr int defaultMemoryLevel = 8;

[[noreturn]] void throwCorrupt()
{
    throw Exception(LogTextBase(&cat::MSG_CorruptZipFile), KVR_SITE(cat::FNC_read, cat::CLS_ZipStream));
}

} // namespace

ZipStream::ZipStream(kvr::base::StreamBase* inner, std::int32_t mode)
    : inner_(inner), zstream_(std::make_unique<z_stream>()),
      buffer_(std::make_unique_for_overwrite<unsigned char[]>(bufferSize)), mode_(mode)
{
    const int result = mode_ == ModeRead
                           ? inflateInit2(zstream_.get(), rawDeflateWindowBits)
                           : deflateInit2(zstream_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, rawDeflateWindowBits,
                                          defaultMemoryLevel, Z_DEFAULT_STRATEGY);
    // A throw here leaves no object, so the destructor and its close do not run on a state zlib
    // refused.
    if (result != Z_OK)
        throw std::bad_alloc();
}

ZipStream::~ZipStream()
{
    try {
        close();
    } catch (...) {
    }
}

// Callers test open_ first; clearing it here turns a later close or discard into a no-op.
void ZipStream::end()
{
    if (mode_ == ModeRead)
        inflateEnd(zstream_.get());
    else
        deflateEnd(zstream_.get());
    open_ = false;
}

void ZipStream::discard()
{
    if (open_)
        end();
}

void ZipStream::setPosition(std::uint32_t)
{
    throw Exception(LogTextBase(&cat::MSG_CanNotChangePosition), KVR_SITE(cat::FNC_setPosition, cat::CLS_ZipStream));
}

std::uint32_t ZipStream::read(void* buffer, std::uint32_t count)
{
    if (mode_ != ModeRead || !open_ || count == 0)
        return 0;
    z_stream& z = *zstream_;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = count;
    while (z.avail_out != 0) {
        // Input left from the last call is used up before the next block is read, since one block
        // can inflate to more than the caller asked for.
        if (z.avail_in == 0) {
            std::uint32_t got = 0;
            try {
                got = inner_->read(buffer_.get(), bufferSize);
            } catch (...) {
                end();
                throw;
            }
            compressedCount_ += got;
            z.next_in = buffer_.get();
            z.avail_in = got;
        }
        // Called even when nothing was read, because zlib may still hold output that did not fit
        // before.
        const int result = inflate(&z, Z_SYNC_FLUSH);
        if (result == Z_OK)
            continue;
        if (result == Z_STREAM_END) {
            end();
            break;
        }
        // Z_BUF_ERROR with no input left means the inner stream ended before the
        // deflate data did; every other result is damaged data as well.
        end();
        throwCorrupt();
    }
    const std::uint32_t produced = count - z.avail_out;
    uncompressedCount_ += produced;
    return produced;
}

void ZipStream::write(const void* data, std::uint32_t size)
{
    if (mode_ != ModeWrite || !open_)
        throw Exception(LogTextBase(&kvr::base::cat::MSG_ErrorWritingStream),
                        KVR_SITE(cat::FNC_write, cat::CLS_ZipStream));
    z_stream& z = *zstream_;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = size;
    while (z.avail_in != 0) {
        z.next_out = buffer_.get();
        z.avail_out = bufferSize;
        // Output may stay inside zlib after the last input byte is taken; a later write or close
        // brings it out.
        if (deflate(&z, Z_NO_FLUSH) == Z_STREAM_ERROR)
            throw Exception(LogTextBase(&cat::MSG_CorruptZipFile), KVR_SITE(cat::FNC_write, cat::CLS_ZipStream));
        const std::uint32_t produced = bufferSize - z.avail_out;
        if (produced != 0) {
            inner_->write(static_cast<const void*>(buffer_.get()), produced);
            compressedCount_ += produced;
        }
    }
    uncompressedCount_ += size;
}

void ZipStream::close()
{
    if (!open_)
        return;
    if (mode_ == ModeRead) {
        end();
        return;
    }
    z_stream& z = *zstream_;
    z.next_in = nullptr;
    z.avail_in = 0;
    try {
        for (;;) {
            z.next_out = buffer_.get();
            z.avail_out = bufferSize;
            // One block may not hold all that is left, so Z_FINISH is repeated with an emptied
            // buffer until zlib reports the end.
            const int result = deflate(&z, Z_FINISH);
            const std::uint32_t produced = bufferSize - z.avail_out;
            if (produced != 0) {
                inner_->write(static_cast<const void*>(buffer_.get()), produced);
                compressedCount_ += produced;
            }
            if (result == Z_STREAM_END)
                break;
            if (result != Z_OK && result != Z_BUF_ERROR)
                throw Exception(LogTextBase(&cat::MSG_CorruptZipFile), KVR_SITE(cat::FNC_write, cat::CLS_ZipStream));
        }
    } catch (...) {
        // Without this the destructor would try to finish the data a second time.
        end();
        throw;
    }
    end();
}

} // namespace kvr::util
