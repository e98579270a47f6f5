#pragma once
// Log dispatch, log-item filters, debug options and exit functions.

#include "kvr/LogItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvr {

// The process-wide receiver of written log items.
class LogHandler {
public:
    virtual ~LogHandler() = default;
    // Must not keep the reference beyond the call; clones what it keeps.
    virtual void handle(const LogItemBase& item) = 0;
};

class Log {
public:
    Log() = delete;

    // Hands the item to the handler. An internal error (other than an assertion item
    // while assertion stack traces are off) reaches it as the cause of an
    // "Internal error." wrapper. Without a handler nothing happens.
    static void write(const LogItemBase& item);
    static LogHandler* getHandler();
    // Installs (or, with null, removes) the handler; the previous one is deleted.
    static void setHandler(std::unique_ptr<LogHandler> handler);
};

class LogItemFilter {
public:
    enum Mode : std::int32_t { MatchAll = 1, MatchAny = 2 };

    explicit LogItemFilter(std::int32_t mode) : mode_(mode) {}
    LogItemFilter(const LogItemFilter& other);
    LogItemFilter& operator=(const LogItemFilter& other);

    void add(const LogItemBase& pattern);
    void clear() { patterns_.clear(); }
    bool matches(const LogItemBase& item) const;
    std::int32_t getMode() const { return mode_; }
    const std::vector<std::unique_ptr<LogItemBase>>& patterns() const { return patterns_; }

private:
    std::vector<std::unique_ptr<LogItemBase>> patterns_;
    std::int32_t mode_;
};

// Developer switches: process-wide booleans, false at start, read without locking.
namespace debug {
inline bool eventRouterSynchronous = false;
inline bool breakOnException = false;
inline bool assertsToLogAsynchronously = false;
inline bool assertInLogHasStackTrace = false;
inline bool autoCreateProfileMonitors = false;
inline bool storageLogSharing = false;
inline bool storageLogTransition = false;
} // namespace debug

struct DebugOption {
    bool* value;
    std::u16string category;
    std::u16string description;
};

// The registry of debug options in display order, built on first use.
const std::vector<DebugOption>& debugOptions();

// Cleanup functions registered by subsystems, with their order numbers.
using ExitFunction = void (*)();
void registerExitFunction(ExitFunction function, std::int32_t order);
struct ExitFunctions {
    std::vector<std::pair<ExitFunction, std::int32_t>> functions;
    std::int32_t lowestOrder = 0;
    std::int32_t highestOrder = 0;
};
ExitFunctions exitFunctions();

} // namespace kvr
