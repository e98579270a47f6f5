#pragma once
// Framework threads: a counted ThreadImp owns one OS thread that calls a runnable in
// a loop until it answers false, with cancellation, a restartable mode and a fixed
// way of reporting what the runnable throws.

#include "kvr/Exception.h"
#include "kvr/base/thread/Runnable.h"
#include "kvr/base/pointer/SmartHandle.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/thread/WaitableEvent.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace kvr::base {

// The crash handler of framework threads. `install` runs first on every framework
// thread and `remove` when its body returns; both stay unset until the crash-report
// code sets them. Either may be null.
struct ThreadCrashHandlerHooks {
    void (*install)() = nullptr;
    void (*remove)() = nullptr;
};
void setThreadCrashHandlerHooks(const ThreadCrashHandlerHooks& hooks);
ThreadCrashHandlerHooks getThreadCrashHandlerHooks();

// Called on the thread when a fatal error ends a framework thread, with the thread's name.
using ThreadFatalErrorHook = void (*)(const FatalException& error, const std::u16string& threadName);
void setThreadFatalErrorHook(ThreadFatalErrorHook hook);

class ThreadImp : public SmartBody, private NonCopyable {
public:
    template <class T>
    ThreadImp(T* target, bool (T::*member)(), std::u16string name)
        : ThreadImp(SmartPointer<RunnableImp>(new FunctorWrapper0(target, member)), std::move(name))
    {
    }
    ThreadImp(SmartPointer<RunnableImp> callback, std::u16string name);
    // Cancels a running loop, lets a waiting restartable thread go, and waits for the
    // OS thread to end before anything is freed.
    ~ThreadImp() override;

    // Runs the loop (again). With keepAlive the OS thread waits for the next start
    // when the loop ends; without it, it ends with the loop.
    void start(bool keepAlive = false);
    // Makes the loop stop before its next call of the runnable.
    void requestCancellation();
    // Raises "Thread Cancellation." when a cancellation was requested; else false.
    bool serviceCancellation();
    // Waits for the loop to end (restartable) or for the OS thread to end.
    void join();
    // The same wait with a time limit: false when the time ran out.
    bool waitFor(std::uint32_t milliseconds);
    bool isRunning() const { return running_.load(); }
    // Whether the loop is between passes (or has not started).
    bool isIdle() const { return idleEvent_.isSet(); }

    const std::u16string& getName() const { return name_; }
    // The last kvr::Exception the runnable threw ("No exception." before any).
    Exception getLastException() const;

private:
    void run();
    void runLoopPass();

    Exception lastException_;
    SmartPointer<RunnableImp> callback_;
    ManualResetEvent idleEvent_;
    std::atomic<bool> cancelRequested_ = false;
    std::atomic<bool> keepAlive_ = false;
    std::atomic<bool> running_ = false;
    // A start not yet taken up by the loop.
    std::atomic<bool> startPending_ = false;
    ManualResetEvent startEvent_;
    ManualResetEvent finishedEvent_;
    const std::u16string name_;
    Mutex startLock_;
    std::thread thread_;
};

// A handle holding one counted ThreadImp.
class Thread : public SmartHandle<ThreadImp> {
public:
    template <class T>
    Thread(T* target, bool (T::*member)(), std::u16string name)
        : SmartHandle<ThreadImp>(new ThreadImp(target, member, std::move(name)))
    {
    }
    virtual ~Thread() = default;

    // Whether the caller runs on the thread that initialised the program.
    static bool isMainThread();
};

} // namespace kvr::base
