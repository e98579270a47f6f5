/*
 * Runs posted functors one at a time on one shared thread. post() queues a functor, and a pass of
 * threadFunction() takes one, executes it and keeps its error for getLastError(). The queue's
 * semaphore puts the thread to sleep while nothing is queued. Destruction requests a stop, and the
 * loop ends once the queue has drained.
 */
#include "kvr/base/thread/EventPostThread.h"

#include "kvr/base/Messages.h"

#include <exception>
#include <mutex>

namespace kvr::base {

namespace {

struct EventPostState {
    std::mutex lock;
    WeakPointer<EventPostThread> current;
};

// Never destroyed: senders that live in statics may still ask for the instance, or
// release theirs, while the process exits.
EventPostState& eventPostState()
{
    static auto* state = new EventPostState;
    return *state;
}

} // namespace

std::unique_ptr<EventPostThread::PostedFunctor> EventPostThread::Queue::take()
{
    semaphore_.acquire();
    MutexLocker locker(mutex_);
    // Two functors followed by a stop request give three units: two calls return functors, and the
    // third finds the deque empty and returns null.
    if (functors_.empty())
        return nullptr;
    auto functor = std::move(functors_.front());
    functors_.pop_front();
    return functor;
}

bool EventPostThread::Queue::isStopped() const
{
    MutexLocker locker(mutex_);
    return stopRequested_ && functors_.empty();
}

void EventPostThread::Queue::requestStop()
{
    MutexLocker locker(mutex_);
    stopRequested_ = true;
    semaphore_.release();
}

bool EventPostThread::Queue::push(std::unique_ptr<PostedFunctor> functor)
{
    MutexLocker locker(mutex_);
    // The unit can be released before push_back because take() needs the same mutex and so waits
    // until the functor is in.
    if (!functor || !semaphore_.release())
        return false;
    functors_.push_back(std::move(functor));
    return true;
}

SmartPointer<EventPostThread> EventPostThread::instance()
{
    EventPostState& state = eventPostState();
    // Held from lookup to assignment, so two first callers cannot each start a thread.
    std::lock_guard lock(state.lock);
    SmartPointer<EventPostThread> current = state.current.lock();
    if (!current) {
        current = SmartPointer<EventPostThread>(new EventPostThread);
        state.current.assign(current.get());
    }
    return current;
}

EventPostThread::EventPostThread()
    : thread_(std::make_unique<Thread>(this, &EventPostThread::threadFunction, u"EventPost")),
      queue_(std::make_unique<Queue>())
{
    // Started in the body because the first pass already uses queue_, which is initialised after
    // thread_.
    thread_->getValidBody()->start(false);
}

EventPostThread::~EventPostThread()
{
    queue_->requestStop();
    // Joined before queue_ is freed, since the thread reads it until its final isStopped() check.
    thread_->getValidBody()->join();
    queue_.reset();
    thread_.reset();
    lastError_.reset();
}

std::unique_ptr<Exception> EventPostThread::getLastError() const
{
    MutexLocker locker(*this);
    return lastError_ ? cloneAs(*lastError_) : nullptr;
}

bool EventPostThread::threadFunction()
{
    std::unique_ptr<PostedFunctor> functor = queue_->take();
    if (!functor)
        return !queue_->isStopped();
    try {
        functor->execute();
    } catch (const Exception& error) {
        std::unique_ptr<Exception> copy = cloneAs(error);
        MutexLocker locker(*this);
        lastError_.reset(copy.release());
    } catch (const std::exception&) {
        Exception unknown(LogTextBase(&cat::MSG_Unknown), KVR_SITE(cat::FNC_threadFunction, cat::CLS_EventPostThread),
                          LogTypeError, nullptr, LogImportanceNormal);
        MutexLocker locker(*this);
        lastError_.reset(new Exception(unknown));
    }
    return true;
}

} // namespace kvr::base
