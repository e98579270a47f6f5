#pragma once
// The counted pointer through which every owner of a shared body holds it.

#include "kvr/Identifiable.h"

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kvr::base {

namespace detail {
[[noreturn]] void throwInvalidSmartPointerBody();
} // namespace detail

// T is a body type (derived from SmartBodyTmpl), possibly const. Taking a body
// counts it up, unless it is dying: then the pointer stays empty, so code that runs
// while a body is destroyed can never revive it. The pointer that releases the last
// reference deletes the body. One pointer object must not be changed by one thread
// while another uses it; different pointers to one body may be used freely.
template <class T>
class SmartPointer {
public:
    using element_type = T;

    SmartPointer() noexcept = default;
    SmartPointer(std::nullptr_t) noexcept {}
    explicit SmartPointer(T* body) : body_(acquire(body)) {}
    SmartPointer(const SmartPointer& other) : body_(acquire(other.body_)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    SmartPointer(const SmartPointer<U>& other) : body_(acquire(other.get()))
    {
    }
    SmartPointer(SmartPointer&& other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    SmartPointer(SmartPointer<U>&& other) noexcept : body_(other.detach())
    {
    }
    ~SmartPointer() { release(); }

    // The constructor's rule, for weak bodies whose counter sits behind a borrowed lock.
    static SmartPointer fromWeakBody(T* body) { return SmartPointer(body); }

    SmartPointer& operator=(const SmartPointer& other)
    {
        assign(other.body_);
        return *this;
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    SmartPointer& operator=(const SmartPointer<U>& other)
    {
        assign(other.get());
        return *this;
    }
    SmartPointer& operator=(SmartPointer&& other) noexcept
    {
        take(other);
        return *this;
    }
    SmartPointer& operator=(std::nullptr_t)
    {
        release();
        return *this;
    }

    // Holds `body` instead (empty for null or a dying body); the same body changes nothing.
    void assign(T* body)
    {
        if (body == body_)
            return;
        // The new body is counted before the old one goes: the old body may be the
        // only owner of the new one.
        T* taken = acquire(body);
        release();
        body_ = taken;
    }
    void assign(const SmartPointer& other) { assign(other.body_); }

    // Moves the other pointer's body over without counting; the other becomes empty.
    void take(SmartPointer& other) noexcept
    {
        if (&other == this)
            return;
        T* taken = std::exchange(other.body_, nullptr);
        release();
        body_ = taken;
    }

    void release()
    {
        T* body = std::exchange(body_, nullptr);
        if (body && mutableBody(body)->decrementReference())
            delete body;
    }

    // The body without changing its counter; an empty pointer is a fatal error.
    T* getValidBody() const
    {
        if (!body_)
            detail::throwInvalidSmartPointerBody();
        return body_;
    }
    T* get() const noexcept { return body_; }
    bool isValid() const noexcept { return body_ != nullptr; }
    explicit operator bool() const noexcept { return isValid(); }
    T* operator->() const { return getValidBody(); }
    T& operator*() const { return *getValidBody(); }

    // Gives up the reference without releasing it (for converting moves).
    [[nodiscard]] T* detach() noexcept { return std::exchange(body_, nullptr); }

private:
    static auto* mutableBody(T* body) { return const_cast<std::remove_const_t<T>*>(body); }

    static T* acquire(T* body)
    {
        if (!body || body->isDying())
            return nullptr;
        mutableBody(body)->incrementReference();
        return body;
    }

    T* body_ = nullptr;
};

template <class T, class U>
bool operator==(const SmartPointer<T>& a, const SmartPointer<U>& b) noexcept
{
    return a.get() == b.get();
}
template <class T>
bool operator==(const SmartPointer<T>& a, std::nullptr_t) noexcept
{
    return !a.isValid();
}

template <class T, class... Args>
SmartPointer<T> makeSmartPointer(Args&&... args)
{
    return SmartPointer<T>(new T(std::forward<Args>(args)...));
}

// Verified downcast of a counted pointer: empty stays empty, a body of another
// class is the fatal downcast error.
template <class Target, class Source>
SmartPointer<Target> smartDowncast(const SmartPointer<Source>& pointer)
{
    return SmartPointer<Target>(kvr::downcast<Target>(pointer.get()));
}

// The same, reported as the failed downcast of a counted pointer ("SmartPointer
// downcast fails."), where a caller's contract names that reason.
template <class Target, class Source>
SmartPointer<Target> smartPointerDowncast(const SmartPointer<Source>& pointer)
{
    Source* body = pointer.get();
    if (!body)
        return {};
    if (auto* target = dynamic_cast<Target*>(body))
        return SmartPointer<Target>(target);
    throwFatalExecptionForInvalidDowncast(body, typeid(*body), typeid(Target*), "SmartPointer downcast fails.");
}

} // namespace kvr::base
