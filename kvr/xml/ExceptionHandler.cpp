#include "kvr/xml/ExceptionHandler.h"

namespace kvr::xml {

namespace {

// A copy of `item` (keeping its class) with the cause given.
std::unique_ptr<LogItem> withCause(const LogItem& item, const LogItemBase& cause)
{
    if (dynamic_cast<const Exception*>(&item))
        return std::make_unique<Exception>(item, cause);
    return std::make_unique<LogItem>(item, cause);
}

// A copy of `item` whose innermost cause is followed by `tail`; null for a chain of
// items that cannot be copied with another cause.
std::unique_ptr<LogItem> chained(const LogItemBase& item, const LogItemBase& tail)
{
    const auto* plain = dynamic_cast<const LogItem*>(&item);
    if (!plain)
        return nullptr;
    if (!item.getCause())
        return withCause(*plain, tail);
    std::unique_ptr<LogItem> cause = chained(*item.getCause(), tail);
    return cause ? withCause(*plain, *cause) : nullptr;
}

} // namespace

ExceptionHandler::~ExceptionHandler() = default;

void ExceptionHandler::storeException(const Exception& exception)
{
    if (!exception_) {
        exception_ = std::make_unique<Exception>(exception);
        return;
    }
    const Exception earlier = *exception_;
    if (!exception.getCause()) {
        exception_ = std::make_unique<Exception>(exception, earlier);
        return;
    }
    std::unique_ptr<LogItem> cause = chained(*exception.getCause(), earlier);
    exception_ = cause ? std::make_unique<Exception>(exception, *cause) : std::make_unique<Exception>(exception, earlier);
}

} // namespace kvr::xml
