/*
 * Follows counted bodies from the first reference to deletion through sharing, assigning, taking,
 * downcasting, wrapped values and handles. The test body adds to an outside counter when it is
 * destroyed, which shows when the last pointer let go, while the count inside the body shows how
 * many pointers hold it now. Empty pointers and counters out of range must raise fatal exceptions,
 * some of which are also compared by number, reason and function name. The threaded test repeats
 * the life cycle under contention, where exactly one deletion must result however the releases
 * interleave.
 */
#include "kvr/base/pointer/SmartPointer.h"

#include "kvr/AutoPointer.h"
#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartBodyWrapper.h"
#include "kvr/base/pointer/SmartHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace kvr::base {
// Sets the counter directly, so a test can stand next to the limit without counting up to it. No
// references are taken or given up, so the caller has to restore the true number afterwards.
struct SmartBodyTestAccess {
    template <class L>
    static void setReferenceCount(SmartBodyTmpl<L>& body, std::uint32_t count)
    {
        body.referenceCount_.store(count);
    }
};
} // namespace kvr::base

namespace {

using namespace kvr::base;

// Counts its destructions; optionally makes a pointer to itself while dying.
class CountedBody : public SmartBody {
public:
    explicit CountedBody(std::atomic<int>* destroyed, bool pointToSelfWhileDying = false)
        : destroyed_(destroyed), pointToSelfWhileDying_(pointToSelfWhileDying)
    {
    }
    ~CountedBody() override
    {
        if (pointToSelfWhileDying_) {
            // The count has already reached zero here. If this pointer accepted the body, its own
            // release would reach zero again and delete the body a second time.
            SmartPointer<CountedBody> self(this);
            selfWasEmpty = !self.isValid();
        }
        ++*destroyed_;
    }
    // Static, because the body is gone by the time the test reads the result. The test resets it
    // first.
    inline static bool selfWasEmpty = false;
    // Links bodies into a chain: destroying one releases its successor, which dies too unless
    // something else holds it.
    SmartPointer<CountedBody> next;

private:
    // Borrowed, so the counter must outlive the bodies; the tests declare it before their
    // pointers.
    std::atomic<int>* destroyed_;
    bool pointToSelfWhileDying_;
};

class DerivedBody : public CountedBody {
public:
    using CountedBody::CountedBody;
};

TEST(SmartPointer, CountsReferencesAndTheLastReleaseDeletes)
{
    std::atomic<int> destroyed = 0;
    auto* body = new CountedBody(&destroyed);
    EXPECT_FALSE(body->wasReferenced());
    SmartPointer<CountedBody> first(body);
    EXPECT_EQ(body->getReferenceCount(), 1u);
    EXPECT_TRUE(body->wasReferenced());
    EXPECT_TRUE(body->isSingleReferenced());
    {
        SmartPointer<CountedBody> second(first);
        EXPECT_EQ(body->getReferenceCount(), 2u);
        EXPECT_FALSE(body->isSingleReferenced());
        // The count follows the body and not the pointer type, so this one adds to the same
        // counter. Leaving the block drops it from 3 back to 1.
        SmartPointer<const SmartBody> asBase(second); // converting copy to a const base
        EXPECT_EQ(body->getReferenceCount(), 3u);
        EXPECT_EQ(asBase.get(), body);
    }
    EXPECT_EQ(body->getReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    first.release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(first.isValid());
    first.release(); // an empty pointer does nothing
    EXPECT_EQ(destroyed, 1);
}

TEST(SmartPointer, AssignAndTakeKeepTheCountRight)
{
    std::atomic<int> destroyed = 0;
    auto* a = new CountedBody(&destroyed);
    auto* b = new CountedBody(&destroyed);
    SmartPointer<CountedBody> p(a);
    // Releasing the old body first would take the count from 1 to 0 and delete the very body about
    // to be held.
    p.assign(a); // the body already held
    EXPECT_EQ(a->getReferenceCount(), 1u);
    p = p; // self-assignment
    EXPECT_EQ(a->getReferenceCount(), 1u);

    SmartPointer<CountedBody> q(b);
    // The count of a falls from 1 to 0, which deletes it, and that of b rises from 1 to 2.
    p.assign(q);
    EXPECT_EQ(destroyed, 1); // a released and deleted
    EXPECT_EQ(b->getReferenceCount(), 2u);

    SmartPointer<CountedBody> r;
    // Taking moves the reference instead of adding one: b stays at 2, now held by p and r, and q
    // is left empty.
    r.take(q);
    EXPECT_FALSE(q.isValid());
    EXPECT_EQ(r.get(), b);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    // Taking from itself must not empty the pointer, though source and target are the same object.
    r.take(r);
    EXPECT_EQ(r.get(), b);
    EXPECT_EQ(b->getReferenceCount(), 2u);

    SmartPointer<CountedBody> moved(std::move(r));
    EXPECT_EQ(b->getReferenceCount(), 2u);
    // p and moved hold the last two references. That b is deleted after both let go also proves
    // that r kept nothing when it was moved from.
    p = nullptr;
    moved.assign(nullptr);
    EXPECT_EQ(destroyed, 2);
}

TEST(SmartPointer, AssigningABodyOwnedOnlyByTheOldBodyKeepsItAlive)
{
    std::atomic<int> destroyed = 0;
    SmartPointer<CountedBody> head(new CountedBody(&destroyed));
    // Each temporary hands its body over to next, so the second and third bodies end with a count
    // of 1, held by their predecessor.
    head->next = SmartPointer<CountedBody>(new CountedBody(&destroyed));
    head->next->next = SmartPointer<CountedBody>(new CountedBody(&destroyed));
    CountedBody* third = head->next->next.get();

    // The new body has to be counted before the old one is released: it goes from 1 to 2, then
    // back to 1 when the old head's next is destroyed.
    head = head->next; // the old head owns the only other reference to the new one
    EXPECT_EQ(destroyed, 1);
    // The same order matters for a raw pointer, which holds no reference of its own to keep the
    // third body alive.
    head.assign(head->next.get());
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(head.get(), third);
    EXPECT_EQ(third->getReferenceCount(), 1u);

    head->next = SmartPointer<CountedBody>(new CountedBody(&destroyed));
    // The source must be emptied before the old body is released, since it is destroyed along with
    // that body. The third body dies here and the fourth lives on in head.
    head = std::move(head->next); // take from a pointer that lives inside the old body
    EXPECT_EQ(destroyed, 3);
    head.release();
    EXPECT_EQ(destroyed, 4);
}

TEST(SmartPointer, ADyingBodyIsNeverRevived)
{
    std::atomic<int> destroyed = 0;
    CountedBody::selfWasEmpty = false;
    {
        SmartPointer<CountedBody> p(new CountedBody(&destroyed, true));
    }
    EXPECT_TRUE(CountedBody::selfWasEmpty);
    EXPECT_EQ(destroyed, 1); // once, not twice
}

TEST(SmartPointer, FreshAndCopiedBodiesStartUncounted)
{
    std::atomic<int> destroyed = 0;
    // No SmartPointer may be made to a body on the stack, because its last release would call
    // delete on it.
    CountedBody onStack(&destroyed);
    EXPECT_FALSE(onStack.isDying());
    // CountedBody defines no clone of its own, and the inherited one returns null.
    EXPECT_EQ(onStack.clone(), nullptr);

    auto* held = new CountedBody(&destroyed);
    SmartPointer<CountedBody> p(held);
    SmartPointer<CountedBody> q(p);
    // The count describes pointers to one particular object. The original has 2, but nothing
    // points to the copy, so both copying and assigning leave it at 0.
    CountedBody copy(*held);
    EXPECT_EQ(copy.getReferenceCount(), 0u);
    EXPECT_FALSE(copy.wasReferenced());
    copy = *held;
    EXPECT_EQ(copy.getReferenceCount(), 0u);
}

TEST(SmartPointer, CounterUnderflowAndOverflowAreFatalAndLeaveTheCounterAndLock)
{
    std::atomic<int> destroyed = 0;
    CountedBody body(&destroyed);
    try {
        // The count is already 0; the call must raise and leave it there instead of wrapping round
        // to a huge value.
        body.decrementReference();
        FAIL() << "underflow must raise";
    } catch (const kvr::FatalException& e) {
        EXPECT_EQ(e.getMessageEntry(), &cat::MSG_ReferenceCounterUnderflow);
        EXPECT_EQ(e.getFunctionName(), u"FNC_decrementReference");
        EXPECT_EQ(e.getLogClassName(), u"CLS_SmartBodyTmpl");
    }
    EXPECT_EQ(body.getReferenceCount(), 0u);

    // One below the limit: the first increment reaches the maximum and is allowed, the second must
    // raise and leave the count unchanged.
    SmartBodyTestAccess::setReferenceCount(body, SmartBody::maximumReferenceCount - 1);
    body.incrementReference();
    EXPECT_EQ(body.getReferenceCount(), SmartBody::maximumReferenceCount);
    try {
        body.incrementReference();
        FAIL() << "overflow must raise";
    } catch (const kvr::FatalException& e) {
        EXPECT_EQ(e.getMessageEntry(), &cat::MSG_ReferenceCounterOverflow);
        EXPECT_EQ(e.getReason(), u"Overflow of reference counter.");
        EXPECT_EQ(e.getFunctionName(), u"FNC_incrementReference");
    }
    EXPECT_EQ(body.getReferenceCount(), SmartBody::maximumReferenceCount);
    bool lockedElsewhere = false;
    // Another thread tries the lock, as a recursive lock would admit its own holder and hide a
    // missing unlock after the exception.
    std::thread([&] {
        lockedElsewhere = body.tryLock();
        if (lockedElsewhere)
            body.unlock();
    }).join();
    EXPECT_TRUE(lockedElsewhere);
    // Back to the true number of pointers, which is none, before the body is destroyed.
    SmartBodyTestAccess::setReferenceCount(body, 0);
}

TEST(SmartPointer, EmptyPointerUseIsTheFatalError)
{
    SmartPointer<CountedBody> empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == nullptr);
    try {
        empty.getValidBody();
        FAIL() << "an empty pointer must raise";
    } catch (const kvr::FatalException& e) {
        EXPECT_EQ(e.getNumberText(), u"\uE0000002.0081");
        EXPECT_EQ(e.getReason(), u"The body of the SmartPointer is not valid.");
        EXPECT_EQ(e.getFunctionName(), u"FNC_getValidBody");
        EXPECT_EQ(e.getLogClassName(), u"CLS_SmartPointer");
        EXPECT_EQ(e.getLine(), 257);
    }
    // Member access goes through the same kind of check, so an empty pointer raises instead of
    // reading through null.
    EXPECT_THROW((void)empty->next, kvr::FatalException);

    std::atomic<int> destroyed = 0;
    auto* body = new CountedBody(&destroyed);
    SmartPointer<CountedBody> held(body);
    // The raw pointer returned is borrowed: the count stays at 1.
    EXPECT_EQ(held.getValidBody(), body);
    EXPECT_EQ(body->getReferenceCount(), 1u);
}

TEST(SmartPointer, DowncastChecksTheClass)
{
    std::atomic<int> destroyed = 0;
    SmartPointer<CountedBody> base(new DerivedBody(&destroyed));
    SmartPointer<DerivedBody> derived = smartDowncast<DerivedBody>(base);
    EXPECT_EQ(derived.get(), base.get());
    EXPECT_EQ(base->getReferenceCount(), 2u);
    // An empty pointer has no class to check and gives an empty result; a body of the wrong class,
    // as below, is an error.
    EXPECT_FALSE(smartDowncast<DerivedBody>(SmartPointer<CountedBody>()).isValid());
    SmartPointer<CountedBody> plain(new CountedBody(&destroyed));
    EXPECT_THROW(smartDowncast<DerivedBody>(plain), kvr::FatalException);
}

TEST(SmartPointerThreads, ConcurrentCopiesAndReleasesDeleteOnce)
{
    constexpr int threadCount = 8;
    constexpr int rounds = 20000;
    std::atomic<int> destroyed = 0;
    // Held through a unique_ptr so that the main thread can drop this reference at a chosen
    // moment.
    auto shared = std::make_unique<SmartPointer<CountedBody>>(new CountedBody(&destroyed));
    std::barrier start(threadCount);
    std::vector<std::thread> threads;
    // Sized up front and never resized while threads run, so each thread can write its own element
    // without a lock.
    std::vector<SmartPointer<CountedBody>> lastCopies(threadCount);
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < rounds; ++i) {
                // Each round adds two references and gives both back, one by release and one at
                // the end of the scope, so the rounds leave the count unchanged.
                SmartPointer<CountedBody> copy(*shared);
                SmartPointer<CountedBody> another;
                another = copy;
                copy.release();
            }
            lastCopies[t] = *shared;
        });
    for (auto& thread : threads)
        thread.join();
    // Eight last copies and the shared pointer make 9. Dropping the shared one leaves 8, so
    // nothing is destroyed yet.
    EXPECT_EQ(shared->get()->getReferenceCount(), threadCount + 1u);
    shared.reset();
    EXPECT_EQ(destroyed, 0);

    // Every thread drops the last references at once: exactly one deletes.
    threads.clear();
    std::barrier release(threadCount);
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            release.arrive_and_wait();
            lastCopies[t].release();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(destroyed, 1);
}

