#pragma once

#include <atomic>
#include <cstdint>

namespace kvr::detail {

// Steps a combined (high << 32 | low) counter: the low half restarts at 0 when it
// overflows into the high half; when both are exhausted it raises "Unable to
// generate an IID." and leaves the counter as it was. Returns the new value.
std::uint64_t nextIidValue(std::atomic<std::uint64_t>& counter);

} // namespace kvr::detail
