#include "support/GuiTestSupport.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/ui/qt/AutoQPointer.h"
#include "kvr/ui/qt/EventRouter.h"
#include "kvr/ui/qt/Timer.h"

#include <QObject>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

using kvr::base::ChangeEvent;
using kvr::ui::qt::AutoQPointer;
using kvr::ui::qt::EventRouter;
using kvr::ui::qt::RoutedEvent;

// A sender that shows how many listener entries it still lists.
class Sender : public kvr::base::PublicChangeEventSender {
public:
    std::size_t entryCount() const
    {
        const auto support = getSupport();
        return support ? support->getList().getEntryCount() : 0;
    }
    void sendFrom(int thread, int sequence) const
    {
        sendChangeEvent(id, originator, sequence, std::u16string(1, static_cast<char16_t>(u'0' + thread)));
    }

    kvr::Iid id;
    kvr::Iid originator;
};

struct Call {
    std::thread::id thread;
    int sender;
    int sequence;
    bool forwarded;
};

class Receiver : public QObject {
public:
    void onChange(ChangeEvent& event)
    {
        sink->push_back({std::this_thread::get_id(), event.getText(0)[0] - u'0', event.getIndex(),
                         (event.getFlags() & kvr::base::Event::forwardedFlag) != 0});
        if (throwOnNext) {
            throwOnNext = false;
            throw kvr::Exception(kvr::LogTextBase(&kvr::cat::MSG_WrongFormat),
                                 KVR_SITE(kvr::cat::FNC_write, kvr::cat::CLS_Log));
        }
    }

    std::vector<Call> calls;
    std::vector<Call>* sink = &calls; // where the calls are recorded
    bool throwOnNext = false;
};

using Router = EventRouter<Receiver, ChangeEvent>;

TEST(EventRouter, EventsFromFourThreadsReachTheGuiThreadInOrderAndExactlyOnce)
{
    constexpr int threads = 4;
    constexpr int perThread = 2500;
    Sender sender;
    Receiver receiver;
    new Router(sender, &receiver, &Receiver::onChange);

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&sender, t] {
            for (int i = 0; i < perThread; ++i)
                sender.sendFrom(t, i);
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(receiver.calls.empty()) << "handlers run only when the GUI thread returns to its event loop";

    kvr::test::processEventsUntil([&] { return receiver.calls.size() >= threads * perThread; });
    QApplication::processEvents();
    ASSERT_EQ(receiver.calls.size(), static_cast<std::size_t>(threads * perThread));
    std::array<int, threads> next{};
    for (const Call& call : receiver.calls) {
        ASSERT_EQ(call.thread, std::this_thread::get_id());
        ASSERT_EQ(call.sequence, next[call.sender]++) << "sender " << call.sender;
        ASSERT_TRUE(call.forwarded);
    }
}

TEST(EventRouter, NoCallAfterTheReceiverIsGoneAndTheStaleListenerIsDropped)
{
    Sender sender;
    std::vector<Call> calls; // outlives the receiver
    auto* receiver = new Receiver;
    receiver->sink = &calls;
    new Router(sender, receiver, &Receiver::onChange);
    Receiver survivor;
    new Router(sender, &survivor, &Receiver::onChange);
    std::thread([&] {
        for (int i = 0; i < 100; ++i)
            sender.sendFrom(0, i);
    }).join();
    delete receiver; // the router and its queued events go with it
    kvr::test::processEventsUntil([&] { return survivor.calls.size() >= 100; });
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(survivor.calls.size(), 100u);

    EXPECT_EQ(sender.entryCount(), 2u);
    sender.sendFrom(0, 100);
    EXPECT_EQ(sender.entryCount(), 1u);
}

