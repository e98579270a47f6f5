/*
 * Ends the program after an exception that a Qt entry point must not let through, and logs the
 * ones it may survive. endAtQtEntry() builds a report, tries the log, prints to the error output,
 * calls the installed end if there is one and finally exits. The log and end steps swallow their
 * own exceptions so that the later steps still run.
 */
#include "kvr/ui/qt/EntryGuard.h"

#include "kvr/Log.h"
#include "kvr/StringConverter.h"
#include "kvr/ui/qt/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kvr::ui::qt {

namespace {

// Guards the function object in installedEnd() while it is replaced or copied.
std::mutex endLock;
QtEntryFatalEnd& installedEnd()
{
    static QtEntryFatalEnd end;
    return end;
}

std::u16string reportOf(const char* entry, std::exception_ptr error)
{
    const std::u16string entryName = StringConverter::fromUtf8(entry ? entry : "?");
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr; the handlers below sort
        // it.
        std::rethrow_exception(error);
    } catch (const LogItemBase& item) {
        // A broken invariant (or an exception thrown again by an exception handler).
        FatalException wrapper(LogText(&cat::MSG_ExceptionAtQtEntry, entryName, item.getReason()),
                               KVR_SITE(cat::FNC_endAtQtEntry, cat::CLS_GLOBAL));
        return wrapper.toWString() + u"\n" + item.toWString();
    } catch (const std::exception& standard) {
        return FatalException(LogText(&cat::MSG_ExceptionAtQtEntry, entryName, StringConverter::fromUtf8(standard.what())),
                              KVR_SITE(cat::FNC_endAtQtEntry, cat::CLS_GLOBAL))
            .toWString();
    } catch (...) {
        return FatalException(LogText(&cat::MSG_ExceptionAtQtEntry, entryName, std::u16string(u"unknown exception")),
                              KVR_SITE(cat::FNC_endAtQtEntry, cat::CLS_GLOBAL))
            .toWString();
    }
}

} // namespace

void setQtEntryFatalEnd(QtEntryFatalEnd end)
{
    std::lock_guard lock(endLock);
    installedEnd() = std::move(end);
}

namespace detail {

void endAtQtEntry(const char* entry, std::exception_ptr error) noexcept
{
    std::u16string report;
    try {
        report = reportOf(entry, error);
    } catch (...) {
        report = u"Unexpected exception at a Qt entry point.";
    }
    try {
        try {
            std::rethrow_exception(error);
        } catch (const LogItemBase& item) {
            // An exception from this call skips the sibling handler below and lands in the outer
            // one, which is why there are two try blocks.
            Log::write(item);
        } catch (...) {
        }
    } catch (...) {
        // The log handler failed too: the error output still gets the report.
    }
    const std::string text = StringConverter::toUtf8(report);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);

    QtEntryFatalEnd end;
    {
        std::lock_guard lock(endLock);
        // Copied under the lock but called outside it, so an end that calls setQtEntryFatalEnd()
        // does not deadlock.
        end = installedEnd();
    }
    if (end) {
        try {
            end(report);
        } catch (...) {
        }
    }
    // _Exit() runs no destructors or exit functions and may leave streams unflushed, so they are
    // flushed here.
    std::fflush(nullptr);
    std::_Exit(qtEntryFatalExitCode);
}

void logQtEntryException(const Exception& exception) noexcept
{
    try {
        Log::write(exception);
    } catch (...) {
        // Nothing else to report to: the entry returns normally all the same.
    }
}

} // namespace detail
} // namespace kvr::ui::qt
