#pragma once
// The reader/writer lock: many shared holders or one exclusive holder.

#include "kvr/NonCopyable.h"
#include "kvr/base/pointer/Mutex.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kvr::base {

// Shared access is counted per call and may be taken again by a holder while no
// writer holds; exclusive access is re-entrant on its thread. A thread must not ask
// for one kind of access while it holds the other: it would wait for itself. A waiting
// writer does not hold back new readers (no fairness).
class ReadWriteMutex : private NonCopyable {
public:
    // A counter with a manual-reset event: open while the count is 0 or below.
    class Gate : private NonCopyable {
    public:
        Gate();
        ~Gate();

        void enter();
        void leave();
        std::int32_t getCount() const;
        bool isOpen() const;
        // Blocks (no time limit, no spinning) until the gate is open.
        void waitUntilOpen() const;

    private:
        void setOpen(bool open);

        mutable std::mutex eventMutex_;
        mutable std::condition_variable eventChanged_;
        bool open_ = false;
        std::int32_t count_ = 0;
        mutable Mutex countLock_;
    };

    // Takes shared access now, gives it back at the end of the scope; a null
    // mutex is neither locked nor released.
    class SharedGuard : private NonCopyable {
    public:
        explicit SharedGuard(ReadWriteMutex* mutex) : mutex_(mutex)
        {
            if (mutex_)
                mutex_->lockShared();
        }
        explicit SharedGuard(ReadWriteMutex& mutex) : SharedGuard(&mutex) {}
        ~SharedGuard()
        {
            if (mutex_)
                mutex_->unlockShared();
        }

    private:
        ReadWriteMutex* mutex_;
    };

    class ExclusiveGuard : private NonCopyable {
    public:
        explicit ExclusiveGuard(ReadWriteMutex* mutex) : mutex_(mutex)
        {
            if (mutex_)
                mutex_->lockExclusive();
        }
        explicit ExclusiveGuard(ReadWriteMutex& mutex) : ExclusiveGuard(&mutex) {}
        ~ExclusiveGuard()
        {
            if (mutex_)
                mutex_->unlockExclusive();
        }

    private:
        ReadWriteMutex* mutex_;
    };

    ReadWriteMutex() = default;

    void lockShared();
    void unlockShared();
    void lockExclusive();
    // On the thread that called lockExclusive.
    void unlockExclusive();

    // The number of exclusive holdings in force: whether the object is being modified.
    const Gate& getWritersGate() const { return writersGate_; }
    // The number of shared holdings in force.
    const Gate& getReadersGate() const { return readersGate_; }

private:
    // Makes "test the other side's gate, count into one's own" one step.
    Mutex stateLock_;
    // Held by the exclusive owner from lockExclusive to unlockExclusive.
    Mutex writerLock_;
    Gate writersGate_;
    Gate readersGate_;
};

// Mix-in of the settings objects: their reader/writer lock. A copy gets a new,
// unlocked lock; the lock state is never copied.
class Lockable {
public:
    explicit Lockable(bool option = true) : option_(option) {}
    Lockable(const Lockable& other) : option_(other.option_) {}
    Lockable& operator=(const Lockable& other)
    {
        option_ = other.option_;
        return *this;
    }
    virtual ~Lockable() = default;

    ReadWriteMutex& getReadWriteMutex() const { return mutex_; }
    bool getOption() const { return option_; }

private:
    mutable ReadWriteMutex mutex_;
    bool option_;
};

} // namespace kvr::base
