#pragma once
// Weak references to objects that are not counted (GUI-side receivers): calls
// through the link run under its access lock, so the object cannot be destroyed in
// the middle of a call, and no call reaches it once its link has been cut.

#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <concepts>
#include <utility>

namespace kvr::base {

class WeakPureBody;

class WeakPureLink : public SmartBody, private NonCopyable {
public:
    explicit WeakPureLink(WeakPureBody* body) : pureBody_(body) {}

    // Runs call(body) under the access lock while the body exists; false when it is gone.
    template <class F>
    bool callIfAlive(F&& call)
    {
        MutexLocker locker(accessMutex_);
        if (!pureBody_)
            return false;
        std::forward<F>(call)(*pureBody_);
        return true;
    }
    bool isAlive()
    {
        MutexLocker locker(accessMutex_);
        return pureBody_ != nullptr;
    }
    WeakPureBody* getPureBody()
    {
        MutexLocker locker(accessMutex_);
        return pureBody_;
    }
    Mutex& getAccessMutex() { return accessMutex_; }

private:
    friend class WeakPureBody;

    Mutex accessMutex_;
    WeakPureBody* pureBody_;
};

// The owning class calls cutLink first thing in its destructor, before any of its
// own state goes; the destructor here cuts the link too, as a last resort, so that
// no pointer is left aiming at a destroyed object.
class WeakPureBody {
public:
    WeakPureBody();
    WeakPureBody(const WeakPureBody&) = delete;
    WeakPureBody& operator=(const WeakPureBody&) = delete;
    virtual ~WeakPureBody();

    // Waits for a call that is running through the link; no later call gets through.
    void cutLink();
    WeakPureLink* getWeakPureLink() const { return link_; }

private:
    WeakPureLink* link_ = nullptr;
};

class WeakPurePointer {
public:
    WeakPurePointer() = default;
    explicit WeakPurePointer(WeakPureBody* body);

    // The object while the link exists and points at it; otherwise the fatal error.
    WeakPureBody* getValidBody() const;
    bool isValid() const { return link_ && link_->isAlive(); }

    // Runs call(body) under the link's access lock; false when there is no object.
    template <class F>
    bool callIfAlive(F&& call) const
    {
        return link_ && link_->callIfAlive(std::forward<F>(call));
    }

    bool operator==(const WeakPurePointer& other) const { return link_ == other.link_; }

private:
    SmartPointer<WeakPureLink> link_;
};

} // namespace kvr::base
