#pragma once

#include "kvr/Log.h"

#include <memory>
#include <vector>

namespace kvr::test {

// Installs a handler that keeps a copy of every written item; removes it again at
// the end of the scope. An internal error arrives wrapped: `innermost` unwraps it.
class LogRecorder {
public:
    LogRecorder() { kvr::Log::setHandler(std::make_unique<Handler>(items_)); }
    ~LogRecorder() { kvr::Log::setHandler(nullptr); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<std::unique_ptr<kvr::LogItemBase>>& items() const { return items_; }
    void clear() { items_.clear(); }

    static const kvr::LogItemBase& innermost(const kvr::LogItemBase& item)
    {
        return item.getCause() ? innermost(*item.getCause()) : item;
    }
    // The message ids of the innermost items, in the order written.
    std::vector<int> messageIds() const
    {
        std::vector<int> ids;
        for (const auto& item : items_)
            ids.push_back(innermost(*item).getMessageEntry()->id);
        return ids;
    }

private:
    class Handler : public kvr::LogHandler {
    public:
        explicit Handler(std::vector<std::unique_ptr<kvr::LogItemBase>>& items) : items_(items) {}
        void handle(const kvr::LogItemBase& item) override { items_.push_back(kvr::cloneAs(item)); }

    private:
        std::vector<std::unique_ptr<kvr::LogItemBase>>& items_;
    };

    std::vector<std::unique_ptr<kvr::LogItemBase>> items_;
};

} // namespace kvr::test
