#pragma once
// Exceptions: recoverable errors (Exception) and broken invariants (FatalException).
// Neither derives from std::exception, and FatalException is not an Exception, so
// ordinary handlers never swallow a fatal error.

#include "kvr/LogItem.h"

#include <functional>

namespace kvr {

class Exception : public LogItem {
public:
    static constexpr Uid uid = 0x10002;

    Exception(LogTextBase& text, const LogLocation& location, std::unique_ptr<LogDataBase> data = nullptr,
              std::int32_t importance = LogImportanceNormal, const std::u16string& comment = {});
    Exception(LogTextBase&& text, const LogLocation& location, std::unique_ptr<LogDataBase> data = nullptr,
              std::int32_t importance = LogImportanceNormal, const std::u16string& comment = {})
        : Exception(text, location, std::move(data), importance, comment) {}
    Exception(const LogItemBase& cause, LogTextBase& text, const LogLocation& location,
              std::unique_ptr<LogDataBase> data = nullptr, std::int32_t importance = LogImportanceNormal,
              const std::u16string& comment = {});
    Exception(const LogItemBase& cause, LogTextBase&& text, const LogLocation& location,
              std::unique_ptr<LogDataBase> data = nullptr, std::int32_t importance = LogImportanceNormal,
              const std::u16string& comment = {})
        : Exception(cause, text, location, std::move(data), importance, comment) {}
    // With an explicit log type.
    Exception(LogTextBase&& text, const LogLocation& location, std::int32_t type,
              std::unique_ptr<LogDataBase> data, std::int32_t importance = LogImportanceNormal,
              const std::u16string& comment = {});
    Exception(const LogItemBase& cause, LogTextBase&& text, const LogLocation& location, std::int32_t type,
              std::unique_ptr<LogDataBase> data, std::int32_t importance = LogImportanceNormal,
              const std::u16string& comment = {});
    Exception(const Exception& other) = default;
    Exception(const LogItem& other, const LogItemBase& cause) : LogItem(other, cause) {}
    Exception& operator=(const Exception& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogItem::isOfType(u); }
    std::u16string getTypeName() const override { return u"Exception"; }

protected:
    Exception* doClone() const override { return new Exception(*this); }
};

class FatalException : public LogItem {
public:
    static constexpr Uid uid = 0x10001;

    // Type "Fatal Error", importance High; the data is the marked diagnostic text.
    FatalException(LogTextBase& text, const LogLocation& location, const std::u16string& comment = {});
    FatalException(LogTextBase&& text, const LogLocation& location, const std::u16string& comment = {})
        : FatalException(text, location, comment) {}
    FatalException(const FatalException& other) = default;
    FatalException& operator=(const FatalException& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogItem::isOfType(u); }
    std::u16string getTypeName() const override { return u"FatalException"; }

protected:
    FatalException* doClone() const override { return new FatalException(*this); }
};

// Process-wide provider of the diagnostic text attached to fatal exceptions and
// wrapped internal errors; none is installed unless a caller sets one.
using DiagnosticTextProvider = std::function<std::u16string()>;
void setDiagnosticTextProvider(DiagnosticTextProvider provider);
std::u16string diagnosticText();

// Raised when an owning pointer is read while empty.
[[noreturn]] void throwFatalExceptionForInvalidAutoPointer();
[[noreturn]] void throwFatalExceptionForInvalidAutoPointerArray();

} // namespace kvr
