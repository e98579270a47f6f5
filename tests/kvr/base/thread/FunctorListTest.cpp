/*
 * Pins down how functors compare, report validity and get called, and how a FunctorList1 delivers
 * an event while its listeners are removed, added or destroyed. Recorder methods are wrapped by
 * listen() and called through deliver(), which returns the names that the listeners pushed into
 * the FunctorEvent. The event travels by reference, so a nested delivery writes into the same
 * trace as the outer one. Removal has two steps, emptying the entry at once and unlinking it in a
 * delivery, so the tests check getEntryCount() beside the calls.
 */
#include "kvr/base/thread/FunctorList.h"

#include "kvr/base/Messages.h"
#include "kvr/base/thread/Runnable.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kvr::base;

// The trace of a delivery. Comparing the whole vector checks order, repeats and missing calls at
// once.
struct FunctorEvent {
    std::vector<std::string> calls;
};

using FunctorListener = Functor1Base<bool, FunctorEvent&>;
using List = FunctorList1<FunctorListener>;

class Recorder {
public:
    explicit Recorder(std::string name, bool answer = true) : name_(std::move(name)), answer_(answer) {}
    bool onEvent(FunctorEvent& event)
    {
        event.calls.push_back(name_);
        return answer_;
    }
    bool other(FunctorEvent& event)
    {
        event.calls.push_back(name_ + "-other");
        return true;
    }
    // The name is pushed before the throw, so the trace proves that the listener was reached.
    bool raiseFramework(FunctorEvent& event)
    {
        event.calls.push_back(name_);
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_Unknown), KVR_SITE(cat::FNC_execute, cat::CLS_FunctorList1));
    }
    bool raiseStandard(FunctorEvent& event)
    {
        event.calls.push_back(name_);
        throw std::runtime_error("listener failed");
    }
    // Answers true for calls 1 and 2 and false from call 3 on, while runs goes on counting.
    bool countedAnswer() { return ++runs <= 2; }

    int runs = 0;

private:
    std::string name_;
    bool answer_;
};

// The functor gets a plain pointer to the target, so the Recorder has to live as long as
// deliveries can call it.
std::unique_ptr<FunctorListener> listen(Recorder& target, bool (Recorder::*member)(FunctorEvent&) = &Recorder::onEvent)
{
    return std::make_unique<Functor1<Recorder, bool, FunctorEvent&>>(&target, member);
}

// Starts with a fresh event, so calls from earlier deliveries can't show up in the result.
std::vector<std::string> deliver(List& list)
{
    FunctorEvent event;
    list.execute(event);
    return event.calls;
}

using Calls = std::vector<std::string>;

