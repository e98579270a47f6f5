#pragma once
// The one guard of every toolkit and installer entry point that Qt calls (slots,
// event handlers, Qt virtuals): no exception crosses a Qt frame.
//
// A kvr::Exception is answered by the entry's own handler (by default it is written
// to the log) and the entry returns normally. Anything else (a broken invariant, a
// standard exception, an unknown object) ends the program in an orderly way: the
// diagnostic report goes to the log and to the error output, and the process exits
// with `qtEntryFatalExitCode`, never through std::terminate.

#include "kvr/Exception.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace kvr::ui::qt {

inline constexpr int qtEntryFatalExitCode = 70;

// How the program ends after an exception other than kvr::Exception. The default
// writes the report and exits with qtEntryFatalExitCode. A replacement must not
// return either; when it does, the default end follows.
using QtEntryFatalEnd = std::function<void(const std::u16string& report)>;
void setQtEntryFatalEnd(QtEntryFatalEnd end);

namespace detail {
[[noreturn]] void endAtQtEntry(const char* entry, std::exception_ptr error) noexcept;
void logQtEntryException(const Exception& exception) noexcept;
} // namespace detail

// Runs body. True when it returned; false when it raised a kvr::Exception, which
// onException has then handled. `entry` names the entry point in the report.
template <class Body, class OnException>
bool guardQtEntry(const char* entry, Body&& body, OnException&& onException) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const Exception& exception) {
        try {
            std::forward<OnException>(onException)(exception);
        } catch (...) {
            detail::endAtQtEntry(entry, std::current_exception());
        }
        return false;
    } catch (...) {
        detail::endAtQtEntry(entry, std::current_exception());
    }
}

// The same; a kvr::Exception is written to the log.
template <class Body>
bool guardQtEntry(const char* entry, Body&& body) noexcept
{
    return guardQtEntry(entry, std::forward<Body>(body), &detail::logQtEntryException);
}

// The same; a kvr::Exception is dropped without a report (where the entry's own
// contract says that a failing handler counts as handled).
template <class Body>
bool guardQtEntryDropping(const char* entry, Body&& body) noexcept
{
    return guardQtEntry(entry, std::forward<Body>(body), [](const Exception&) {});
}

} // namespace kvr::ui::qt
