#pragma once
// The framework's log handler: it keeps every handled item in three sequences.

#include "kvr/Log.h"
#include "kvr/base/log/LogSequence.h"

namespace kvr::base {

// "History" holds every item, "Summary" every distinct item once, "Notices" the items
// that its filter selects (none until it is given one). The handler's lock is taken
// before each sequence's lock.
class DefaultLogHandler : public Storable, public LogHandler {
public:
    static constexpr Uid uid = 0x2003D;

    DefaultLogHandler();
    ~DefaultLogHandler() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"DefaultLogHandler"; }
    // Handlers are never copied: no duplicate.
    SmartPointer<Storable> duplicate() const override;

    // Adds the item to the history, the summary and the notices, in this order.
    void handle(const LogItemBase& item) override;

    SmartPointer<LogHistory> getHistory() const { return history_; }
    SmartPointer<LogSummary> getSummary() const { return summary_; }
    SmartPointer<LogInteractive> getNotices() const { return notices_; }

    // "History" and "Summary"; the notices are not stored.
    void addToArray(Array& array) const override;
    // Refills history and summary in place (their listeners stay attached) and empties
    // the notices.
    void fromArray(const Array& array, bool notify) override;

private:
    Mutex mutex_;
    SmartPointer<LogHistory> history_;
    SmartPointer<LogSummary> summary_;
    SmartPointer<LogInteractive> notices_;
};

// The form in which a default log handler is installed as the process's log handler
// (Log::setHandler).
class DefaultLogHandlerWrapper : public LogHandler, public Identifiable {
public:
    static constexpr Uid uid = 0x20043;

    explicit DefaultLogHandlerWrapper(const SmartPointer<DefaultLogHandler>& handler);
    ~DefaultLogHandlerWrapper() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"DefaultLogHandlerWrapper"; }

    void handle(const LogItemBase& item) override;
    SmartPointer<DefaultLogHandler> getHandler() const { return handler_; }

private:
    SmartPointer<DefaultLogHandler> handler_;
};

// The default log handler of the installed DefaultLogHandlerWrapper; empty when the
// installed handler is another one, or none is installed.
SmartPointer<DefaultLogHandler> getInstalledDefaultLogHandler();

} // namespace kvr::base
