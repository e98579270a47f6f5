/*
 * Exercises the recursive mutex with its wrapper and locker, and the read-write mutex with its two
 * gates, by letting several threads contend for one lock. Blocking is shown by running the
 * contender on a helper thread and looking after a short pause whether it has finished; progress
 * is shown by joining it. The gate counts tell how many shared or exclusive holds are in force and
 * must return to zero once these are released. New readers get in while a writer waits, so the
 * writer's turn comes when the last reader has left.
 */
#include "kvr/base/pointer/ReadWriteMutex.h"

#include "kvr/base/pointer/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace kvr::base;
using namespace std::chrono_literals;

// Runs an action on its own thread and tells whether it has returned. A test that
// expects the action to be blocked gives it a moment to get through wrongly.
class Background {
public:
    explicit Background(std::function<void()> action)
        : thread_([this, action = std::move(action)] {
              action();
              done_ = true;
          })
    {
    }
    // The thread uses this object and the test's locals, so it must end before they go. Declare a
    // Background after the mutex it uses, as locals are destroyed in reverse order.
    ~Background() { join(); }
    // True means that the action had not finished after 50 ms. A slow machine can hide a wrong
    // pass this way, but cannot make a correct lock fail.
    bool stillBlocked() const
    {
        std::this_thread::sleep_for(50ms);
        return !done_;
    }
    void join()
    {
        // Allows an explicit join followed by the one in the destructor; joining a thread twice
        // would throw.
        if (thread_.joinable())
            thread_.join();
    }
    bool done() const { return done_; }

private:
    // Must stay declared before thread_: members are initialised in this order, and the thread may
    // set the flag as soon as it starts.
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

TEST(Mutex, IsRecursiveForItsOwnerAndExclusiveForOthers)
{
    Mutex mutex;
    MutexLocker held(mutex);
    // A second hold by the same thread. The unlock below pairs with it, leaving the locker's hold
    // for the other thread to run into.
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = mutex.tryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
}

TEST(Mutex, WrapperActsOnTheBorrowedMutexAndLockerReleasesOnException)
{
    Mutex owned;
    MutexWrapper unset;
    EXPECT_FALSE(unset.tryLock());
    unset.lock(); // nothing to lock yet
    unset.unlock();

    MutexWrapper wrapper(&owned);
    try {
        MutexLocker locker(wrapper);
        bool otherGotIt = true;
        std::thread([&] { otherGotIt = owned.tryLock(); }).join();
        EXPECT_FALSE(otherGotIt);
        // Leaves the block by unwinding, which destroys the locker before the handler runs.
        throw 1;
    } catch (int) {
    }
    bool freeAgain = false;
    // Another thread has to ask, because the recursive mutex would let this one in even if it
    // still held the lock.
    std::thread([&] {
        freeAgain = owned.tryLock();
        if (freeAgain)
            owned.unlock();
    }).join();
    EXPECT_TRUE(freeAgain);
}

TEST(ReadWriteMutex, ReadersShareAndFreeMutexCountsNothing)
{
    ReadWriteMutex mutex;
    EXPECT_EQ(mutex.getWritersGate().getCount(), 0);
    std::barrier inside(2);
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&] {
            ReadWriteMutex::SharedGuard guard(mutex);
            inside.arrive_and_wait(); // both hold at once
            EXPECT_EQ(mutex.getReadersGate().getCount(), 2);
            EXPECT_EQ(mutex.getWritersGate().getCount(), 0);
            EXPECT_TRUE(mutex.getWritersGate().isOpen());
            // The second meeting keeps both readers inside until both have checked the counts;
            // otherwise one could leave early and the other read 1.
            inside.arrive_and_wait();
        });
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(mutex.getReadersGate().getCount(), 0);
}

TEST(ReadWriteMutex, WaitingWriterLetsNewReadersInAndWaitsForAllOfThem)
{
    ReadWriteMutex mutex;
    mutex.lockShared();
    Background writer([&] {
        mutex.lockExclusive();
        EXPECT_EQ(mutex.getReadersGate().getCount(), 0);
        EXPECT_EQ(mutex.getWritersGate().getCount(), 1);
        mutex.unlockExclusive();
    });
    EXPECT_TRUE(writer.stillBlocked());

    // This hold outlives its thread and is released by the main thread below: shared holds are
    // counted, not tied to a thread.
    Background secondReader([&] { mutex.lockShared(); });
    secondReader.join(); // would hang if a waiting writer held readers back
    EXPECT_EQ(mutex.getReadersGate().getCount(), 2);

    mutex.unlockShared();
    // One of two readers has left, so the count is 1 and the writer must still wait.
    EXPECT_TRUE(writer.stillBlocked());
    mutex.unlockShared();
    writer.join();
    EXPECT_EQ(mutex.getWritersGate().getCount(), 0);
}

