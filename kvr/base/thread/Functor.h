#pragma once
// Functors: one member function bound to one target object, to be compared, tested
// and called. Listener lists hold one-argument functors; threads run zero-argument
// ones wrapped in a runnable.

#include "kvr/base/pointer/WeakPurePointer.h"

#include <tuple>
#include <utility>

namespace kvr::base {

namespace detail {
// The fatal "Callee not valid." of a functor without member function or target.
[[noreturn]] void throwCalleeNotValid(bool oneArgument);
} // namespace detail

// The functor interface over the result type and the arguments (none or one in
// this framework).
template <class R, class... Args>
class FunctorBase {
public:
    using result_type = R;
    // The one argument's type; void for the zero-argument family.
    using argument_type = std::tuple_element_t<0, std::tuple<Args..., void>>;

    virtual ~FunctorBase() = default;

    // Same target object (not null) and the same member function.
    virtual bool operator==(const FunctorBase& other) const
    {
        const void* object = getObject();
        return object != nullptr && object == other.getObject() && equalMembers(other);
    }
    virtual bool operator!=(const FunctorBase& other) const { return !(*this == other); }
    virtual bool isValid() const = 0;
    virtual R call(Args... args) { return execute(std::forward<Args>(args)...); }
    virtual bool callIfValid(Args... args) { return executeIfValid(std::forward<Args>(args)...); }
    virtual R callSafely(Args... args) { return executeSafely(std::forward<Args>(args)...); }
    // Calls the member function; an invalid functor is a fatal error.
    virtual R execute(Args... args) = 0;
    // True when valid and called; the member function's own result is dropped.
    virtual bool executeIfValid(Args... args) = 0;
    // Calls when valid. The one-argument family answers the member function's result
    // (R() without calling when invalid); the zero-argument family answers R() always.
    virtual R executeSafely(Args... args) = 0;
    virtual void* getObject() const = 0;
    virtual bool equalMembers(const FunctorBase& other) const = 0;
};

template <class R>
using Functor0Base = FunctorBase<R>;
template <class R, class A>
using Functor1Base = FunctorBase<R, A>;

// Binds one member function of the target class; the derived classes hold the target.
template <class T, class R, class... Args>
class FunctorTmplBase : public FunctorBase<R, Args...> {
public:
    using Member = R (T::*)(Args...);

    explicit FunctorTmplBase(Member member) : member_(member) {}

    bool isValid() const override { return member_ != nullptr && hasTarget(); }
    R execute(Args... args) override
    {
        T* target = getTarget();
        if (!member_ || !target)
            detail::throwCalleeNotValid(sizeof...(Args) > 0);
        return (target->*member_)(std::forward<Args>(args)...);
    }
    bool executeIfValid(Args... args) override
    {
        T* target = getTarget();
        if (!member_ || !target)
            return false;
        (target->*member_)(std::forward<Args>(args)...);
        return true;
    }
    R executeSafely(Args... args) override
    {
        if constexpr (sizeof...(Args) == 0) {
            (void)executeIfValid();
            return R();
        } else {
            T* target = getTarget();
            if (!member_ || !target)
                return R();
            return (target->*member_)(std::forward<Args>(args)...);
        }
    }
    void* getObject() const override { return getTarget(); }
    // Only the member functions count here; the targets are compared by operator==.
    bool equalMembers(const FunctorBase<R, Args...>& other) const override
    {
        const auto* same = dynamic_cast<const FunctorTmplBase*>(&other);
        return same != nullptr && same->member_ == member_;
    }

    virtual bool hasTarget() const { return getTarget() != nullptr; }
    virtual T* getTarget() const = 0;
    virtual void setTarget(T* target) = 0;

    Member getMember() const { return member_; }

private:
    Member member_;
};

template <class T, class R>
using Functor0TmplBase = FunctorTmplBase<T, R>;
template <class T, class R, class A>
using Functor1TmplBase = FunctorTmplBase<T, R, A>;

// The target is a plain pointer that the functor does not own; whoever sets it to
// null makes the functor invalid.
template <class T, class R, class... Args>
class MemberFunctor : public FunctorTmplBase<T, R, Args...> {
public:
    MemberFunctor(T* target, typename FunctorTmplBase<T, R, Args...>::Member member)
        : FunctorTmplBase<T, R, Args...>(member), target_(target)
    {
    }

    T* getTarget() const override { return target_; }
    void setTarget(T* target) override { target_ = target; }

private:
    T* target_;
};

template <class T, class R = bool>
using Functor0 = MemberFunctor<T, R>;
template <class T, class R, class A>
using Functor1 = MemberFunctor<T, R, A>;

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
