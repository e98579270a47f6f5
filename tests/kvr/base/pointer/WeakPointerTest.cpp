/*
 * Checks the two kinds of weak reference: WeakPointer, whose lock() yields a counted strong
 * pointer or an empty one, and WeakPurePointer, which runs a callback on an uncounted object until
 * the link to it is cut. Watched reports its own destruction and can try to lock itself while it
 * dies, and Receiver cuts its link in its destructor. The single-threaded tests follow reference
 * counts step by step. The threaded ones race lock() against the last release, and a cut against a
 * call that is still running.
 */
#include "kvr/base/pointer/WeakPointer.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/pointer/WeakPurePointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace {

using namespace kvr::base;
using namespace std::chrono_literals;

// The counter and the flag belong to the test and are reached through raw pointers, so they must
// outlive the body.
class Watched : public SmartWeakBody {
public:
    explicit Watched(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {}
    Watched(const Watched& other) = default;
    ~Watched() override
    {
        // A destructor body runs before the base destructor, so the members can still be read here
        // although the reference count is already 0.
        if (watcher && lockedWhileDying)
            *lockedWhileDying = watcher->lock().isValid();
        if (destroyed_)
            ++*destroyed_;
    }
    int value = 42;
    WeakPointer<Watched>* watcher = nullptr;
    bool* lockedWhileDying = nullptr;

private:
    std::atomic<int>* destroyed_;
};

TEST(WeakPointer, LocksALiveBodyAndOutlivesItThroughTheLink)
{
    std::atomic<int> destroyed = 0;
    SmartPointer<Watched> strong(new Watched(&destroyed));
    WeakPointer<Watched> weak(strong);
    // Fetched while the body lives, because strong cannot be dereferenced after its release. The
    // link itself stays valid until weak.reset() drops its last count.
    WeakLink* link = strong->getWeakLink();
    EXPECT_EQ(link->getReferenceCount(), 2u); // the body and the weak pointer
    {
        SmartPointer<Watched> locked = weak.lock();
        EXPECT_EQ(locked.get(), strong.get());
        // The count is 2 for strong and locked; a weak pointer adds nothing to it.
        EXPECT_EQ(strong->getReferenceCount(), 2u);
    }
    EXPECT_EQ(strong->getReferenceCount(), 1u);

    strong.release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(link->isAlive()); // still there: the weak pointer holds it
    EXPECT_EQ(link->getReferenceCount(), 1u);
    EXPECT_FALSE(weak.lock().isValid());
    weak.reset(); // frees the link (ASan reports a leak otherwise)
    EXPECT_FALSE(weak.lock().isValid());
}

TEST(WeakPointer, NeverRevivesADyingBody)
{
    std::atomic<int> destroyed = 0;
    WeakPointer<Watched> weak;
    EXPECT_FALSE(weak.lock().isValid());

    auto* body = new Watched(&destroyed);
    SmartPointer<Watched> strong(body);
    weak = strong;
    weak.assign(nullptr);
    EXPECT_FALSE(weak.lock().isValid());

    // Counter at 0, destructor not run yet.
    weak = strong;
    (void)strong.detach();
    // detach() left the count at 1, so this call takes it to 0 and returns true. Nobody deletes
    // the body then, which holds open the gap between the last release and the destructor.
    ASSERT_TRUE(body->decrementReference());
    EXPECT_FALSE(weak.lock().isValid());
    EXPECT_EQ(body->getReferenceCount(), 0u);
    delete body;

    // Inside the destructor.
    auto* watchedBody = new Watched(&destroyed);
    strong.assign(watchedBody);
    weak = strong;
    // Starts as true, so that false at the end can only have been written by the destructor.
    bool lockedWhileDying = true;
    watchedBody->watcher = &weak;
    watchedBody->lockedWhileDying = &lockedWhileDying;
    strong.release();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(lockedWhileDying);
}

TEST(WeakPointer, ACopiedBodyHasItsOwnLink)
{
    SmartPointer<Watched> original(new Watched);
    // The copy is made from a body with one reference, yet must start with a count and a link of
    // its own.
    SmartPointer<Watched> copy(new Watched(*original));
    EXPECT_NE(copy->getWeakLink(), original->getWeakLink());
    WeakPointer<Watched> weak(original);
    original.release();
    EXPECT_FALSE(weak.lock().isValid());
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_TRUE(copy->getWeakLink()->isAlive());
}

TEST(WeakPointerThreads, LockRacesTheLastReleaseSafely)
{
    constexpr int lockers = 6;
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> destroyed = 0;
        SmartPointer<Watched> strong(new Watched(&destroyed));
        WeakPointer<Watched> weak(strong);
        // Six lockers plus the main thread: all seven leave the barrier together, so that the
        // release falls among the lock() calls.
        std::barrier start(lockers + 1);
        std::atomic<int> badValues = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < lockers; ++t)
            threads.emplace_back([&] {
                WeakPointer<Watched> mine = weak; // copies of the weak pointer race too
                start.arrive_and_wait();
                // A locked pointer lives for one pass of the loop. If it is the last strong one,
                // the body dies in this thread, which is why destroyed is atomic.
                for (int i = 0; i < 200; ++i)
                    if (SmartPointer<Watched> locked = mine.lock(); locked && locked->value != 42)
                        ++badValues;
            });
        start.arrive_and_wait();
        strong.release();
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(badValues, 0);
        EXPECT_FALSE(weak.lock().isValid());
    }
}

