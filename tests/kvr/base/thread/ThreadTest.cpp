/*
 * Drives a ThreadImp through starting, joining, cancelling and failing, and then the shared
 * event-posting thread with queued work. The thread calls Worker::step() repeatedly until it
 * answers false, throws or is cancelled. join() returns at the end of such a pass; the OS thread
 * then waits for another start after start(true) and ends after start(false). ThreadTest puts a
 * RecordingHandler into the global log for each test, so that the items logged by a failing pass
 * can be taken out and checked.
 */
#include "kvr/base/thread/EventPostThread.h"
#include "kvr/base/thread/Thread.h"

#include "kvr/Log.h"
#include "kvr/base/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace kvr::base;

// Items arrive on the threads under test while the test thread takes them out, so the mutex guards
// both ways.
class RecordingHandler : public kvr::LogHandler {
public:
    void handle(const kvr::LogItemBase& item) override
    {
        std::lock_guard lock(mutex_);
        // The item comes as a reference, so a copy is stored to be read after the call.
        items_.push_back(kvr::cloneAs(item));
    }
    std::vector<std::unique_ptr<kvr::LogItemBase>> take()
    {
        std::lock_guard lock(mutex_);
        return std::move(items_);
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<kvr::LogItemBase>> items_;
};

class ThreadTest : public testing::Test {
protected:
    // The log takes over the handler, and the plain pointer is only for reading it. It must not be
    // used after TearDown has replaced the handler.
    void SetUp() override
    {
        auto handler = std::make_unique<RecordingHandler>();
        log = handler.get();
        kvr::Log::setHandler(std::move(handler));
    }
    void TearDown() override { kvr::Log::setHandler(nullptr); }

    RecordingHandler* log = nullptr;
};

// The thread body's callback: answers true for `passes` calls, then false, or throws.
class Worker {
public:
    enum class Ending { Return, Framework, Fatal, Forever };

    explicit Worker(int passes = 0, Ending ending = Ending::Return) : passes_(passes), ending_(ending) {}

    // Runs passes_ calls that answer true and then one that ends the pass. The counter goes back
    // to 0 before the ending, so each new start repeats the pattern: with passes_ = 1, two starts
    // make 4 calls.
    bool step()
    {
        {
            // Held only for the records that the test thread reads. callsBeforeEnd is used by
            // step() alone and stays outside.
            std::lock_guard lock(mutex_);
            threadIds.insert(std::this_thread::get_id());
            ++calls;
        }
        // With passes_ = 3 the counter is 0, 1 and 2 for the calls that answer true. At 3 the
        // fourth call ends the pass.
        if (callsBeforeEnd++ < passes_)
            return true;
        callsBeforeEnd = 0;
        switch (ending_) {
        case Ending::Framework:
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_Unknown), KVR_SITE(cat::FNC_run, cat::CLS_ThreadImp));
        case Ending::Fatal:
            throw kvr::FatalException(kvr::LogTextBase(&cat::MSG_CalleeNotValid), KVR_SITE(cat::FNC_run, cat::CLS_ThreadImp));
        case Ending::Forever:
            // The tests use this ending with passes_ = 0. No counter value is below that, so every
            // call comes back here and answers true until the thread is cancelled.
            callsBeforeEnd = 1;
            std::this_thread::yield();
            return true;
        case Ending::Return:
            break;
        }
        return false;
    }

    int callCount()
    {
        std::lock_guard lock(mutex_);
        return calls;
    }
    std::set<std::thread::id> ids()
    {
        std::lock_guard lock(mutex_);
        return threadIds;
    }

private:
    std::mutex mutex_;
    std::set<std::thread::id> threadIds;
    int calls = 0;
    int callsBeforeEnd = 0;
    const int passes_;
    const Ending ending_;
};

