#pragma once
// The originators the tests hand to changes: the silent one that sends no change event,
// none at all, and an ordinary caller.

#include "kvr/Iid.h"

namespace kvr::test {

inline const kvr::Iid silent = kvr::Iid::silent();
inline const kvr::Iid nobody = kvr::Iid::null();
// An ordinary originator that no identity generator hands out in a test run.
inline const kvr::Iid caller(0, 4711);

} // namespace kvr::test
