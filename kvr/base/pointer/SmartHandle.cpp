/*
 * Throws the empty-handle error from a base that is no template, so one function serves
 * SmartHandle for every T.
 */
#include "kvr/base/pointer/SmartHandle.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

void SmartHandleBase::throwFatalExceptionForInvalidBody()
{
    throw FatalException(LogTextBase(&cat::MSG_SmartHandleBodyInvalid),
                         KVR_SITE(cat::FNC_getValidBody, cat::CLS_SmartHandleBase));
}

} // namespace kvr::base
