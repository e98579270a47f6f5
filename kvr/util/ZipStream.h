#pragma once
// Raw deflate data (no zlib or gzip wrapper) of an inner stream, inflated while it
// is read or deflated while it is written.

#include "kvr/base/stream/StreamBase.h"

#include <cstdint>
#include <memory>

struct z_stream_s;

namespace kvr::util {

// The inner stream is read and written in blocks of at most 4096 bytes. A read-mode
// stream ends by itself at the end of the deflate data; data that is damaged or cut
// short before its end block is "Corrupt zip file.", never a short success.
class ZipStream : public kvr::base::StreamBase {
public:
    enum Mode : std::int32_t { ModeRead = 0, ModeWrite = 1 };
    static constexpr std::uint32_t bufferSize = 4096;

    // Takes a reference on `inner`.
    ZipStream(kvr::base::StreamBase* inner, std::int32_t mode);
    ZipStream(const ZipStream&) = delete;
    ZipStream& operator=(const ZipStream&) = delete;
    // Closes first; errors of that close are swallowed.
    ~ZipStream() override;

    std::uint32_t getSize() const override { return 0; }
    // Always "Can not change position.".
    void setPosition(std::uint32_t position) override;
    // The uncompressed bytes delivered or accepted so far.
    std::uint32_t getPosition() const override { return uncompressedCount_; }
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    // Refused in read mode with "Error writing stream.".
    void write(const void* data, std::uint32_t size) override;
    // Write mode: finishes the deflate data. A second close does nothing.
    void close() override;
    void flush() override {}
    bool isOpen() const override { return open_; }

    // The bytes read from or written to the inner stream; final after close.
    std::uint32_t getCompressedCount() const { return compressedCount_; }
    std::int32_t getMode() const { return mode_; }
    // Ends the stream without writing what the deflater still holds, for an entry
    // that is given up.
    void discard();

private:
    void end();

    kvr::base::StreamPointer inner_;
    std::unique_ptr<z_stream_s> zstream_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::uint32_t compressedCount_ = 0;
    std::uint32_t uncompressedCount_ = 0;
    std::int32_t mode_;
    bool open_ = true;
};

} // namespace kvr::util
