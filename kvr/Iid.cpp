/*
 * Hands out process-wide identities by stepping one atomic 64-bit counter and splitting the result
 * into high and low halves.
 */
#include "kvr/Iid.h"

#include "kvr/Exception.h"
#include "kvr/Iid_p.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"

#include <limits>

namespace kvr {

namespace detail {

std::uint64_t nextIidValue(std::atomic<std::uint64_t>& counter)
{
    std::uint64_t current = counter.load(std::memory_order_relaxed);
    do {
        // A failed exchange reloads current, so this test runs again for each new value and the
        // counter cannot wrap to 0. Stepping from 0xFFFFFFFF gives 0x100000000, which is Iid(1.0).
        if (current == std::numeric_limits<std::uint64_t>::max())
            throw Exception(LogTextBase(&cat::MSG_UnableToGenerateIid), KVR_SITE(cat::FNC_Iid, cat::CLS_Iid));
    } while (!counter.compare_exchange_weak(current, current + 1, std::memory_order_relaxed));
    return current + 1;
}

} // namespace detail

namespace {

// The low counter starts at 1, the high one at 0.
std::atomic<std::uint64_t>& iidCounter()
{
    static std::atomic<std::uint64_t> counter{1};
    return counter;
}

} // namespace

Iid::Iid() : Iid(fromUInt64(detail::nextIidValue(iidCounter()))) {}

std::u16string Iid::toWString() const
{
    return StringConverter::formatString(u"Iid(%1.%2)", StringConverter::uintToWString(high_),
                                         StringConverter::uintToWString(low_));
}

} // namespace kvr
