#pragma once
// What the entries read as arrays from a number of settings archives may deliver
// together. Each entry is bounded on its own (ArchiveHandler::limitArrayEntries), but a
// reader of many archives that other users can plant (the search for earlier
// installations) would still inflate that bound once per archive: sharing a budget, it
// stops once they have given that much together, however little each gives. The same
// holds for the central directories of those archives, whose headers are read and kept
// as entries are looked for: the budget bounds the headers and the bytes they may hold
// together, which each archive's end record tells before any header is read. The budget
// keeps which of its parts ran out first and what its reader raised then, so that the
// reader of many archives can tell why it stopped.

#include "kvr/Exception.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace kvr::util {

class InflationBudget {
public:
    static constexpr std::uint64_t unbounded = std::numeric_limits<std::uint64_t>::max();
    // The part of the budget that refused a request first.
    enum class Part { Inflated, DirectoryEntries, DirectoryBytes };

    explicit InflationBudget(std::uint64_t bytes, std::uint64_t directoryEntries = unbounded,
                             std::uint64_t directoryBytes = unbounded)
        : bytes_(bytes), left_(bytes), directoryEntries_(directoryEntries), directoryEntriesLeft_(directoryEntries),
          directoryBytes_(directoryBytes), directoryBytesLeft_(directoryBytes)
    {}

    std::uint64_t getBytes() const { return bytes_; }
    std::uint64_t getLeft() const { return left_; }
    std::uint64_t getDirectoryEntries() const { return directoryEntries_; }
    std::uint64_t getDirectoryBytes() const { return directoryBytes_; }
    // Whether an entry or a directory asked for more than was left (and was refused),
    // and which part of the budget refused it first.
    bool isSpent() const { return spentOn_.has_value(); }
    std::optional<Part> spentOn() const { return spentOn_; }
    // What the reader raised when the budget first refused it, kept for whoever shares
    // the budget, to tell why the reading stopped: null until then.
    const Exception* getRefusal() const { return refusal_ ? &*refusal_ : nullptr; }

    // Takes `count` bytes delivered; false (and spent from now on) when more than were
    // left.
    bool take(std::uint64_t count)
    {
        if (count > left_) {
            left_ = 0;
            spend(Part::Inflated);
            return false;
        }
        left_ -= count;
        return true;
    }

    // Takes a central directory of `entries` headers in `bytes`; false (and spent from
    // now on) when more of either than were left.
    bool takeDirectory(std::uint64_t entries, std::uint64_t bytes)
    {
        if (entries > directoryEntriesLeft_ || bytes > directoryBytesLeft_) {
            spend(entries > directoryEntriesLeft_ ? Part::DirectoryEntries : Part::DirectoryBytes);
            directoryEntriesLeft_ = 0;
            directoryBytesLeft_ = 0;
            return false;
        }
        directoryEntriesLeft_ -= entries;
        directoryBytesLeft_ -= bytes;
        return true;
    }

    // Raises `refusal`, the reader's report of a request the budget refused, keeping the
    // first one.
    [[noreturn]] void refuse(const Exception& refusal)
    {
        if (!refusal_)
            refusal_.emplace(refusal);
        throw refusal;
    }

private:
    void spend(Part part)
    {
        if (!spentOn_)
            spentOn_ = part;
    }

    std::uint64_t bytes_;
    std::uint64_t left_;
    std::uint64_t directoryEntries_;
    std::uint64_t directoryEntriesLeft_;
    std::uint64_t directoryBytes_;
    std::uint64_t directoryBytesLeft_;
    std::optional<Part> spentOn_;
    std::optional<Exception> refusal_;
};

} // namespace kvr::util
