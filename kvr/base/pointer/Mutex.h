#pragma once
// The framework's exclusive lock, a lock borrowed from another owner, and the
// scoped holder through which every locked region is written.

#include "kvr/NonCopyable.h"

#include <concepts>
#include <mutex>

namespace kvr::base {

// Recursive: the thread that holds it may lock it again and must unlock it as often.
class Mutex : private NonCopyable {
public:
    Mutex() = default;

    void lock() { mutex_.lock(); }
    // True when entered; false at once when another thread holds it.
    bool tryLock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

    // For the standard library's lock holders.
    bool try_lock() { return tryLock(); }

private:
    std::recursive_mutex mutex_;
};

// Acts on a mutex owned by another object; destroying the wrapper frees nothing.
// Until the owner sets the mutex, locking does nothing and tryLock fails.
class MutexWrapper {
public:
    MutexWrapper() = default;
    explicit MutexWrapper(Mutex* mutex) : mutex_(mutex) {}

    void set(Mutex* mutex) { mutex_ = mutex; }
    Mutex* get() const { return mutex_; }

    void lock() const
    {
        if (mutex_)
            mutex_->lock();
    }
    bool tryLock() const { return mutex_ && mutex_->tryLock(); }
    void unlock() const
    {
        if (mutex_)
            mutex_->unlock();
    }
    bool try_lock() const { return tryLock(); }

private:
    Mutex* mutex_ = nullptr;
};

template <class T>
concept BasicLock = requires(T& lockable) {
    lockable.lock();
    lockable.unlock();
};

// Locks at construction and unlocks at the end of the scope, also when an exception
// passes. Works on a Mutex, a MutexWrapper, or anything with lock and unlock (bodies).
class MutexLocker : private NonCopyable {
public:
    template <BasicLock L>
    explicit MutexLocker(L& lockable) : target_(const_cast<void*>(static_cast<const void*>(&lockable))),
                                        unlock_([](void* target) { static_cast<L*>(target)->unlock(); })
    {
        lockable.lock();
    }
    ~MutexLocker() { unlock_(target_); }

private:
    void* target_;
    void (*unlock_)(void*);
};

} // namespace kvr::base