TEST_F(ThreadTest, ALoopEndsWhenTheCallbackAnswersFalse)
{
    struct Case {
        int passes;
        int expectedCalls;
    };
    for (const Case c : {Case{0, 1}, Case{3, 4}}) {
        Worker worker(c.passes);
        Thread thread(&worker, &Worker::step, u"worker");
        // The Thread owns the body; this pointer is good only while the Thread lives.
        ThreadImp* imp = thread.getValidBody();
        EXPECT_TRUE(imp->isIdle());
        EXPECT_TRUE(imp->waitFor(0)); // no OS thread yet
        imp->start(false);
        imp->join();
        EXPECT_EQ(worker.callCount(), c.expectedCalls);
        EXPECT_TRUE(imp->isIdle());
        EXPECT_FALSE(imp->isRunning());
        // After a normal end there is still an exception object to read, marked by
        // MSG_NoException.
        EXPECT_EQ(imp->getLastException().getMessageEntry(), &cat::MSG_NoException);
        EXPECT_EQ(imp->getLastException().getType(), kvr::LogTypeJump);
        EXPECT_FALSE(worker.ids().contains(std::this_thread::get_id()));
    }
    // A pass that ends normally leaves nothing in the log.
    EXPECT_TRUE(log->take().empty());
}

TEST_F(ThreadTest, AKeptAliveThreadRunsEachStartOnTheSameOsThread)
{
    Worker worker(1);
    Thread thread(&worker, &Worker::step, u"worker");
    ThreadImp* imp = thread.getValidBody();
    imp->start(true);
    imp->join();
    EXPECT_EQ(worker.callCount(), 2);
    EXPECT_TRUE(imp->isRunning()); // waiting for the next start
    imp->start(true);
    imp->join();
    EXPECT_EQ(worker.callCount(), 4);
    imp->start(false); // one last pass, then the OS thread ends
    // join() would return with the pass. waitFor() waits for the OS thread itself, with a limit,
    // so isRunning() is settled afterwards.
    EXPECT_TRUE(imp->waitFor(10000));
    EXPECT_EQ(worker.callCount(), 6);
    EXPECT_FALSE(imp->isRunning());
    // Three starts made 2 calls each, and a single thread id shows that no new OS thread was
    // created for them.
    EXPECT_EQ(worker.ids().size(), 1u);
}

TEST_F(ThreadTest, AFrameworkExceptionEndsThePassIsLoggedAndKept)
{
    // Two calls answer true and the third throws, so two starts make 6 calls.
    Worker worker(2, Worker::Ending::Framework);
    Thread thread(&worker, &Worker::step, u"worker");
    ThreadImp* imp = thread.getValidBody();
    imp->start(true);
    imp->join();
    imp->start(true); // the restartable thread survives the exception
    imp->join();
    EXPECT_EQ(worker.callCount(), 6);
    EXPECT_EQ(imp->getLastException().getMessageEntry(), &cat::MSG_Unknown);

    auto items = log->take();
    // One item for each failed pass. The item has its own message and carries the thrown exception
    // as its cause.
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
        EXPECT_EQ(item->getMessageEntry(), &cat::MSG_ExceptionInThread);
        EXPECT_EQ(item->getType(), kvr::LogTypeDevelopment);
        EXPECT_EQ(item->getImportance(), kvr::LogImportanceNormal);
        ASSERT_NE(item->getCause(), nullptr);
        EXPECT_EQ(item->getCause()->getMessageEntry(), &cat::MSG_Unknown);
    }
}

TEST_F(ThreadTest, AFatalErrorEndsTheThreadAndReachesTheHook)
{
    static std::atomic<int> hookCalls;
    static std::u16string hookedName;
    // The lambda captures nothing and so reports through statics. They survive a repeated run of
    // the test, hence the reset.
    hookCalls = 0;
    setThreadFatalErrorHook([](const kvr::FatalException& error, const std::u16string& name) {
        EXPECT_EQ(error.getMessageEntry(), &cat::MSG_CalleeNotValid);
        hookedName = name;
        ++hookCalls;
    });
    Worker worker(0, Worker::Ending::Fatal);
    {
        Thread thread(&worker, &Worker::step, u"doomed");
        thread.getValidBody()->start(true);
        thread.getValidBody()->join();
        EXPECT_TRUE(thread.getValidBody()->isIdle());
    }
    // Taken out only after the Thread is destroyed, when its thread can no longer call it, and
    // before later tests could run into it.
    setThreadFatalErrorHook(nullptr);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(hookedName, u"doomed");
    auto items = log->take();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(items[0]->getCause(), nullptr);
    EXPECT_EQ(items[0]->getCause()->getMessageEntry(), &cat::MSG_CalleeNotValid);
}

