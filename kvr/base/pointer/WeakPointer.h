#pragma once
// Weak bodies and the weak pointers that reach them without keeping them alive.

#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <atomic>
#include <type_traits>

namespace kvr::base {

// Outlives its body while weak pointers hold it; its lock is also the body's lock.
class WeakLink : public SmartBody {
public:
    bool isAlive() const
    {
        MutexLocker locker(*this);
        return bodyAlive_.load(std::memory_order_relaxed);
    }
    Mutex& getMutex() const { return bodyMutex(); }

private:
    template <class>
    friend class SmartWeakBodyTmpl;

    std::atomic<bool> bodyAlive_ = false;
};

// A counted body that weak pointers can watch. The body, its link and every weak
// pointer to it share the link's lock, so a weak pointer either counts the body up
// before its last release or finds it dead; it never revives it. A copy gets a link
// of its own.
template <class LockType = Mutex>
class SmartWeakBodyTmpl : public SmartBodyTmpl<MutexWrapper> {
public:
    SmartWeakBodyTmpl() { createWeakLink(); }
    SmartWeakBodyTmpl(const SmartWeakBodyTmpl& other) : SmartBodyTmpl<MutexWrapper>(other) { createWeakLink(); }
    SmartWeakBodyTmpl& operator=(const SmartWeakBodyTmpl&) { return *this; }
    ~SmartWeakBodyTmpl() override
    {
        link_->bodyAlive_.store(false, std::memory_order_relaxed);
        if (link_->decrementReference())
            delete link_;
    }

    // The last release marks the link dead in the same locked step.
    bool decrementReference() override
    {
        MutexLocker locker(*this);
        const bool last = SmartBodyTmpl<MutexWrapper>::decrementReference();
        if (last)
            link_->bodyAlive_.store(false, std::memory_order_relaxed);
        return last;
    }

    WeakLink* getWeakLink() const { return link_; }

private:
    void createWeakLink()
    {
        link_ = new WeakLink;
        link_->incrementReference();
        link_->bodyAlive_.store(true, std::memory_order_relaxed);
        bodyMutex().set(&link_->getMutex());
    }

    WeakLink* link_ = nullptr;
};

using SmartWeakBody = SmartWeakBodyTmpl<Mutex>;

// Refers to a weak body without counting it; lock() gives a counted pointer while
// the body lives and an empty one once its last reference has gone.
template <class T>
class WeakPointer {
public:
    WeakPointer() = default;
    explicit WeakPointer(T* body) { assign(body); }
    explicit WeakPointer(const SmartPointer<T>& body) { assign(body.get()); }

    void assign(T* body)
    {
        if (!body) {
            reset();
            return;
        }
        link_.assign(body->getWeakLink());
        body_ = body;
    }
    WeakPointer& operator=(T* body)
    {
        assign(body);
        return *this;
    }
    WeakPointer& operator=(const SmartPointer<T>& body)
    {
        assign(body.get());
        return *this;
    }
    void reset()
    {
        link_.release();
        body_ = nullptr;
    }

    SmartPointer<T> lock() const
    {
        if (!link_)
            return {};
        MutexLocker locker(*link_);
        if (!link_->isAlive() || !body_)
            return {};
        return SmartPointer<T>::fromWeakBody(body_); // empty for a dying body
    }

    // The watched body, alive or not; only for identity comparisons.
    T* getRawBody() const { return body_; }

private:
    SmartPointer<WeakLink> link_;
    T* body_ = nullptr;
};

} // namespace kvr::base
