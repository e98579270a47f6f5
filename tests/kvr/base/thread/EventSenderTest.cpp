/*
 * Checks events and their senders: what a copy keeps, who receives a sent event, how long the
 * event lives, and what happens when a listener or the last sender goes away. CountingSender hands
 * sendNew a factory lambda and counts its runs, which shows whether an event was built at all.
 * Listener records the indexes it receives and can keep the event or delete the sender from inside
 * the callback. The last test looks at the event-posting thread that the senders' supports hold
 * between them.
 */
#include "kvr/base/thread/EventSender.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/Writer.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Iid;

TEST(Event, CopiesDropTheForwardedFlagAndKeepEverythingElse)
{
    const Iid sender(0, 7), originator(0, 9);
    // The forwarded flag is combined with 3 so that one value shows both effects: the copy answers
    // 3, while the original still has the flag and the 3.
    ChangeEvent original(Event::forwardedFlag | 3, sender, originator, 5, u"item", u"key", u"", u"", u"last");
    std::unique_ptr<kvr::Cloneable> copy = original.clone();
    const ChangeEvent& change = eventCast<ChangeEvent>(static_cast<const Event&>(*downcast<Event>(copy.get())));
    EXPECT_EQ(change.getFlags(), 3);
    EXPECT_EQ(change.getSender(), sender);
    EXPECT_EQ(change.getOriginator(), originator);
    EXPECT_EQ(change.getIndex(), 5);
    // No second index was passed above, and an event then answers 0.
    EXPECT_EQ(change.getIndex2(), 0);
    EXPECT_EQ(change.getText(0), u"item");
    EXPECT_EQ(change.getText(4), u"last");
    EXPECT_EQ(original.getFlags(), Event::forwardedFlag | 3);

    const ModificationEvent withClass(sender, 0x20018, originator, 1, 2);
    EXPECT_EQ(ModificationEvent(withClass).getSenderClassUid(), 0x20018);
    EXPECT_EQ(ModificationEvent(withClass).getIndex2(), 2);
    // eventCast checks the real type of the event: a ModificationEvent asked for as a ChangeEvent
    // throws and gives no reference.
    EXPECT_THROW(eventCast<ChangeEvent>(static_cast<const Event&>(withClass)), kvr::FatalException);
}

// Counts the events it builds.
class CountingSender : public PublicEventSender<ChangeEvent> {
public:
    void sendChange(const Iid& originator, int index)
    {
        // The lambda runs only when sendNew needs an event, so built counts events and not calls
        // of sendChange.
        sendNew(originator, [&] {
            ++built;
            return new ChangeEvent(Iid::null(), originator, index);
        });
    }
    // Counts entries, emptied ones included, and answers 0 while the sender has no support yet.
    std::size_t entryCount() const
    {
        auto support = getSupport();
        return support ? support->getList().getEntryCount() : 0;
    }
    int built = 0;
};

class Listener {
public:
    bool onChange(ChangeEvent& event)
    {
        indexes.push_back(event.getIndex());
        // Takes a reference of its own, so the event outlives the delivery. The next event
        // replaces it.
        if (keep)
            kept = SmartPointer<ChangeEvent>(&event);
        // Deletes the sender while its delivery is still on the stack. Clearing the pointer
        // prevents a second delete if this listener is called again.
        if (destroySender) {
            delete destroySender;
            destroySender = nullptr;
        }
        return false; // the answer does not matter
    }
    std::vector<int> indexes;
    bool keep = false;
    SmartPointer<ChangeEvent> kept;
    CountingSender* destroySender = nullptr;
};