TEST_F(ThreadTest, CancellationStopsALoopBeforeTheNextCall)
{
    Worker worker(0, Worker::Ending::Forever);
    Thread thread(&worker, &Worker::step, u"worker");
    ThreadImp* imp = thread.getValidBody();
    // Without a request this simply answers false. After a request the same call throws, as the
    // last line of the test shows.
    EXPECT_FALSE(imp->serviceCancellation());
    imp->start(false);
    // Makes sure that the loop is really running, so that the cancellation meets it between two
    // calls and not before the first.
    while (worker.callCount() < 3)
        std::this_thread::yield();
    imp->requestCancellation();
    imp->join();
    EXPECT_FALSE(imp->isRunning());
    const kvr::Exception last = imp->getLastException();
    EXPECT_EQ(last.getMessageEntry(), &cat::MSG_ThreadCancellation);
    EXPECT_EQ(last.getClassEntry(), &cat::CLS_TreadFunctor);
    EXPECT_EQ(last.getType(), kvr::LogTypeJump);
    // The request stays set after the thread has ended, and the check throws on the calling thread
    // too.
    EXPECT_TRUE(testsupport::raises([&] { imp->serviceCancellation(); }, kvr::base::cat::MSG_ThreadCancellation));
}

TEST_F(ThreadTest, DestroyingAThreadStopsItsLoopOrItsWaitFirst)
{
    // Declared outside the block, because the thread may call it until the Thread's destructor has
    // finished waiting.
    Worker forever(0, Worker::Ending::Forever);
    {
        Thread thread(&forever, &Worker::step, u"worker");
        thread.getValidBody()->start(false);
        while (forever.callCount() == 0)
            std::this_thread::yield();
    } // cancels and waits; the worker outlives the thread
    const int callsAtEnd = forever.callCount();
    // A loop that was still running would raise the count during this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(forever.callCount(), callsAtEnd);

    Worker once;
    {
        Thread waiting(&once, &Worker::step, u"worker");
        waiting.getValidBody()->start(true);
        // The pass is over, but the OS thread waits for another start. The destructor has to wake
        // it, or the block would never end, and must do so without another pass: the count stays
        // 1.
        waiting.getValidBody()->join();
    } // lets the kept-alive thread leave its wait
    EXPECT_EQ(once.callCount(), 1);
}

TEST_F(ThreadTest, EveryFrameworkThreadInstallsAndRemovesTheCrashHandler)
{
    static std::atomic<int> installed, removed;
    static std::thread::id installedOn;
    installed = 0;
    removed = 0;
    // The first hook notes the thread it runs on. Comparing that with the worker's id shows that
    // the handler is installed on the new thread and not on the one that starts it.
    setThreadCrashHandlerHooks({[] {
                                    installedOn = std::this_thread::get_id();
                                    ++installed;
                                },
                                [] { ++removed; }});
    Worker worker;
    {
        Thread thread(&worker, &Worker::step, u"worker");
        thread.getValidBody()->start(false);
        thread.getValidBody()->join();
    }
    setThreadCrashHandlerHooks({});
    // Read after the block, when the thread has ended and its removal hook has run.
    EXPECT_EQ(installed, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(worker.ids(), std::set<std::thread::id>{installedOn});
}

TEST(MainThread, IsTheThreadThatInitialisedTheProgram)
{
    EXPECT_TRUE(Thread::isMainThread());
    // std::launch::async forces a new thread. A deferred call would run inside get() on this
    // thread and answer true.
    EXPECT_FALSE(std::async(std::launch::async, [] { return Thread::isMainThread(); }).get());
}

// Posted work for the event-posting thread.
class Job {
public:
    enum class Kind { Record, Framework, Standard };
    Job(Kind kind, std::vector<int>* order, int number) : kind_(kind), order_(order), number_(number) {}
    bool work()
    {
        // Noted before any throw, so failing jobs appear in the order too.
        order_->push_back(number_);
        mainThread = Thread::isMainThread();
        if (kind_ == Kind::Framework)
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_FunctorAlreadyInList),
                                 KVR_SITE(cat::FNC_add_W, cat::CLS_FunctorList1));
        if (kind_ == Kind::Standard)
            throw std::runtime_error("job failed");
        return true;
    }
    // Starts as true, so a false afterwards can only come from work() having run on another
    // thread.
    bool mainThread = true;

