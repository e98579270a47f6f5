/*
 * Stops GUI-only calls made on another thread with a fatal exception, and starts single-shot
 * timers only after that check.
 */
#include "kvr/ui/qt/Timer.h"

#include "kvr/Exception.h"
#include "kvr/base/thread/Thread.h"
#include "kvr/ui/qt/Messages.h"

namespace kvr::ui::qt {

void Timer::checkMainThread()
{
    if (!kvr::base::Thread::isMainThread())
        throw FatalException(LogTextBase(&cat::MSG_InternalError),
                             LogLocation({&cat::FNC_checkMainThread, &cat::CLS_Timer},
                                         SourceLocation("kvr/ui/qt/timer", 21)));
}

void Timer::singleShot(int milliseconds, QObject* receiver, const char* member)
{
    // Must come first: a single-shot timer depends on the event loop of the thread that starts it.
    checkMainThread();
    QTimer::singleShot(milliseconds, receiver, member);
}

} // namespace kvr::ui::qt
