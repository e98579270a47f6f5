/*
 * Drives one OS thread that calls a runnable until it answers false, is cancelled or throws.
 * start() sets the flags and then startEvent_; run() waits for that event, makes a pass through
 * runLoopPass() and sets idleEvent_. A thread kept alive then sleeps until the next start, while
 * another leaves its body and sets finishedEvent_, so join() and waitFor() pick their event by
 * keepAlive_. The crash and fatal-error hooks are shared by the whole process.
 */
#include "kvr/base/thread/Thread.h"

#include "kvr/Log.h"
#include "kvr/base/Messages.h"

#include <chrono>

namespace kvr::base {

namespace {

std::atomic<void (*)()> crashHandlerInstall = nullptr;
std::atomic<void (*)()> crashHandlerRemove = nullptr;
std::atomic<ThreadFatalErrorHook> fatalErrorHook = nullptr;

// Recorded before main, on the main thread, by a start-up function rather than a global
// object: nothing else depends on its order.
std::atomic<bool> mainThreadRecorded = false;

// A function-local static is built on first use, so the start-up function below can write it
// whatever the order of global constructors.
std::thread::id& mainThreadId()
{
    static std::thread::id id;
    return id;
}

__attribute__((constructor)) void recordMainThread()
{
    mainThreadId() = std::this_thread::get_id();
    mainThreadRecorded.store(true, std::memory_order_release);
}

// The thread's crash handler, from the first statement of its body to every return.
class CrashHandlerScope {
public:
    // The remove hook is read here, so replacing the hooks while the thread runs does not change
    // what it calls at its end.
    CrashHandlerScope() : remove_(crashHandlerRemove.load())
    {
        if (auto install = crashHandlerInstall.load())
            install();
    }
    ~CrashHandlerScope()
    {
        if (remove_)
            remove_();
    }
    CrashHandlerScope(const CrashHandlerScope&) = delete;
    CrashHandlerScope& operator=(const CrashHandlerScope&) = delete;

private:
    void (*remove_)();
};

class SetOnExit {
public:
    explicit SetOnExit(ManualResetEvent& event) : event_(event) {}
    ~SetOnExit() { event_.set(); }
    SetOnExit(const SetOnExit&) = delete;
    SetOnExit& operator=(const SetOnExit&) = delete;

private:
    ManualResetEvent& event_;
};

void reportThreadException(const LogItemBase* cause)
{
    if (cause)
        Log::write(LogItem(*cause, LogTextBase(&cat::MSG_ExceptionInThread), KVR_SITE(cat::FNC_run, cat::CLS_ThreadImp),
                           LogTypeDevelopment));
    else
        Log::write(
            LogItem(LogTextBase(&cat::MSG_ExceptionInThread), KVR_SITE(cat::FNC_run, cat::CLS_ThreadImp), LogTypeDevelopment));
}

} // namespace

void setThreadCrashHandlerHooks(const ThreadCrashHandlerHooks& hooks)
{
    crashHandlerInstall.store(hooks.install);
    crashHandlerRemove.store(hooks.remove);
}

ThreadCrashHandlerHooks getThreadCrashHandlerHooks()
{
    return {crashHandlerInstall.load(), crashHandlerRemove.load()};
}

void setThreadFatalErrorHook(ThreadFatalErrorHook hook)
{
    fatalErrorHook.store(hook);
}

ThreadImp::ThreadImp(SmartPointer<RunnableImp> callback, std::u16string name)
    : lastException_(LogTextBase(&cat::MSG_NoException), KVR_SITE(cat::FNC_ThreadImp, cat::CLS_ThreadImp), LogTypeJump,
                     nullptr, LogImportanceNormal),
      callback_(std::move(callback)), name_(std::move(name))
{
    idleEvent_.set();
}

ThreadImp::~ThreadImp()
{
    if (!thread_.joinable())
        return;
    if (!idleEvent_.isSet()) {
        cancelRequested_ = true;
        keepAlive_ = false;
        startPending_ = false;
        startEvent_.set();
    } else if (keepAlive_) {
        // Both flags are cleared before startEvent_ is set, because run() tests them on waking and
        // ends only when neither holds.
        keepAlive_ = false;
        startPending_ = false;
        startEvent_.set();
    }
    // A thread that is not looping has ended or is ending; joining it is brief.
    thread_.join();
}

void ThreadImp::start(bool keepAlive)
{
    MutexLocker locker(startLock_);
    if (thread_.joinable() && finishedEvent_.isSet()) {
        // The previous OS thread has left its body: a new start needs a new one.
        thread_.join();
        // Reset after the join, since the old thread sets finishedEvent_ on its way out.
        // startEvent_ may still be set from the last run and would let the new thread read the
        // flags too early.
        finishedEvent_.reset();
        startEvent_.reset();
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    // Cleared here as well as in run(), so a join() straight after start() does not return on the
    // old idle state.
    idleEvent_.reset();
    keepAlive_ = keepAlive;
    cancelRequested_ = false;
    running_ = true;
    startPending_ = true;
    startEvent_.set();
}

void ThreadImp::requestCancellation()
{
    cancelRequested_ = true;
}

bool ThreadImp::serviceCancellation()
{
    // Thrown as an Exception, so runLoopPass() catches it, ends the pass and records it as the
    // last exception.
    if (cancelRequested_)
        throw Exception(LogTextBase(&cat::MSG_ThreadCancellation),
                        KVR_SITE(cat::FNC_serviceCancellation, cat::CLS_TreadFunctor), LogTypeJump, nullptr,
                        LogImportanceNormal);
    return false;
}

void ThreadImp::join()
{
    if (!thread_.joinable())
        return;
    if (keepAlive_)
        idleEvent_.wait();
    else
        finishedEvent_.wait();
}

bool ThreadImp::waitFor(std::uint32_t milliseconds)
{
    if (!thread_.joinable())
        return true;
    const std::chrono::milliseconds timeout(milliseconds);
    return keepAlive_ ? idleEvent_.waitFor(timeout) : finishedEvent_.waitFor(timeout);
}

Exception ThreadImp::getLastException() const
{
    MutexLocker locker(*this);
    return lastException_;
}

// A runnable answering true, true, false is called three times. A cancellation already requested
// when the pass begins ends it without a call.
void ThreadImp::runLoopPass()
{
    try {
        do {
            serviceCancellation();
        } while (callback_->run());
    } catch (const Exception& exception) {
        reportThreadException(&exception);
        MutexLocker locker(*this);
        lastException_ = exception;
    }
}

void ThreadImp::run()
{
    CrashHandlerScope crashHandler;
    SetOnExit finished(finishedEvent_);
    startEvent_.wait();
    for (;;) {
        // With keepAlive_, a start() during the pass sets the event again and leads to another
        // pass. Without it the event stays set, so the wait below returns at once and the thread
        // ends unless a new start is pending.
        if (keepAlive_)
            startEvent_.reset();
        startPending_ = false;
        idleEvent_.reset();
        try {
            runLoopPass();
        } catch (const FatalException& error) {
            reportThreadException(&error);
            // Needed on this way out too, since join() on a kept-alive thread waits for
            // idleEvent_.
            idleEvent_.set();
            running_ = false;
            if (auto hook = fatalErrorHook.load())
                hook(error, name_);
            return;
        } catch (...) {
            reportThreadException(nullptr);
            throw; // to the crash handler
        }
        idleEvent_.set();
        startEvent_.wait();
        if (!keepAlive_ && !startPending_) {
            running_ = false;
            return;
        }
    }
}

bool Thread::isMainThread()
{
    // The acquire load pairs with the release store in recordMainThread(), so a true flag means
    // the id is fully written.
    if (!mainThreadRecorded.load(std::memory_order_acquire))
        throw Exception(LogTextBase(&cat::MSG_InternalErrorMainThread), KVR_SITE(cat::FNC_isMainThread, cat::CLS_Thread));
    return std::this_thread::get_id() == mainThreadId();
}

} // namespace kvr::base
