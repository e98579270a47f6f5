#pragma once
// What tells, without reading a file, that two names lead to the same content: the same
// file of the same volume, of the same size and last written at the same time.

#include "kvr/os/OsFile.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>

namespace kvr::os {

class FileIdentity {
public:
    // The numbers the host tells a file by: volume, file, size and last-write time.
    explicit FileIdentity(const std::array<std::uint64_t, 4>& numbers) : numbers_(numbers) {}

    // The identity of an open file, whatever has become of the names it was opened by;
    // none when the file is not open or its status cannot be read.
    static std::optional<FileIdentity> of(const OsFile& file);

    auto operator<=>(const FileIdentity&) const = default;

private:
    std::array<std::uint64_t, 4> numbers_;
};

} // namespace kvr::os