class Receiver : public WeakPureBody {
public:
    // Cutting here, not in the base destructor, makes the wait for a running call happen while
    // calls still exists.
    ~Receiver() override { cutLink(); }
    int calls = 0;
};

TEST(WeakPurePointer, ReachesTheObjectOnlyUntilItsLinkIsCut)
{
    auto receiver = std::make_unique<Receiver>();
    WeakPurePointer pointer(receiver.get());
    EXPECT_TRUE(pointer.isValid());
    EXPECT_EQ(pointer.getValidBody(), receiver.get());
    EXPECT_TRUE(pointer.callIfAlive([](WeakPureBody& body) { ++static_cast<Receiver&>(body).calls; }));
    EXPECT_EQ(receiver->calls, 1);

    receiver.reset();
    EXPECT_FALSE(pointer.isValid());
    EXPECT_FALSE(pointer.callIfAlive([](WeakPureBody&) { ADD_FAILURE() << "called a destroyed object"; }));
    try {
        pointer.getValidBody();
        FAIL() << "a cut pointer must raise";
    } catch (const kvr::FatalException& e) {
        EXPECT_EQ(e.getNumberText(), u"\uE0000002.0084");
        EXPECT_EQ(e.getReason(), u"The pure pointer of the WeakPurePointer is not valid.");
        EXPECT_EQ(e.getFunctionName(), u"FNC_getValidBody");
        EXPECT_EQ(e.getLogClassName(), u"CLS_WeakPurePointer");
    }
    EXPECT_THROW(WeakPurePointer().getValidBody(), kvr::FatalException);
}

TEST(WeakPurePointer, ForgottenCutStillStopsLaterCalls)
{
    // Has no destructor that cuts the link, so the base class has to do it.
    struct Careless : WeakPureBody {};
    auto careless = std::make_unique<Careless>();
    WeakPurePointer pointer(careless.get());
    careless.reset();
    EXPECT_FALSE(pointer.isValid());
}

TEST(WeakPurePointerThreads, CutWaitsForTheRunningCall)
{
    auto receiver = std::make_unique<Receiver>();
    WeakPurePointer pointer(receiver.get());
    // Keeps the cutter from starting before the callback is running.
    std::latch inCall(1);
    std::atomic<bool> finishCall = false;
    std::atomic<bool> callReturned = false;
    std::thread caller([&] {
        pointer.callIfAlive([&](WeakPureBody& body) {
            inCall.count_down();
            while (!finishCall)
                std::this_thread::yield();
            ++static_cast<Receiver&>(body).calls; // the object must still be whole
            callReturned = true;
        });
    });
    inCall.wait();
    std::atomic<bool> cut = false;
    std::thread cutter([&] {
        receiver->cutLink();
        cut = true;
        EXPECT_TRUE(callReturned);
    });
    // Gives the cutter time to reach cutLink(). If it starts late, cut is still false, so a slow
    // machine does not fail the check.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(cut);
    finishCall = true;
    caller.join();
    cutter.join();
    EXPECT_EQ(receiver->calls, 1);
    // The receiver is still alive here; the cut alone stops the call.
    EXPECT_FALSE(pointer.callIfAlive([](WeakPureBody&) {}));
}

} // namespace