TEST(Functor, EqualityNeedsTheSameTargetAndMemberFunction)
{
    Recorder a("a"), b("b");
    Functor1<Recorder, bool, FunctorEvent&> aOn(&a, &Recorder::onEvent);
    Functor1<Recorder, bool, FunctorEvent&> aOnAgain(&a, &Recorder::onEvent);
    Functor1<Recorder, bool, FunctorEvent&> bOn(&b, &Recorder::onEvent);
    Functor1<Recorder, bool, FunctorEvent&> aOther(&a, &Recorder::other);
    Functor1<Recorder, bool, FunctorEvent&> noTarget(nullptr, &Recorder::onEvent);
    Functor1<Recorder, bool, FunctorEvent&> noTargetAgain(nullptr, &Recorder::onEvent);

    struct Case {
        const FunctorListener& left;
        const FunctorListener& right;
        bool equal;
    };
    // A functor without a target equals nothing, not even itself: case 3 has the same object on
    // both sides and still expects false.
    const Case cases[] = {
        {aOn, aOnAgain, true},       {aOn, bOn, false},           {aOn, aOther, false},
        {noTarget, noTarget, false}, {noTarget, noTargetAgain, false}, {aOn, noTarget, false},
    };
    for (const Case& c : cases) {
        // The distance from the first element is the index, so a failure names its case, 0 to 5.
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
    EXPECT_TRUE(noTarget.equalMembers(aOn)); // members alone; targets are operator=='s business
}

TEST(Functor, InvalidFunctorsAreNeverCalled)
{
    // The target answers false on purpose: this separates the variants that pass on its answer
    // from those that report whether a call took place.
    Recorder target("t", false);
    Functor1<Recorder, bool, FunctorEvent&> one(&target, &Recorder::onEvent);
    FunctorEvent event;
    EXPECT_TRUE(one.isValid());
    EXPECT_FALSE(one.executeSafely(event)); // the member function's own answer
    EXPECT_TRUE(one.callIfValid(event));    // called, whatever it answered
    EXPECT_EQ(event.calls.size(), 2u);

    // Without a target the quiet variants answer false and call() throws. None of them may reach
    // the Recorder, so the trace stays at 2 entries.
    one.setTarget(nullptr);
    EXPECT_FALSE(one.isValid());
    EXPECT_FALSE(one.callIfValid(event));
    EXPECT_FALSE(one.callSafely(event));
    try {
        one.call(event);
        // Reached only if call() returns normally, which the catch block alone would not notice.
        FAIL() << "an invalid functor was executed";
    } catch (const kvr::FatalException& error) {
        EXPECT_EQ(error.getMessageEntry(), &cat::MSG_CalleeNotValid);
        EXPECT_EQ(error.getClassEntry(), &cat::CLS_Functor1TmplBase);
    }
    EXPECT_EQ(event.calls.size(), 2u);

    Functor0<Recorder> zero(&target, &Recorder::countedAnswer);
    EXPECT_FALSE(zero.executeSafely()); // called, but the zero-argument family answers false
    EXPECT_EQ(target.runs, 1);
    // A target is not enough: a functor without a member function is invalid as well.
    Functor0<Recorder> noMember(&target, nullptr);
    EXPECT_FALSE(noMember.isValid());
    try {
        noMember.execute();
        FAIL() << "a functor without member function was executed";
    } catch (const kvr::FatalException& error) {
        EXPECT_EQ(error.getClassEntry(), &cat::CLS_Functor0TmplBase);
    }
}

TEST(Functor, WrapperRunsAndAnswersForItsFunctor)
{
    FunctorWrapper0 empty;
    EXPECT_FALSE(empty.run());
    EXPECT_FALSE(empty.runIfValid());

    Recorder target("t");
    FunctorWrapper0 wrapper(&target, &Recorder::countedAnswer);
    EXPECT_TRUE(wrapper.run());
    EXPECT_TRUE(wrapper.run());
    EXPECT_FALSE(wrapper.run());       // the member function's answer
    // This is call 4, for which countedAnswer() gives false. The true therefore comes from the
    // call having been made.
    EXPECT_TRUE(wrapper.runIfValid()); // valid and called
    EXPECT_EQ(target.runs, 4);
}

// A target whose call can be held open by latches, or which can delete itself in the middle of a
// call.
class PureTarget : public WeakPureBody {
public:
    // The link is cut first thing in the destructor of the class that owns the members: a call
    // running on another thread must leave onEvent before entered, release and destroySelf go
    // away.
    ~PureTarget() override { cutLink(); }
    bool onEvent(FunctorEvent& event)
    {
        event.calls.push_back("pure");
        if (entered)
            entered->count_down();
        if (release)
            release->wait();
        // Needs an object made with new. After the delete no member may be touched, and the return
        // below uses none.
        if (destroySelf)
            delete this;
        return true;
    }
    std::latch* entered = nullptr;
    std::latch* release = nullptr;
    bool destroySelf = false;
};

TEST(Functor, WeakPureFunctorStopsAtACutLinkAndHoldsTheTargetDuringACall)
{
    auto* target = new PureTarget;
    WeakPureFunctor1<PureTarget, bool, FunctorEvent&> functor(target, &PureTarget::onEvent);
    EXPECT_EQ(functor.getTarget(), target);

    // entered tells the test that the caller is inside onEvent, and release keeps it there until
    // the destructor has had time to start.
    std::latch entered(1), release(1);
    target->entered = &entered;
    target->release = &release;
    std::atomic<bool> destroyed = false;
    FunctorEvent event;
    std::thread caller([&] { EXPECT_TRUE(functor.executeIfValid(event)); });
    entered.wait();
    std::thread destroyer([&] {
        delete target; // cutLink waits for the call in progress
        destroyed = true;
    });
    // Gives the destroyer time to get into the destructor. If cutLink did not wait, destroyed
    // would most likely be true by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(destroyed);
    // Must come before the joins: the caller waits for this latch, and the destroyer waits for the
    // caller.
    release.count_down();
    caller.join();
    destroyer.join();
    EXPECT_TRUE(destroyed);

    // The functor outlives its target. Once the link is cut it has no target, the quiet calls
    // answer false, and only execute() throws.
    EXPECT_FALSE(functor.isValid());
    EXPECT_EQ(functor.getTarget(), nullptr);
    EXPECT_FALSE(functor.executeIfValid(event));
    EXPECT_FALSE(functor.executeSafely(event));
    try {
        functor.execute(event);
        FAIL() << "a cut link was called";
    } catch (const kvr::FatalException& error) {
        EXPECT_EQ(error.getMessageEntry(), &cat::MSG_WeakPurePointerInvalid);
    }
    EXPECT_EQ(event.calls, Calls{"pure"});
}

TEST(FunctorList, CallsInOrderOfAddingAndKeepsListenersWhateverTheyAnswer)
{
    Recorder first("first", false), second("second"), third("third", false);
    // The argument switches the duplicate check, which is off here.
    List list(false);
    list.add_W(listen(first));
    list.add_W(listen(second));
    list.add_W(listen(third));
    EXPECT_EQ(deliver(list), (Calls{"first", "second", "third"}));
    EXPECT_EQ(deliver(list), (Calls{"first", "second", "third"}));
    EXPECT_EQ(list.getEntryCount(), 3u);
}

TEST(FunctorList, DropsAListenerThatLostItsTargetAtTheNextDelivery)
{
    Recorder first("first"), second("second");
    List list(false);
    auto functor = std::make_unique<Functor1<Recorder, bool, FunctorEvent&>>(&first, &Recorder::onEvent);
    // The list takes over the functor, so a plain pointer is kept to take its target away later.
    auto* firstFunctor = functor.get();
    list.add_W(std::move(functor));
    list.add_W(listen(second));

    firstFunctor->setTarget(nullptr);
    // second still counts as valid. The entry without a target is noticed by the delivery below,
    // which unlinks it and leaves 1 entry.
    EXPECT_TRUE(list.hasValidListeners());
    EXPECT_EQ(deliver(list), Calls{"second"});
    EXPECT_EQ(list.getEntryCount(), 1u);
}

TEST(FunctorList, AFrameworkExceptionIsSwallowedAnyOtherEndsTheDelivery)
{
    Recorder raising("raising"), after("after"), standard("standard");
    List list(false);
    list.add_W(listen(raising, &Recorder::raiseFramework));
    list.add_W(listen(after));
    EXPECT_EQ(deliver(list), (Calls{"raising", "after"}));
    EXPECT_EQ(deliver(list), (Calls{"raising", "after"})); // kept

    List ended(false);
    ended.add_W(listen(standard, &Recorder::raiseStandard));
    ended.add_W(listen(after));
    FunctorEvent event;
    // A std::runtime_error leaves execute(), so after is never called. deliver() would lose the
    // trace with the exception, hence the local event.
    EXPECT_THROW(ended.execute(event), std::runtime_error);
    EXPECT_EQ(event.calls, Calls{"standard"});
    // The mutex was released on the way out.
    EXPECT_TRUE(std::async(std::launch::async, [&] {
                    // Tried from another thread, because a mutex that its owner may lock again
                    // would let this thread in even if it were still held. The unlock has to
                    // happen on the thread that got the lock.
                    const bool entered = ended.getMutex().tryLock();
                    if (entered)
                        ended.getMutex().unlock();
                    return entered;
                }).get());
}

TEST(FunctorList, RemoveEmptiesEntriesThatTheNextDeliveryUnlinks)
{
    Recorder a("a"), b("b");
    List list(false);
    list.add_W(listen(a));
    list.add_W(listen(a, &Recorder::other));
    list.add_W(listen(b));
    list.add_W(listen(a));

    // Entries 1 and 4 match and are emptied; entry 2 has the same target but another member
    // function. The count goes from 4 to 2 only with the delivery.
    list.remove(&a, &Recorder::onEvent); // both equal functors go
    EXPECT_EQ(list.getEntryCount(), 4u);
    EXPECT_EQ(deliver(list), (Calls{"a-other", "b"}));
    EXPECT_EQ(list.getEntryCount(), 2u);

    list.remove(&a, &Recorder::other);
    list.remove(&b, &Recorder::onEvent);
    EXPECT_FALSE(list.hasValidListeners());
    // A delivery that finds nobody to call still unlinks the emptied entries.
    EXPECT_TRUE(deliver(list).empty());
    EXPECT_EQ(list.getEntryCount(), 0u);
}

TEST(FunctorList, DuplicatesAreRefusedOnlyByACheckingList)
{
    Recorder a("a");
    List checking(true);
    checking.add_W(listen(a));
    // Kept in a variable to see who owns the functor after the refusal: std::move alone transfers
    // nothing, and the list throws before it takes over.
    auto duplicate = listen(a);
    EXPECT_TRUE(testsupport::raises([&] { checking.add_W(std::move(duplicate)); }, cat::MSG_FunctorAlreadyInList));
    EXPECT_NE(duplicate, nullptr); // still the caller's
    checking.add_W(listen(a, &Recorder::other));
    EXPECT_EQ(deliver(checking), (Calls{"a", "a-other"}));

    List open(false);
    open.add_W(listen(a));
    open.add_W(listen(a));
    EXPECT_EQ(deliver(open), (Calls{"a", "a"}));
}

// A listener that works on the very list that is calling it: it removes itself, starts a second
// delivery inside the first, or adds another listener. This needs a list that can be entered again
// on the same thread.
class SelfRemover {
public:
    explicit SelfRemover(List& list) : list_(list) {}
    bool onEvent(FunctorEvent& event)
    {
        event.calls.push_back("remover");
        if (removeSelf)
            list_.remove(this, &SelfRemover::onEvent);
        if (nestedDelivery) {
            // Cleared before the nested delivery, so onEvent could not start a third one if it
            // were called again. The removal above has already emptied the entry that the nested
            // delivery meets.
            nestedDelivery = false;
            list_.execute(event);
        }
        return true;
    }
    bool addLate(FunctorEvent& event)
    {
        event.calls.push_back("adder");
        if (late) {
            list_.add_W(listen(*late));
            // Adds the late listener once only. Otherwise each delivery would make the list
            // longer.
            late = nullptr;
        }
        return true;
    }
    bool removeSelf = true;
    bool nestedDelivery = false;
    Recorder* late = nullptr;

private:
    List& list_;
};

// Reads its own state after its call: freeing it while it runs is a use after free.
class ProbeFunctor : public Functor1<SelfRemover, bool, FunctorEvent&> {
public:
    using MemberFunctor::MemberFunctor;
    bool executeIfValid(FunctorEvent& event) override
    {
        const bool called = MemberFunctor::executeIfValid(event);
        // Touches the functor after the listener has returned, when a removal during the call has
        // already emptied its entry.
        completedCalls_ += called ? 1 : 0;
        event.calls.push_back("probe done " + std::to_string(completedCalls_));
        return called;
    }

private:
    int completedCalls_ = 0;
};

TEST(FunctorList, AListenerThatRemovesItselfIsFreedOnlyAfterItsCall)
{
    Recorder after("after");
    List list(false);
    SelfRemover remover(list);
    list.add_W(std::make_unique<ProbeFunctor>(&remover, &SelfRemover::onEvent));
    list.add_W(listen(after));
    EXPECT_EQ(deliver(list), (Calls{"remover", "probe done 1", "after"}));
    // The entry is unlinked by the same delivery that made the call, once the functor has
    // returned.
    EXPECT_EQ(list.getEntryCount(), 1u);
    EXPECT_EQ(deliver(list), Calls{"after"});
}

TEST(FunctorList, ANestedDeliverySkipsAListenerThatRemovedItselfInTheOuterCall)
{
    Recorder after("after");
    List list(false);
    SelfRemover remover(list);
    remover.nestedDelivery = true;
    list.add_W(std::make_unique<ProbeFunctor>(&remover, &SelfRemover::onEvent));
    list.add_W(listen(after));
    // The nested delivery skips the emptied entry and calls after. Then the probe finishes, and
    // the outer delivery calls after a second time.
    EXPECT_EQ(deliver(list), (Calls{"remover", "after", "probe done 1", "after"}));
    EXPECT_EQ(list.getEntryCount(), 1u);
}

TEST(FunctorList, AListenerAddedDuringADeliveryIsCalledInTheSameDelivery)
{
    Recorder late("late");
    List list(false);
    SelfRemover adder(list);
    adder.late = &late;
    list.add_W(std::make_unique<Functor1<SelfRemover, bool, FunctorEvent&>>(&adder, &SelfRemover::addLate));
    // The delivery walks the live list and not a copy taken at the start, so it still reaches an
    // entry added at the end.
    EXPECT_EQ(deliver(list), (Calls{"adder", "late"}));
    EXPECT_EQ(deliver(list), (Calls{"adder", "late"}));
}

TEST(FunctorList, AWeakPureListenerDestroyedDuringItsOwnCallIsDroppedAfterwards)
{
    Recorder after("after");
    List list(false);
    auto* target = new PureTarget;
    target->destroySelf = true;
    list.add_W(std::make_unique<WeakPureFunctor1<PureTarget, bool, FunctorEvent&>>(target, &PureTarget::onEvent));
    list.add_W(listen(after));
    // Here cutLink runs on the thread that is making the call, so it must not wait for that call
    // to end. The entry is invalid afterwards, and the next delivery leaves it out.
    EXPECT_EQ(deliver(list), (Calls{"pure", "after"}));
    EXPECT_EQ(deliver(list), Calls{"after"});
    EXPECT_EQ(list.getEntryCount(), 1u);
}

} // namespace
