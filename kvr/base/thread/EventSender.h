#pragma once
// Event senders and their listener supports: events are delivered synchronously, on
// the sender's thread, to the listeners in the order they registered.

#include "kvr/Iid.h"
#include "kvr/base/thread/Event.h"
#include "kvr/base/thread/EventPostThread.h"
#include "kvr/base/thread/FunctorList.h"
#include "kvr/base/pointer/WeakPointer.h"

#include <memory>
#include <mutex>
#include <utility>

namespace kvr::base {

// The listeners of one sender, made when the first one registers. Every support
// keeps the event-posting thread alive.
template <class T>
class EventSupport : public SmartWeakBody, private NonCopyable {
public:
    using Listener = Functor1Base<bool, T&>;
    using List = FunctorList1<Listener>;

    EventSupport() : list_(false), eventPostThread_(EventPostThread::instance()) {}
    ~EventSupport() override { eventPostThread_.release(); }

    template <class R>
    void addListener(R* target, bool (R::*member)(T&))
    {
        addListener(std::make_unique<Functor1<R, bool, T&>>(target, member));
    }
    // Takes over the functor (for weakly held targets).
    void addListener(std::unique_ptr<Listener> functor)
    {
        MutexLocker locker(list_.getMutex());
        list_.add_W(std::move(functor));
    }
    template <class R>
    void removeListener(R* target, bool (R::*member)(T&))
    {
        list_.remove(target, member);
    }

    List& getList() { return list_; }

private:
    List list_;
    SmartPointer<EventPostThread> eventPostThread_;
};

// The sender part of an object that announces events of type T. Registration is the
// owner's business; PublicEventSender opens it to everybody. A copy of a sender has
// no listeners.
template <class T>
class EventSender {
public:
    using Support = EventSupport<T>;

    EventSender() = default;
    EventSender(const EventSender&) : EventSender() {}
    EventSender& operator=(const EventSender&) { return *this; }
    virtual ~EventSender() = default;

    bool hasValidListeners() const
    {
        SmartPointer<Support> support = getSupport();
        return support && support->getList().hasValidListeners();
    }

    // Delivers an event built elsewhere; nothing when nobody listens.
    void send(T& event) const
    {
        SmartPointer<Support> support = getSupport(); // the list outlives a listener that destroys the sender
        if (support && support->getList().hasValidListeners())
            support->getList().execute(event);
    }

    // Builds the event with make (returning a new T) only when somebody listens and
    // the originator is not the silent one.
    template <class Make>
    void sendNew(const Iid& originator, Make&& make) const
    {
        if (originator == Iid::silent())
            return;
        SmartPointer<Support> support = getSupport();
        if (!support || !support->getList().hasValidListeners())
            return;
        SmartPointer<T> event(std::forward<Make>(make)());
        if (support->getList().hasValidListeners())
            support->getList().execute(*event);
    }

protected:
    template <class R>
    void addListener(R* target, bool (R::*member)(T&))
    {
        makeSupport()->addListener(target, member);
    }
    void addListener(std::unique_ptr<typename Support::Listener> functor) { makeSupport()->addListener(std::move(functor)); }
    template <class R>
    void removeListener(R* target, bool (R::*member)(T&))
    {
        if (SmartPointer<Support> support = getSupport())
            support->removeListener(target, member);
    }

    SmartPointer<Support> getSupport() const
    {
        std::lock_guard lock(supportLock_);
        return support_;
    }

private:
    SmartPointer<Support> makeSupport()
    {
        std::lock_guard lock(supportLock_);
        if (!support_)
            support_ = SmartPointer<Support>(new Support);
        return support_;
    }

    mutable std::mutex supportLock_;
    SmartPointer<Support> support_;
};

template <class T>
class PublicEventSender : public EventSender<T> {
public:
    using EventSender<T>::addListener;
    using EventSender<T>::removeListener;
};

class ChangeEventSender : public EventSender<ChangeEvent> {
public:
    void sendChangeEvent(const Iid& sender, const Iid& originator, std::int32_t index, const std::u16string& text1 = {},
                         const std::u16string& text2 = {}, const std::u16string& text3 = {},
                         const std::u16string& text4 = {}, const std::u16string& text5 = {}) const
    {
        sendNew(originator, [&] { return new ChangeEvent(sender, originator, index, text1, text2, text3, text4, text5); });
    }
    void sendChangeEvent(const Iid& sender, std::int32_t senderClassUid, const Iid& originator, std::int32_t index,
                         std::int32_t index2, const std::u16string& text1 = {}, const std::u16string& text2 = {},
                         const std::u16string& text3 = {}, const std::u16string& text4 = {},
                         const std::u16string& text5 = {}) const
    {
        sendNew(originator, [&] {
            return new ChangeEvent(sender, senderClassUid, originator, index, index2, text1, text2, text3, text4, text5);
        });
    }
    void sendChangeEvent(std::int32_t flags, const Iid& sender, const Iid& originator, std::int32_t index,
                         const std::u16string& text1 = {}, const std::u16string& text2 = {},
                         const std::u16string& text3 = {}, const std::u16string& text4 = {},
                         const std::u16string& text5 = {}) const
    {
        sendNew(originator,
                [&] { return new ChangeEvent(flags, sender, originator, index, text1, text2, text3, text4, text5); });
    }
};

class PublicChangeEventSender : public ChangeEventSender {
public:
    using ChangeEventSender::addListener;
    using ChangeEventSender::removeListener;
};

} // namespace kvr::base
