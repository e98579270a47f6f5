#pragma once
// The framework's file handle interface: byte reads and writes with 64-bit
// positions and sizes.

#include "kvr/os/WindowsPath.h"

#include <cstdint>

namespace kvr::os {

class FileBase {
public:
    enum OpenMode : std::int32_t {
        ModeRead = 1,      // an existing file, shared with readers and writers
        ModeWrite = 2,     // created when missing, kept otherwise
        ModeReadWrite = 3, // created when missing, kept otherwise
        ModeOverwrite = 4, // an existing file is emptied, a missing one created
        ModeAppend = 5,    // created when missing, positioned at the end
    };
    enum Origin : std::int32_t {
        FromBegin = 0,
        FromCurrent = 1,
        FromEnd = 2,
    };

    virtual ~FileBase() = default;
    virtual void open(const WindowsPath& path, std::int32_t mode) = 0;
    // The number of bytes read, fewer than asked only at the end (0 there).
    virtual std::uint32_t read(void* buffer, std::uint32_t count) = 0;
    // Writes all bytes; writing fewer is an error.
    virtual void write(const void* buffer, std::uint32_t count) = 0;
    virtual void close() = 0;
    virtual void flush() = 0;
    virtual std::uint64_t getPosition() = 0;
    virtual void setPosition(std::int64_t distance, std::int32_t origin) = 0;
    // The mode the file was opened with, 0 when closed.
    virtual std::int32_t getOpenMode() const = 0;
    virtual bool isOpen() const = 0;
    virtual std::uint64_t getSize() = 0;
};

} // namespace kvr::os