TEST(EventRouter, OwnedRouterStopsWithItsOwner)
{
    Sender sender;
    Receiver receiver;
    AutoQPointer<Router> router(new Router(&Receiver::onChange, &receiver));
    sender.addListener(router->makeListener());
    sender.sendFrom(1, 0);
    kvr::test::processEventsUntil([&] { return !receiver.calls.empty(); });
    ASSERT_EQ(receiver.calls.size(), 1u);

    sender.sendFrom(1, 1); // queued, then discarded with the router
    router.reset();
    QApplication::processEvents();
    EXPECT_FALSE(sender.hasValidListeners());
    sender.sendFrom(1, 2);
    QApplication::processEvents();
    EXPECT_EQ(receiver.calls.size(), 1u);
}

TEST(EventRouter, AFailingHandlerDoesNotStopLaterEvents)
{
    Sender sender;
    Receiver receiver;
    new Router(sender, &receiver, &Receiver::onChange);
    receiver.throwOnNext = true;
    sender.sendFrom(0, 0);
    sender.sendFrom(0, 1);
    kvr::test::processEventsUntil([&] { return receiver.calls.size() >= 2; });
    EXPECT_EQ(receiver.calls.size(), 2u);
}

TEST(EventRouter, FilterPassesOrdinaryEventsAndConsumesRoutedOnes)
{
    Receiver receiver;
    Router router(&Receiver::onChange, &receiver);
    QEvent ordinary(static_cast<QEvent::Type>(999));
    EXPECT_FALSE(router.eventFilter(&router, &ordinary));

    // A routed event that carries nothing is consumed without a call.
    RoutedEvent empty(nullptr);
    EXPECT_TRUE(router.eventFilter(&router, &empty));
    EXPECT_TRUE(receiver.calls.empty());
}

// An event that tries to be routed while it is being destroyed.
class DyingEvent : public ChangeEvent {
public:
    DyingEvent(bool& carried) : ChangeEvent(kvr::Iid(), kvr::Iid(), 0), carried_(carried) {}
    ~DyingEvent() override { carried_ = RoutedEvent(this).getEvent().isValid(); }

private:
    bool& carried_;
};

TEST(RoutedEvent, CarriesACountedReferenceButNeverADyingEvent)
{
    kvr::base::SmartPointer<ChangeEvent> event(new ChangeEvent(kvr::Iid(), kvr::Iid(), 0));
    {
        RoutedEvent routed(event.get());
        EXPECT_EQ(routed.type(), static_cast<QEvent::Type>(1000));
        EXPECT_EQ(event->getReferenceCount(), 2u);
        EXPECT_EQ(routed.getEvent().get(), event.get());
    }
    EXPECT_EQ(event->getReferenceCount(), 1u);

    bool carried = true;
    kvr::base::SmartPointer<DyingEvent>(new DyingEvent(carried)).release();
    EXPECT_FALSE(carried);
}

// Counts the single shots that reach it.
class ShotCounter : public QObject {
    Q_OBJECT

public slots:
    void shot() { ++shots; }

public:
    int shots = 0;
};

TEST(Timer, SingleShotFromAWorkerIsAnInternalErrorBeforeAnyTimerStarts)
{
    ShotCounter counter;
    EXPECT_NO_THROW(kvr::ui::qt::Timer::checkMainThread());
    int messageId = 0;
    std::thread([&] {
        try {
            kvr::ui::qt::Timer::singleShot(0, &counter, SLOT(shot()));
        } catch (const kvr::FatalException& e) {
            messageId = e.getMessageEntry()->id;
            EXPECT_EQ(e.getReason(), u"Internal error.");
            EXPECT_EQ(e.getFunctionName(), u"FNC_checkMainThread");
        }
    }).join();
    EXPECT_EQ(messageId, 15);

    kvr::ui::qt::Timer::singleShot(0, &counter, SLOT(shot()));
    kvr::test::processEventsUntil([&] { return counter.shots > 0; });
    EXPECT_EQ(counter.shots, 1) << "only the GUI thread's timer ran";
}

} // namespace

#include "EventRouterTest.moc"
