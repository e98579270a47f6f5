#pragma once
// Raising the errors of the value classes at their own class and operation; for the
// value and array classes of this library, not for its users.

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base::detail {

[[noreturn]] inline void raiseValueError(const MessageEntry& message, const LogNameEntry& function,
                                         const LogNameEntry& className)
{
    throw Exception(LogTextBase(&message),
                    LogLocation(LogNames{&function, &className}, SourceLocation(__FILE__, __LINE__)));
}

// Runs `conversion`; an Exception it raises becomes "Can not convert." of the given
// operation, with that Exception as its cause.
template <class Conversion>
auto convertOrRefuse(const LogNameEntry& function, const LogNameEntry& className, Conversion&& conversion)
{
    try {
        return conversion();
    } catch (const Exception& cause) {
        throw Exception(cause, LogTextBase(&cat::MSG_CanNotConvert),
                        LogLocation(LogNames{&function, &className}, SourceLocation(__FILE__, __LINE__)));
    }
}

} // namespace kvr::base::detail