struct Settings {
    std::u16string name;
};

TEST(SmartBodyWrapper, OwnsItsValueAndClonesOnlyWhenAdvanced)
{
    SmartPointer<SmartBodyWrapper<Settings>> plain(new SmartBodyWrapper<Settings>(new Settings{u"a"}));
    EXPECT_EQ(plain->getValue().name, u"a");
    EXPECT_EQ(plain->clone(), nullptr);

    SmartPointer<SmartBodyWrapperAdvanced<Settings>> shared(
        new SmartBodyWrapperAdvanced<Settings>(new Settings{u"b"}));
    SmartPointer<SmartBodyWrapperAdvanced<Settings>> second(shared);
    // The clone starts at zero and gets its first reference here, although the source is held
    // twice.
    SmartPointer<SmartBodyWrapperAdvanced<Settings>> copy(shared->clone());
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    // The value is copied as well, so the change below must not show in the source.
    EXPECT_NE(copy->get(), shared->get());
    copy->getValue().name = u"changed";
    EXPECT_EQ(shared->getValue().name, u"b");

    // With no value to copy or return, both calls raise instead of giving null.
    SmartBodyWrapperAdvanced<Settings> empty;
    EXPECT_THROW(empty.clone(), kvr::FatalException);
    EXPECT_THROW(empty.getValue(), kvr::FatalException);
}

class Job : public SmartBody {
public:
    // Returns true once the call is counted, so false from a handle means that no body ran.
    bool run() { return ++runs > 0; }
    int runs = 0;
};

TEST(SmartHandle, RunsItsBodyAndReportsAnEmptyHandle)
{
    SmartHandle<Job> empty;
    // Running an empty handle is reported by the return value, while asking it for its body
    // raises.
    EXPECT_FALSE(empty.run());
    try {
        empty.getValidBody();
        FAIL() << "an empty handle must raise";
    } catch (const kvr::FatalException& e) {
        EXPECT_EQ(e.getNumberText(), u"\uE0000002.0080");
        EXPECT_EQ(e.getFunctionName(), u"FNC_getValidBody");
        EXPECT_EQ(e.getLogClassName(), u"CLS_SmartHandleBase");
    }
    SmartHandle<Job> handle(new Job);
    // Copied handles share one body: the run made through the copy shows up in the original, and
    // the count is 2.
    SmartHandle<Job> copy = handle;
    EXPECT_TRUE(copy.run());
    EXPECT_EQ(handle.getValidBody()->runs, 1);
    EXPECT_EQ(handle.getValidBody()->getReferenceCount(), 2u);
}

} // namespace
