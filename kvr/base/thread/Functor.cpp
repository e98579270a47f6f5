/*
 * Holds the throws of the functor and list templates, which keeps the message catalogue out of
 * their headers.
 */
#include "kvr/base/thread/FunctorList.h"

#include "kvr/base/Messages.h"

namespace kvr::base::detail {

void throwCalleeNotValid(bool oneArgument)
{
    if (oneArgument)
        throw FatalException(LogTextBase(&cat::MSG_CalleeNotValid),
                             KVR_SITE(cat::FNC_execute, cat::CLS_Functor1TmplBase));
    throw FatalException(LogTextBase(&cat::MSG_CalleeNotValid), KVR_SITE(cat::FNC_execute, cat::CLS_Functor0TmplBase));
}

void throwFunctorAlreadyInList()
{
    // Not fatal: the list is unchanged and the caller still owns the functor.
    throw Exception(LogTextBase(&cat::MSG_FunctorAlreadyInList), KVR_SITE(cat::FNC_add_W, cat::CLS_FunctorList1));
}

} // namespace kvr::base::detail
