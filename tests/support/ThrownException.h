#pragma once
// Retired: the helpers of support/Raises.h under their former names, for tests written
// before it. New tests use testsupport::raises, raisedBy and raisedMessageId.

#include "support/Raises.h"

namespace kvr::test {

template <class F>
std::optional<kvr::Exception> thrownException(F&& call)
{
    return testsupport::raisedBy(call);
}

template <class F>
int thrownMessageId(F&& call)
{
    return testsupport::raisedMessageId(call);
}

} // namespace kvr::test
