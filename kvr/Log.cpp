/*
 * Passes log items to one installed handler and keeps the filters, debug switches and exit
 * functions that go with logging. A written item goes straight to the handler unless it is an
 * internal error, which is first wrapped together with diagnostic text. Filters hold cloned
 * pattern items and leave the comparison to the item. The handler slot has no lock, while the exit
 * registry has its own mutex.
 */
#include "kvr/Log.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/Translation.h"

#include <mutex>

namespace kvr {
namespace {

std::unique_ptr<LogHandler>& handlerSlot()
{
    static std::unique_ptr<LogHandler> handler;
    return handler;
}

bool isAssertionItem(const LogItemBase& item)
{
    // The null namespace and the zero company and type are wildcards, so the message, function and
    // class decide.
    return item.matches(&cat::MSG_AssertFailed, &cat::FNC_handleFailedAssert, &cat::CLS_Debug, nullptr, 0, 0);
}

void handOn(const LogItemBase& item)
{
    if (LogHandler* handler = handlerSlot().get())
        handler->handle(item);
}

struct ExitFunctionRegistry {
    std::mutex mutex;
    ExitFunctions data;
};

ExitFunctionRegistry& exitRegistry()
{
    static ExitFunctionRegistry registry;
    return registry;
}

} // namespace

void Log::write(const LogItemBase& item)
{
    const bool internalError = item.getType() == LogTypeInternalError;
    if (!internalError || (!debug::assertInLogHasStackTrace && isAssertionItem(item))) {
        handOn(item);
        return;
    }
    // Leaves before the cause is cloned and the diagnostic text is built, work that nobody would
    // receive.
    if (!handlerSlot())
        return;
    LogItem wrapper(item, LogTextBase(&cat::MSG_InternalErrorLog),
                    LogLocation({&cat::FNC_write, &cat::CLS_Log}, SourceLocation("log.cpp", 63)), LogTypeInternalError,
                    std::make_unique<LogDataWString>(markDeveloperText(diagnosticText())));
    // The wrapper is itself an internal error, so it goes to the handler directly; passing it to
    // write would wrap it again without end.
    handOn(wrapper);
}

// The pointer is borrowed and ends with the next setHandler call.
LogHandler* Log::getHandler() { return handlerSlot().get(); }

void Log::setHandler(std::unique_ptr<LogHandler> handler) { handlerSlot() = std::move(handler); }

LogItemFilter::LogItemFilter(const LogItemFilter& other) : mode_(other.mode_)
{
    for (const auto& pattern : other.patterns_)
        add(*pattern);
}

LogItemFilter& LogItemFilter::operator=(const LogItemFilter& other)
{
    if (this != &other) {
        // The clones are made in a local copy first, so a failing clone leaves this filter as it
        // was.
        LogItemFilter copy(other);
        patterns_ = std::move(copy.patterns_);
        mode_ = copy.mode_;
    }
    return *this;
}

void LogItemFilter::add(const LogItemBase& pattern) { patterns_.push_back(cloneAs(pattern)); }

bool LogItemFilter::matches(const LogItemBase& item) const
{
    for (const auto& pattern : patterns_) {
        const bool match = item.matchesItem(*pattern);
        if (mode_ == MatchAny && match)
            return true;
        if (mode_ == MatchAll && !match)
            return false;
    }
    // Without patterns, MatchAll accepts every item and MatchAny none. A mode other than these two
    // takes neither early exit and gives false.
    return mode_ == MatchAll;
}

const std::vector<DebugOption>& debugOptions()
{
    static const std::vector<DebugOption> options = {
        {&debug::eventRouterSynchronous, u"Debug",
         u"Make all events in the eventrouter synchronous (so the stack trace is complete)"},
        {&debug::breakOnException, u"Debug", u"Trigger a breakpoint when an Exception is encountered"},
        {&debug::assertsToLogAsynchronously, u"Debug", u"Send asserts to the log (asynchronously)"},
        {&debug::assertInLogHasStackTrace, u"Debug", u"Assert in log has a stack trace"},
        {&debug::autoCreateProfileMonitors, u"Debug",
         u"Automatically create ProfileMonitors for Profiled objects/functions"},
        {&debug::storageLogSharing, u"Other", u"Storage: Log sharing information"},
        {&debug::storageLogTransition, u"Other", u"Storage: Log transition (conversion) information"},
    };
    return options;
}

void registerExitFunction(ExitFunction function, std::int32_t order)
{
    auto& registry = exitRegistry();
    std::lock_guard lock(registry.mutex);
    auto& data = registry.data;
    data.functions.emplace_back(function, order);
    // Both bounds start at 0, so orders 5 and 9 give a range of 0 to 9.
    data.lowestOrder = std::min(data.lowestOrder, order);
    data.highestOrder = std::max(data.highestOrder, order);
}

ExitFunctions exitFunctions()
{
    auto& registry = exitRegistry();
    std::lock_guard lock(registry.mutex);
    // Returns a copy made under the lock, so the caller can run the functions while others
    // register.
    return registry.data;
}

} // namespace kvr