TEST(EventSender, BuildsAnEventOnlyForValidListenersAndNeverForTheSilentOriginator)
{
    CountingSender sender;
    Listener listener;
    sender.sendChange(Iid::null(), 1);
    EXPECT_EQ(sender.built, 0);
    EXPECT_FALSE(sender.hasValidListeners());

    sender.addListener(&listener, &Listener::onChange);
    // There is a valid listener now, so it is the silent originator alone that prevents the event.
    sender.sendChange(Iid::silent(), 2);
    EXPECT_EQ(sender.built, 0);
    sender.sendChange(Iid(0, 42), 3);
    sender.sendChange(Iid::null(), 4);
    EXPECT_EQ(sender.built, 2);
    EXPECT_EQ(listener.indexes, (std::vector<int>{3, 4}));

    sender.removeListener(&listener, &Listener::onChange);
    EXPECT_FALSE(sender.hasValidListeners());
    // Removing only empties the entry. It stays linked until a delivery unlinks it, so the count
    // is still 1 with no valid listener left.
    EXPECT_EQ(sender.entryCount(), 1u);
    sender.sendChange(Iid::null(), 5);
    EXPECT_EQ(sender.built, 2);
    EXPECT_EQ(listener.indexes.size(), 2u);
}

TEST(EventSender, DeliversToEveryRegistrationInOrderAndLetsListenersKeepTheEvent)
{
    PublicChangeEventSender sender;
    Listener first, second;
    first.keep = true;
    sender.addListener(&first, &Listener::onChange);
    sender.addListener(&second, &Listener::onChange);
    sender.addListener(&first, &Listener::onChange); // no duplicate check
    sender.sendChangeEvent(Iid(0, 7), 0x20018, Iid(0, 9), 8, 9, u"name", u"key");
    // first is registered before and after second, so one send with index 8 reaches it twice.
    EXPECT_EQ(first.indexes, (std::vector<int>{8, 8}));
    EXPECT_EQ(second.indexes, (std::vector<int>{8}));
    ASSERT_TRUE(first.kept.isValid());
    EXPECT_EQ(first.kept->getReferenceCount(), 1u); // the sender released its own
    EXPECT_EQ(first.kept->getIndex2(), 9);
    EXPECT_EQ(first.kept->getText(1), u"key");
    EXPECT_EQ(first.kept->getSenderClassUid(), 0x20018);

    sender.sendChangeEvent(Event::forwardedFlag, Iid(0, 7), Iid(0, 9), 10);
    // The second send replaced the kept event, so these are the flags of the new one.
    EXPECT_EQ(first.kept->getFlags(), Event::forwardedFlag);
}

TEST(EventSender, AListenerMayDestroyTheSenderThatCallsIt)
{
    auto* sender = new CountingSender;
    Listener destroyer, after;
    destroyer.destroySender = sender;
    sender->addListener(&destroyer, &Listener::onChange);
    sender->addListener(&after, &Listener::onChange);
    // destroyer runs first and deletes the sender, yet after must still get index 1: the list has
    // to survive until the delivery is over. The test needs no delete of its own.
    sender->sendChange(Iid::null(), 1);
    EXPECT_EQ(destroyer.indexes, std::vector<int>{1});
    EXPECT_EQ(after.indexes, std::vector<int>{1});
}

TEST(EventSender, ACopyStartsWithoutListeners)
{
    CountingSender sender;
    Listener listener;
    sender.addListener(&listener, &Listener::onChange);
    CountingSender copy(sender);
    EXPECT_FALSE(copy.hasValidListeners());
    EXPECT_TRUE(sender.hasValidListeners());
}

TEST(EventSender, TheEventPostingThreadLivesFromTheFirstSupportToTheLast)
{
    // The weak pointer tells whether the poster is gone without keeping it alive. The strong one
    // keeps the thread body readable after the poster has ended.
    WeakPointer<EventPostThread> watcher;
    SmartPointer<ThreadImp> thread;
    {
        CountingSender first, second;
        Listener listener;
        // Adding a listener gives a sender its support, and each support holds the poster. Two
        // supports and the local pointer make the 3 references.
        first.addListener(&listener, &Listener::onChange);
        second.addListener(&listener, &Listener::onChange);
        SmartPointer<EventPostThread> poster = EventPostThread::instance();
        EXPECT_EQ(poster->getReferenceCount(), 3u); // this test's and one per support
        watcher = poster;
        thread = poster->getThread().getBody();
        EXPECT_TRUE(thread->isRunning());
    }
    EXPECT_FALSE(watcher.lock().isValid());
    EXPECT_FALSE(thread->isRunning());
}

} // namespace
