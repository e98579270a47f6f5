#pragma once
// Counted bodies around values that are not bodies themselves.

#include "kvr/AutoPointer.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

namespace kvr::base {

// Owns one T, deleted with the wrapper.
template <class T>
class Wrapper {
public:
    explicit Wrapper(T* value = nullptr) : value_(value) {}
    Wrapper(const Wrapper&) = delete;
    Wrapper& operator=(const Wrapper&) = delete;
    virtual ~Wrapper() = default;

    T* get() const { return value_.get(); }
    // The value; an empty wrapper is the fatal invalid-auto-pointer error.
    T& getValue() const { return *value_.getValidBody(); }

private:
    AutoPointer<T> value_;
};

template <class T, class LockType>
class SmartBodyTmplWrapper : public SmartBodyTmpl<LockType>, public Wrapper<T> {
public:
    explicit SmartBodyTmplWrapper(T* value = nullptr) : Wrapper<T>(value) {}
};

template <class T>
class SmartBodyWrapper : public SmartBodyTmplWrapper<T, Mutex> {
public:
    using SmartBodyTmplWrapper<T, Mutex>::SmartBodyTmplWrapper;
};

// Copy-on-write holders: clone gives a new body around a copy of the value.
template <class T>
class SmartBodyWrapperAdvanced : public SmartBodyWrapper<T> {
public:
    using SmartBodyWrapper<T>::SmartBodyWrapper;

    SmartBodyWrapperAdvanced* clone() const override
    {
        AutoPointer<T> copy(new T(this->getValue()));
        auto* body = new SmartBodyWrapperAdvanced(copy.get());
        (void)copy.release();
        return body;
    }
};

// Copy on write: gives `body` a copy of its own when other pointers share it. The
// shared body stays locked while it is copied, so that no other owner changes it
// meanwhile; it is held until the lock is gone, since the others may let go of it.
template <class Body>
void detachShared(SmartPointer<Body>& body)
{
    if (body.getValidBody()->isSingleReferenced())
        return;
    const SmartPointer<Body> shared = body;
    MutexLocker locker(*shared);
    body.assign(shared->clone());
}

} // namespace kvr::base
