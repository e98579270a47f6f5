/*
 * Throws the fatal error in which getValidBody, and through it operator-> and operator*, ends on
 * an empty pointer.
 */
#include "kvr/base/pointer/SmartPointer.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base::detail {

void throwInvalidSmartPointerBody()
{
    throw FatalException(LogTextBase(&cat::MSG_SmartPointerBodyInvalid),
                         LogLocation({&cat::FNC_getValidBody, &cat::CLS_SmartPointer},
                                     SourceLocation("base/smartpointer.cpp", 257)));
}

} // namespace kvr::base::detail
