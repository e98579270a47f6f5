#pragma once

#include "kvr/Exception.h"

#include <optional>

namespace kvr::test {

// The kvr::Exception that the call throws, or nothing when it returns.
template <class F>
std::optional<kvr::Exception> thrownException(F&& call)
{
    try {
        call();
    } catch (const kvr::Exception& e) {
        return e;
    }
    return std::nullopt;
}

// The id of the message that the call throws, 0 when it returns.
template <class F>
int thrownMessageId(F&& call)
{
    const std::optional<kvr::Exception> e = thrownException(call);
    return e ? e->getMessageEntry()->id : 0;
}

} // namespace kvr::test
