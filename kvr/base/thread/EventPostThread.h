#pragma once
// The process-wide event-posting thread "EventPost": it runs queued zero-argument
// functors one by one, and lives exactly as long as somebody (every listener
// support) holds a counted pointer to it.

#include "kvr/AutoPointer.h"
#include "kvr/Exception.h"
#include "kvr/base/thread/Functor.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/thread/Thread.h"
#include "kvr/base/thread/WaitableEvent.h"
#include "kvr/base/pointer/WeakPointer.h"

#include <deque>
#include <memory>

namespace kvr::base {

class EventPostThread : public SmartWeakBody, private NonCopyable {
public:
    using PostedFunctor = Functor0Base<bool>;

    class Queue : private NonCopyable {
    public:
        static constexpr std::int32_t maximumCount = 0x7FFFFFF;

        Queue() = default;

        // Waits for a queued functor or the stop request; null for the latter.
        std::unique_ptr<PostedFunctor> take();
        // A stop was requested and every functor queued before it has been taken.
        bool isStopped() const;
        void requestStop();
        // False, and nothing queued, when the queue is full.
        bool push(std::unique_ptr<PostedFunctor> functor);

    private:
        bool stopRequested_ = false;
        mutable Mutex mutex_;
        // One unit per queued functor, one for the stop request.
        CountingSemaphore semaphore_{0, maximumCount};
        std::deque<std::unique_ptr<PostedFunctor>> functors_;
    };

    // The running instance, made (and its thread started) when none exists.
    static SmartPointer<EventPostThread> instance();

    EventPostThread();
    // Runs every functor queued so far, then stops and joins the thread.
    ~EventPostThread() override;

    bool post(std::unique_ptr<PostedFunctor> functor) { return queue_->push(std::move(functor)); }
    // The last error a queued functor raised, as a copy; null when there was none.
    std::unique_ptr<Exception> getLastError() const;
    const Thread& getThread() const { return *thread_; }

private:
    // One pass of the thread: runs one queued functor; false once stopped.
    bool threadFunction();

    AutoPointer<Exception> lastError_;
    std::unique_ptr<Thread> thread_;
    std::unique_ptr<Queue> queue_;
};

} // namespace kvr::base