private:
    Kind kind_;
    std::vector<int>* order_;
    int number_;
};

TEST(EventPostThread, OneInstanceWhileHeldAFreshOneAfterTheLastHolder)
{
    WeakPointer<EventPostThread> watcher;
    SmartPointer<ThreadImp> firstThread;
    {
        SmartPointer<EventPostThread> first = EventPostThread::instance();
        // Four threads ask at the same time while first holds the instance, and each must get that
        // same object.
        std::vector<std::future<SmartPointer<EventPostThread>>> others;
        for (int i = 0; i < 4; ++i)
            others.push_back(std::async(std::launch::async, [] { return EventPostThread::instance(); }));
        for (auto& other : others)
            EXPECT_EQ(other.get().get(), first.get());
        watcher = first;
        firstThread = first->getThread().getBody();
        EXPECT_EQ(firstThread->getName(), u"EventPost");
        EXPECT_TRUE(firstThread->isRunning());
    }
    // The last holder is gone: stopped, joined and destroyed.
    EXPECT_FALSE(watcher.lock().isValid());
    EXPECT_FALSE(firstThread->isRunning());
    EXPECT_TRUE(firstThread->waitFor(0));

    SmartPointer<EventPostThread> second = EventPostThread::instance();
    // firstThread still holds the old body, so its address can't have been reused and different
    // pointers mean different threads.
    EXPECT_NE(second->getThread().getBody().get(), firstThread.get());
    EXPECT_TRUE(second->getThread().getBody()->isRunning());
}

TEST(EventPostThread, RunsQueuedWorkInOrderAndKeepsTheLastError)
{
    std::vector<int> order;
    Job first(Job::Kind::Record, &order, 1);
    Job framework(Job::Kind::Framework, &order, 2);
    Job standard(Job::Kind::Standard, &order, 3);
    Job last(Job::Kind::Record, &order, 4);
    // Declared outside the block to outlive the poster: getLastError() hands out an object that
    // the caller owns.
    std::unique_ptr<kvr::Exception> frameworkError, standardError;
    {
        SmartPointer<EventPostThread> poster = EventPostThread::instance();
        EXPECT_EQ(poster->getLastError(), nullptr);
        std::latch gate(1);
        struct Gate {
            std::latch* latch;
            bool wait()
            {
                latch->wait();
                return true;
            }
        } blocker{&gate};
        // Holds the thread until all work is queued, so the errors can be read in between.
        poster->post(std::make_unique<Functor0<Gate>>(&blocker, &Gate::wait));
        poster->post(std::make_unique<Functor0<Job>>(&first, &Job::work));
        poster->post(std::make_unique<Functor0<Job>>(&framework, &Job::work));
        gate.count_down();
        // Reading does not clear the error, so it can be polled here and fetched again below.
        while (!poster->getLastError())
            std::this_thread::yield();
        frameworkError = poster->getLastError();
        // Posted only after the first error has been fetched. Queued earlier, this job could have
        // replaced it unseen.
        poster->post(std::make_unique<Functor0<Job>>(&standard, &Job::work));
        poster->post(std::make_unique<Functor0<Job>>(&last, &Job::work));
        // Waits until the second failure has replaced the first. An error is present from here on,
        // so the pointer can be followed.
        while (poster->getLastError()->getMessageEntry() == &cat::MSG_FunctorAlreadyInList)
            std::this_thread::yield();
        standardError = poster->getLastError();
    } // the destructor runs what is still queued before the thread ends
    // Read after the block, when the thread has ended. All four numbers are there, so neither
    // exception stopped the queue.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(first.mainThread);
    EXPECT_EQ(frameworkError->getMessageEntry(), &cat::MSG_FunctorAlreadyInList);
    // A standard exception has no framework message, so the poster keeps it as a kvr::Exception
    // with MSG_Unknown.
    EXPECT_EQ(standardError->getMessageEntry(), &cat::MSG_Unknown);
    EXPECT_EQ(standardError->getType(), kvr::LogTypeError);
}

} // namespace
