#pragma once
// The records of files compiled into the program, as the build's table generator
// (scripts/embed-files) emits them.

#include <cstdint>

namespace kvr::util {

struct EmbeddedFile {
    enum Kind : std::uint32_t {
        Stored = 0,     // the bytes are the file itself
        RawDeflate = 1, // the bytes are the file compressed as raw deflate (RFC 1951)
    };
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t kind;
    // The file's path inside the archive, "/" as separator.
    const char16_t* name;
};

// A table of records: the first and the number.
struct EmbeddedFileTable {
    const EmbeddedFile* files;
    std::uint32_t count;
};

} // namespace kvr::util