TEST(ReadWriteMutex, ReadersAndSecondWriterWaitForTheWriter)
{
    ReadWriteMutex mutex;
    mutex.lockExclusive();
    Background reader([&] {
        ReadWriteMutex::SharedGuard guard(mutex);
    });
    Background writer([&] {
        ReadWriteMutex::ExclusiveGuard guard(mutex);
    });
    EXPECT_TRUE(reader.stillBlocked());
    EXPECT_TRUE(writer.stillBlocked());
    // Either contender may go first from here, so the test checks just that both finish and leave
    // no count behind.
    mutex.unlockExclusive();
    reader.join();
    writer.join();
    EXPECT_EQ(mutex.getWritersGate().getCount(), 0);
    EXPECT_EQ(mutex.getReadersGate().getCount(), 0);
}

TEST(ReadWriteMutex, ExclusiveAccessIsReentrantOnItsThread)
{
    ReadWriteMutex mutex;
    mutex.lockExclusive();
    mutex.lockExclusive();
    EXPECT_EQ(mutex.getWritersGate().getCount(), 2);
    Background reader([&] {
        mutex.lockShared();
        mutex.unlockShared();
    });
    // The count drops from 2 to 1, which still keeps the reader out; the second unlock opens the
    // gate.
    mutex.unlockExclusive();
    EXPECT_TRUE(reader.stillBlocked());
    mutex.unlockExclusive();
    reader.join();
}

TEST(ReadWriteMutex, GuardsOverNullReleaseNothing)
{
    ReadWriteMutex mutex;
    {
        ReadWriteMutex::SharedGuard nullShared(nullptr);
        ReadWriteMutex::ExclusiveGuard nullExclusive(nullptr);
        ReadWriteMutex::SharedGuard shared(mutex);
        EXPECT_EQ(mutex.getReadersGate().getCount(), 1);
    }
    EXPECT_EQ(mutex.getReadersGate().getCount(), 0);
    EXPECT_EQ(mutex.getWritersGate().getCount(), 0);
}

// Readers never meet a writer, writers never meet anyone.
TEST(ReadWriteMutex, ManyReadersAndWritersKeepTheInvariant)
{
    ReadWriteMutex mutex;
    std::atomic<int> readers = 0;
    std::atomic<int> writers = 0;
    std::atomic<int> violations = 0;
    // Deliberately not atomic: two writers inside together could lose an increment and spoil the
    // final sum.
    long long protectedValue = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            // Threads 0 and 3 write and the other four read, hence the expected 2 * 2000 = 4000
            // increments.
            const bool writer = t % 3 == 0;
            for (int i = 0; i < 2000; ++i) {
                if (writer) {
                    ReadWriteMutex::ExclusiveGuard guard(mutex);
                    if (++writers != 1 || readers != 0)
                        ++violations;
                    ++protectedValue;
                    --writers;
                } else {
                    ReadWriteMutex::SharedGuard guard(mutex);
                    ++readers;
                    if (writers != 0)
                        ++violations;
                    // The volatile target keeps the otherwise unused read from being optimised
                    // away.
                    volatile long long seen = protectedValue;
                    (void)seen;
                    --readers;
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(violations, 0);
    EXPECT_EQ(protectedValue, 2 * 2000);
}

TEST(Lockable, CopyHasAnUnlockedMutexAndTheSameOption)
{
    Lockable original(false);
    original.getReadWriteMutex().lockExclusive();
    Lockable copy(original);
    EXPECT_FALSE(copy.getOption());
    EXPECT_EQ(copy.getReadWriteMutex().getWritersGate().getCount(), 0);
    // Runs on another thread because exclusive access is reentrant: this thread could enter a lock
    // it already holds.
    std::thread([&] {
        ReadWriteMutex::ExclusiveGuard guard(copy.getReadWriteMutex()); // would block on a shared lock
    }).join();
    original.getReadWriteMutex().unlockExclusive();
}

} // namespace
