#pragma once
// Counted runnables: what a framework thread calls in its loop.

#include "kvr/AutoPointer.h"
#include "kvr/base/thread/Functor.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"

namespace kvr::base {

class RunnableImp : public SmartBody, private NonCopyable {
public:
    // True when something valid was called.
    virtual bool runIfValid() = 0;
    // The callee's own answer; false when there is nothing valid to call.
    virtual bool run() = 0;

protected:
    // Serialises the runs of one runnable.
    Mutex& runLock() { return runLock_; }

private:
    Mutex runLock_;
};

// Runs one zero-argument member function of a target object.
class FunctorWrapper0 : public RunnableImp {
public:
    FunctorWrapper0() = default;
    template <class T>
    FunctorWrapper0(T* target, bool (T::*member)())
    {
        setFunctor(target, member);
    }

    template <class T>
    void setFunctor(T* target, bool (T::*member)())
    {
        MutexLocker locker(runLock());
        functor_.reset(new Functor0<T, bool>(target, member));
    }

    bool runIfValid() override
    {
        MutexLocker locker(runLock());
        return functor_ && functor_->callIfValid();
    }
    bool run() override
    {
        MutexLocker locker(runLock());
        if (!functor_ || !functor_->isValid())
            return false;
        return functor_->call();
    }

private:
    AutoPointer<Functor0Base<bool>> functor_;
};

} // namespace kvr::base
