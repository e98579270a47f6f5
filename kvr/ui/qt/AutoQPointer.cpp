/*
 * Throws the fatal error that AutoQPointer::get() raises for an empty pointer; keeping it outside
 * the template spares the header the exception and message includes.
 */
#include "kvr/ui/qt/AutoQPointer.h"

#include "kvr/Exception.h"
#include "kvr/ui/qt/Messages.h"

namespace kvr::ui::qt {

void AutoQPointerBase::throwFatalExceptionForInvalidAutoQPointer()
{
    throw FatalException(LogTextBase(&cat::MSG_AutoQPointerInvalid),
                         LogLocation({&cat::FNC_throwFatalExceptionForInvalidAutoQPointer, &cat::CLS_AutoQPointerBase},
                                     SourceLocation("kvr/ui/qt/autoqpointer", 21)));
}

} // namespace kvr::ui::qt
