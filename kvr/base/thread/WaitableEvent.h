#pragma once
// The hand-over objects of the framework's threads: a manual-reset event and a
// counting semaphore, on the standard library's condition variables.

#include "kvr/NonCopyable.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kvr::base {

// Stays signalled from set until reset; every waiter passes while it is signalled.
class ManualResetEvent : private NonCopyable {
public:
    explicit ManualResetEvent(bool signalled = false) : signalled_(signalled) {}

    void set()
    {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }
    void reset()
    {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }
    bool isSet() const
    {
        std::lock_guard lock(mutex_);
        return signalled_;
    }
    void wait() const
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return signalled_; });
    }
    // False when the time ran out first.
    bool waitFor(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return signalled_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool signalled_;
};

// A count of available units: release adds units up to the maximum, acquire waits
// for one and takes it.
class CountingSemaphore : private NonCopyable {
public:
    CountingSemaphore(std::int32_t initialCount, std::int32_t maximumCount)
        : count_(initialCount), maximum_(maximumCount)
    {
    }

    // False, and nothing added, when the count would pass the maximum.
    bool release(std::int32_t units = 1)
    {
        {
            std::lock_guard lock(mutex_);
            if (units <= 0 || count_ > maximum_ - units)
                return false;
            count_ += units;
        }
        available_.notify_all();
        return true;
    }
    void acquire()
    {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [this] { return count_ > 0; });
        --count_;
    }
    std::int32_t getCount() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::int32_t count_;
    const std::int32_t maximum_;
};

} // namespace kvr::base
