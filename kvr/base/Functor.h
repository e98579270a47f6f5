#pragma once
// Functors: one member function bound to one target object, to be compared, tested
// and called. Listener lists hold one-argument functors; threads run zero-argument
// ones wrapped in a runnable.

#include "kvr/base/WeakPurePointer.h"

namespace kvr::base {

namespace detail {
// The fatal "Callee not valid." of a functor without member function or target.
[[noreturn]] void throwCalleeNotValid(bool oneArgument);
} // namespace detail

template <class R>
class Functor0Base {
public:
    using result_type = R;

    virtual ~Functor0Base() = default;

    // Same target object (not null) and the same member function.
    virtual bool operator==(const Functor0Base& other) const
    {
        const void* object = getObject();
        return object != nullptr && object == other.getObject() && equalMembers(other);
    }
    virtual bool operator!=(const Functor0Base& other) const { return !(*this == other); }
    virtual bool isValid() const = 0;
    virtual R call() { return execute(); }
    virtual bool callIfValid() { return executeIfValid(); }
    virtual R callSafely() { return executeSafely(); }
    // Calls the member function; an invalid functor is a fatal error.
    virtual R execute() = 0;
    // True when valid and called; the member function's own result is dropped.
    virtual bool executeIfValid() = 0;
    // Calls when valid; answers R() in every case.
    virtual R executeSafely() = 0;
    virtual void* getObject() const = 0;
    virtual bool equalMembers(const Functor0Base& other) const = 0;
};

template <class R, class A>
class Functor1Base {
public:
    using result_type = R;
    using argument_type = A;

    virtual ~Functor1Base() = default;

    virtual bool operator==(const Functor1Base& other) const
    {
        const void* object = getObject();
        return object != nullptr && object == other.getObject() && equalMembers(other);
    }
    virtual bool operator!=(const Functor1Base& other) const { return !(*this == other); }
    virtual bool isValid() const = 0;
    virtual R call(A argument) { return execute(argument); }
    virtual bool callIfValid(A argument) { return executeIfValid(argument); }
    virtual R callSafely(A argument) { return executeSafely(argument); }
    virtual R execute(A argument) = 0;
    virtual bool executeIfValid(A argument) = 0;
    // The member function's result when valid; R() without calling when not.
    virtual R executeSafely(A argument) = 0;
    virtual void* getObject() const = 0;
    virtual bool equalMembers(const Functor1Base& other) const = 0;
};

template <class T, class R>
class Functor0TmplBase : public Functor0Base<R> {
public:
    using Member = R (T::*)();

    explicit Functor0TmplBase(Member member) : member_(member) {}

    bool isValid() const override { return member_ != nullptr && hasTarget(); }
    R execute() override
    {
        T* target = getTarget();
        if (!member_ || !target)
            detail::throwCalleeNotValid(false);
        return (target->*member_)();
    }
    bool executeIfValid() override
    {
        T* target = getTarget();
        if (!member_ || !target)
            return false;
        (target->*member_)();
        return true;
    }
    R executeSafely() override
    {
        (void)executeIfValid();
        return R();
    }
    void* getObject() const override { return getTarget(); }
    // Only the member functions count here; the targets are compared by operator==.
    bool equalMembers(const Functor0Base<R>& other) const override
    {
        const auto* same = dynamic_cast<const Functor0TmplBase*>(&other);
        return same != nullptr && same->member_ == member_;
    }

    virtual bool hasTarget() const { return getTarget() != nullptr; }
    virtual T* getTarget() const = 0;
    virtual void setTarget(T* target) = 0;

    Member getMember() const { return member_; }

private:
    Member member_;
};

template <class T, class R, class A>
class Functor1TmplBase : public Functor1Base<R, A> {
public:
    using Member = R (T::*)(A);

    explicit Functor1TmplBase(Member member) : member_(member) {}

    bool isValid() const override { return member_ != nullptr && hasTarget(); }
    R execute(A argument) override
    {
        T* target = getTarget();
        if (!member_ || !target)
            detail::throwCalleeNotValid(true);
        return (target->*member_)(argument);
    }
    bool executeIfValid(A argument) override
    {
        T* target = getTarget();
        if (!member_ || !target)
            return false;
        (target->*member_)(argument);
        return true;
    }
    R executeSafely(A argument) override
    {
        T* target = getTarget();
        if (!member_ || !target)
            return R();
        return (target->*member_)(argument);
    }
    void* getObject() const override { return getTarget(); }
    bool equalMembers(const Functor1Base<R, A>& other) const override
    {
        const auto* same = dynamic_cast<const Functor1TmplBase*>(&other);
        return same != nullptr && same->member_ == member_;
    }

    virtual bool hasTarget() const { return getTarget() != nullptr; }
    virtual T* getTarget() const = 0;
    virtual void setTarget(T* target) = 0;

    Member getMember() const { return member_; }

private:
    Member member_;
};

// The target is a plain pointer that the functor does not own; whoever sets it to
// null makes the functor invalid.
template <class T, class R = bool>
class Functor0 : public Functor0TmplBase<T, R> {
public:
    Functor0(T* target, typename Functor0TmplBase<T, R>::Member member)
        : Functor0TmplBase<T, R>(member), target_(target)
    {
    }

    T* getTarget() const override { return target_; }
    void setTarget(T* target) override { target_ = target; }

private:
    T* target_;
};

template <class T, class R, class A>
class Functor1 : public Functor1TmplBase<T, R, A> {
public:
    Functor1(T* target, typename Functor1TmplBase<T, R, A>::Member member)
        : Functor1TmplBase<T, R, A>(member), target_(target)
    {
    }

    T* getTarget() const override { return target_; }
    void setTarget(T* target) override { target_ = target; }

private:
    T* target_;
};

// The target is reached through its weak link: the functor turns invalid as soon as
// the target cuts its link, and every call runs under the link's access lock, so
// the target cannot be destroyed while it is being called.
template <class T, class R, class A>
class WeakPureFunctor1 : public Functor1TmplBase<T, R, A> {
public:
    WeakPureFunctor1(T* target, typename Functor1TmplBase<T, R, A>::Member member)
        : Functor1TmplBase<T, R, A>(member), target_(target)
    {
    }

    T* getTarget() const override
    {
        T* target = nullptr;
        target_.callIfAlive([&target](WeakPureBody& body) { target = static_cast<T*>(&body); });
        return target;
    }
    void setTarget(T* target) override { target_ = WeakPurePointer(target); }

    R execute(A argument) override
    {
        const auto member = this->getMember();
        if (!member)
            detail::throwCalleeNotValid(true);
        R result{};
        if (!target_.callIfAlive(
                [&](WeakPureBody& body) { result = (static_cast<T*>(&body)->*member)(argument); }))
            (void)target_.getValidBody(); // raises the weak pointer's own fatal error
        return result;
    }
    bool executeIfValid(A argument) override
    {
        const auto member = this->getMember();
        return member != nullptr &&
               target_.callIfAlive([&](WeakPureBody& body) { (void)(static_cast<T*>(&body)->*member)(argument); });
    }
    R executeSafely(A argument) override
    {
        const auto member = this->getMember();
        R result{};
        if (member)
            target_.callIfAlive([&](WeakPureBody& body) { result = (static_cast<T*>(&body)->*member)(argument); });
        return result;
    }

private:
    WeakPurePointer target_;
};

} // namespace kvr::base
