#pragma once
// Event routers: the bridge from framework events, delivered synchronously on the
// sender's thread, to handlers of GUI objects, which run on the GUI thread.
//
// A router listens to a sender. For each event it sets the event's forwarded flag
// and posts a RoutedEvent to itself; the GUI thread later hands the event to the
// receiver's handler. Events posted from one thread reach the handler in posting
// order; each sent event gives exactly one handler call.

#include "kvr/base/pointer/WeakPurePointer.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/base/thread/Functor.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/RoutedEvent.h"

#include <QCoreApplication>
#include <QObject>

#include <memory>

namespace kvr::ui::qt {

template <class Receiver, class Event>
class EventRouter : public kvr::base::WeakPureBody, public QObject {
public:
    using Handler = void (Receiver::*)(Event&);
    using Listener = kvr::base::WeakPureFunctor1<EventRouter, bool, Event&>;

    // Owned form: the owner keeps the router (in an AutoQPointer) and registers
    // makeListener() with the sender itself; before it deletes the router it removes
    // that listener from the sender.
    EventRouter(Handler handler, Receiver* receiver) : QObject(nullptr), receiver_(receiver), handler_(handler)
    {
        installEventFilter(this);
    }

    // Receiver-bound form: the router is a Qt child of the receiver (Qt deletes it
    // with the receiver) and registers itself with the public sender.
    template <class Sender>
    EventRouter(Sender& sender, Receiver* receiver, Handler handler)
        : QObject(receiver), receiver_(receiver), handler_(handler)
    {
        installEventFilter(this);
        sender.addListener(makeListener());
    }

    // Cuts the weak link first: no delivery reaches the router from here on, and a
    // delivery in progress is waited for.
    ~EventRouter() override { cutLink(); }

    // A listener that reaches the router through its weak link: invalid once the
    // router has gone, so the sender drops it at its next delivery.
    std::unique_ptr<typename kvr::base::EventSupport<Event>::Listener> makeListener()
    {
        return std::make_unique<Listener>(this, &EventRouter::routeEvent);
    }

    // On the sender's thread: marks the event and queues it for the GUI thread.
    bool routeEvent(Event& event)
    {
        event.setFlags(event.getFlags() | kvr::base::Event::forwardedFlag);
        QCoreApplication::postEvent(this, new RoutedEvent(&event));
        return true;
    }

    // On the GUI thread: routed events go to the handler; everything else passes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (static_cast<quint16>(event->type()) < static_cast<quint16>(RoutedEvent::routedType))
            return false;
        guardQtEntryDropping("EventRouter::eventFilter", [this, event] { deliver(*static_cast<RoutedEvent*>(event)); });
        return true;
    }

    Receiver* getReceiver() const { return receiver_; }

private:
    void deliver(const RoutedEvent& routedEvent)
    {
        const kvr::base::SmartPointer<kvr::base::Event> carried = routedEvent.getEvent();
        if (!carried)
            return; // the event was being destroyed when it was routed: nothing to hand on
        (receiver_->*handler_)(kvr::base::eventCast<Event>(*carried));
    }

    Receiver* receiver_;
    Handler handler_;
};

} // namespace kvr::ui::qt
