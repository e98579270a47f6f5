#pragma once
// Reference-counted bodies: the counter lives in the object, guarded by the
// object's own recursive lock, which also serves the object's code as its mutex.

#include "kvr/base/pointer/Mutex.h"

#include <atomic>
#include <cstdint>

namespace kvr::base {

namespace detail {
[[noreturn]] void throwReferenceCounterOverflow();
[[noreturn]] void throwReferenceCounterUnderflow();
} // namespace detail

// Over Mutex: the usual body, with a lock of its own. Over MutexWrapper: a body
// whose lock belongs to another object (weak bodies borrow their link's lock).
//
// A body is fresh until its first reference, alive while referenced, and dying once
// its last reference has gone; a dying body is never taken again. The body does not
// delete itself: the pointer whose release brought the counter to 0 does.
template <class LockType>
class SmartBodyTmpl {
public:
    // The counter never exceeds this value.
    static constexpr std::uint32_t maximumReferenceCount = 4294967294u;

    SmartBodyTmpl() = default;
    // A copy has a fresh lock and fresh counting state.
    SmartBodyTmpl(const SmartBodyTmpl&) : SmartBodyTmpl() {}
    // Assigning a body's contents leaves its lock and counting state alone.
    SmartBodyTmpl& operator=(const SmartBodyTmpl&) { return *this; }
    virtual ~SmartBodyTmpl() = default;

    // True when this call brought the counter to 0.
    virtual bool decrementReference()
    {
        MutexLocker locker(*this);
        const std::uint32_t count = referenceCount_.load(std::memory_order_relaxed);
        if (count == 0)
            detail::throwReferenceCounterUnderflow();
        referenceCount_.store(count - 1, std::memory_order_relaxed);
        return count == 1;
    }

    virtual void incrementReference()
    {
        MutexLocker locker(*this);
        const std::uint32_t count = referenceCount_.load(std::memory_order_relaxed);
        if (count >= maximumReferenceCount)
            detail::throwReferenceCounterOverflow();
        wasReferenced_.store(1, std::memory_order_relaxed);
        referenceCount_.store(count + 1, std::memory_order_relaxed);
    }

    virtual void lock() const { mutex_.lock(); }
    virtual bool tryLock() const { return mutex_.tryLock(); }
    virtual void unlock() const { mutex_.unlock(); }

    // A copy of the body for copy-on-write holders, or null when it cannot be copied.
    virtual SmartBodyTmpl* clone() const { return nullptr; }

    std::uint32_t getReferenceCount() const
    {
        MutexLocker locker(*this);
        return referenceCount_.load(std::memory_order_relaxed);
    }
    bool isSingleReferenced() const { return getReferenceCount() == 1; }
    bool wasReferenced() const { return wasReferenced_.load(std::memory_order_relaxed) != 0; }

    // Read without the lock: reliable on a thread that holds a reference or that is
    // destroying the body, which are the only callers it is meant for.
    bool isDying() const
    {
        return wasReferenced_.load(std::memory_order_relaxed) != 0 &&
               referenceCount_.load(std::memory_order_relaxed) == 0;
    }

protected:
    LockType& bodyMutex() const { return mutex_; }

private:
    friend struct SmartBodyTestAccess;

    mutable LockType mutex_;
    // Changed only under the lock; atomic so that the unlocked dying test is no race.
    std::atomic<std::uint32_t> referenceCount_{0};
    std::atomic<std::uint32_t> wasReferenced_{0};
};

using SmartBody = SmartBodyTmpl<Mutex>;

extern template class SmartBodyTmpl<Mutex>;
extern template class SmartBodyTmpl<MutexWrapper>;

} // namespace kvr::base
