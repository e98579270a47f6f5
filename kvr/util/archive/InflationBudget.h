#pragma once
// What the entries read as arrays from a number of settings archives may deliver
// together. Each entry is bounded on its own (ArchiveHandler::limitArrayEntries), but a
// reader of many archives that other users can plant (the search for earlier
// installations) would still inflate that bound once per archive: sharing a budget, it
// stops once they have given that much together, however little each gives.

#include <cstdint>

namespace kvr::util {

class InflationBudget {
public:
    explicit InflationBudget(std::uint64_t bytes) : bytes_(bytes), left_(bytes) {}

    std::uint64_t getBytes() const { return bytes_; }
    std::uint64_t getLeft() const { return left_; }
    // Whether an entry asked for more than was left (and was refused).
    bool isSpent() const { return spent_; }

    // Takes `count` bytes delivered; false (and spent from now on) when more than were
    // left.
    bool take(std::uint64_t count)
    {
        if (count > left_) {
            left_ = 0;
            spent_ = true;
            return false;
        }
        left_ -= count;
        return true;
    }

private:
    std::uint64_t bytes_;
    std::uint64_t left_;
    bool spent_ = false;
};

} // namespace kvr::util
