#pragma once
// Streams over files of the file system. They belong to the base library's stream
// family but live here, above it, because they hold an OS file.

#include "kvr/base/stream/BufferedStream.h"
#include "kvr/base/stream/StreamBase.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/WindowsPath.h"

#include <utility>

namespace kvr::base {

// One OS file; sizes and positions are its low 32 bits. Failures to position or to
// write are raised as the stream's own errors with the OS file's error as cause;
// every other error of the file passes unchanged.
class FileStream : public StreamBase {
public:
    // Closed until opened.
    FileStream() = default;
    // Over a file opened already.
    explicit FileStream(kvr::os::OsFile&& file) : file_(std::move(file)) {}

    // The OS file's open, with its modes and errors.
    void open(const kvr::os::WindowsPath& path, std::int32_t mode);

    std::uint32_t getSize() const override;
    // Within the first 4 GiB of the file.
    void setPosition(std::uint32_t position) override;
    std::uint32_t getPosition() const override;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    // One positioned read of the file; the position stays.
    std::uint32_t readAt(std::uint32_t position, void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    void write(const void* data, std::uint32_t size) override;
    void truncate() override;
    void close() override { file_.close(); }
    void flush() override { file_.flush(); }
    bool isOpen() const override { return file_.isOpen(); }
    const kvr::os::OsFile& getFile() const { return file_; }

private:
    // Asking a file for its size or position changes nothing the stream holds.
    mutable kvr::os::OsFile file_;
};

// A buffered stream over a file stream of its own, 4096 bytes of buffer, starting
// in reading mode; the first write switches it to writing.
class BufferedFileStream : public BufferedStream {
public:
    static constexpr std::uint32_t fileBufferSize = 4096;

    BufferedFileStream();

    // Opens the inner file stream; the buffer stays as it is.
    void open(const kvr::os::WindowsPath& path, std::int32_t mode);
    StreamPointer getStream() const { return innerPointer(); }
};

} // namespace kvr::base
