#pragma once
// Process-unique instance identities.

#include <compare>
#include <cstdint>
#include <string>

namespace kvr {

// Two counters, high and low. Default construction hands out the next identity of
// the process (the first is Iid(0.2)); identities are unique within one run only.
// As a 64-bit originator id the null identity is the ordinary originator and the
// silent identity, Iid(0.1), suppresses notifications.
class Iid {
public:
    Iid();
    constexpr Iid(std::uint32_t high, std::uint32_t low) : high_(high), low_(low) {}

    static constexpr Iid null() { return {0, 0}; }
    static constexpr Iid silent() { return {0, 1}; }
    static constexpr Iid fromUInt64(std::uint64_t value)
    {
        return {static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value)};
    }

    constexpr std::uint32_t getHigh() const { return high_; }
    constexpr std::uint32_t getLow() const { return low_; }
    constexpr std::uint64_t toUInt64() const { return (std::uint64_t(high_) << 32) | low_; }

    // "Iid(<high>.<low>)".
    std::u16string toWString() const;

    friend constexpr bool operator==(const Iid&, const Iid&) = default;
    friend constexpr std::strong_ordering operator<=>(const Iid& a, const Iid& b)
    {
        return a.toUInt64() <=> b.toUInt64();
    }

private:
    std::uint32_t high_;
    std::uint32_t low_;
};

} // namespace kvr
