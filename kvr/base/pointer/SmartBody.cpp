/*
 * Instantiates the counted body for both lock types, as the header's extern templates require, and
 * throws its counter errors.
 */
#include "kvr/base/pointer/SmartBody.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

template class SmartBodyTmpl<Mutex>;
template class SmartBodyTmpl<MutexWrapper>;

namespace detail {

void throwReferenceCounterOverflow()
{
    throw FatalException(LogTextBase(&cat::MSG_ReferenceCounterOverflow),
                         KVR_SITE(cat::FNC_incrementReference, cat::CLS_SmartBodyTmpl));
}

// Reached before the store, so the counter stays 0 instead of wrapping to 4294967295.
void throwReferenceCounterUnderflow()
{
    throw FatalException(LogTextBase(&cat::MSG_ReferenceCounterUnderflow),
                         KVR_SITE(cat::FNC_decrementReference, cat::CLS_SmartBodyTmpl));
}

} // namespace detail
} // namespace kvr::base
