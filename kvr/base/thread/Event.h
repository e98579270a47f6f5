/*
 * Carries data from a sender to listeners in a chain of classes, where each level adds to its
 * parent: flags, then identities, then two indexes, then five texts. Apart from the flags, the
 * data has no setter and stays as constructed. Listeners receive an Event, ask isOfType for its
 * class and use eventCast to reach the data. Copies are made through doClone, which the derived
 * classes override to keep their full type.
 */
#pragma once
// Events: counted, cloneable announcements that senders deliver to their listeners.

#include "kvr/Identifiable.h"
#include "kvr/Iid.h"
#include "kvr/NonCopyable.h"
#include "kvr/base/pointer/SmartBody.h"

#include <array>
#include <cstdint>
#include <string>

namespace kvr::base {

// A forward declaration is enough, as describe takes the writer by reference.
class Writer;

class Event : public SmartBody, public Cloneable, private NonAssignable {
public:
    static constexpr Uid uid = 0x20001;
    // Set by a GUI-side router on an event it has forwarded; never copied.
    static constexpr std::int32_t forwardedFlag = 4;

    explicit Event(std::int32_t flags = 0) : flags_(flags) {}
    // Clearing the bit makes a copy count as not yet forwarded: flags 5 become 1, since 5 & ~4 is
    // 1. The bases are named because a hand-written copy constructor would otherwise
    // default-construct them.
    Event(const Event& other) : SmartBody(other), Cloneable(other), NonAssignable(other), flags_(other.flags_ & ~forwardedFlag) {}

    Uid getUid() const override { return uid; }
    // Each class tests its own uid and then asks its parent, so a ChangeEvent also answers true
    // for the uids of ModificationEvent, Notification and Event.
    bool isOfType(Uid u) const override { return u == uid || Cloneable::isOfType(u); }
    std::u16string getTypeName() const override { return u"Event"; }
    using Cloneable::clone;

    // Writes the event's text form through the writer's encoder, piece by piece.
    virtual void describe(Writer& writer) const;

    std::int32_t getFlags() const { return flags_; }
    // Replaces the whole set. To add one bit, combine it with getFlags first.
    void setFlags(std::int32_t flags) { flags_ = flags; }

private:
    std::int32_t flags_;
};

// An event with the identity of the object that sent it and of whoever caused it.
class Notification : public Event {
public:
    static constexpr Uid uid = 0x2002C;

    // The position of the integer picks the constructor: in front it means flags, after the sender
    // it means the sender's class uid.
    Notification(std::int32_t flags, const Iid& sender, const Iid& originator)
        : Event(flags), sender_(sender), originator_(originator)
    {
    }
    Notification(const Iid& sender, const Iid& originator) : Notification(0, sender, originator) {}
    Notification(const Iid& sender, std::int32_t senderClassUid, const Iid& originator)
        : Event(0), sender_(sender), senderClassUid_(senderClassUid), originator_(originator)
    {
    }
    // The default copy still runs Event's copy constructor, so the forwarded bit is dropped here
    // too.
    Notification(const Notification& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Event::isOfType(u); }
    std::u16string getTypeName() const override { return u"Notification"; }
    void describe(Writer& writer) const override;

    const Iid& getSender() const { return sender_; }
    std::int32_t getSenderClassUid() const { return senderClassUid_; }
    const Iid& getOriginator() const { return originator_; }

protected:
    // A further derived class needs its own override; without one its clones would be plain
    // Notifications and lose the added fields.
    Notification* doClone() const override { return new Notification(*this); }

private:
    Iid sender_;
    // Zero stands for a class not given, and describe then omits it.
    std::int32_t senderClassUid_ = 0;
    Iid originator_;
};

// Adds two indexes that the sender defines; they are neither checked nor interpreted here.
class ModificationEvent : public Notification {
public:
    static constexpr Uid uid = 0x2003E;

    ModificationEvent(const Iid& sender, const Iid& originator, std::int32_t index, std::int32_t index2)
        : Notification(sender, originator), index_(index), index2_(index2)
    {
    }
    ModificationEvent(const Iid& sender, std::int32_t senderClassUid, const Iid& originator, std::int32_t index,
                      std::int32_t index2)
        : Notification(sender, senderClassUid, originator), index_(index), index2_(index2)
    {
    }
    ModificationEvent(std::int32_t flags, const Iid& sender, const Iid& originator, std::int32_t index,
                      std::int32_t index2)
        : Notification(flags, sender, originator), index_(index), index2_(index2)
    {
    }
    ModificationEvent(const ModificationEvent& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Notification::isOfType(u); }
    std::u16string getTypeName() const override { return u"ModificationEvent"; }

    std::int32_t getIndex() const { return index_; }
    std::int32_t getIndex2() const { return index2_; }

protected:
    ModificationEvent* doClone() const override { return new ModificationEvent(*this); }

private:
    std::int32_t index_;
    std::int32_t index2_;
};

// A modification described in the sender's own terms by five texts (for example
// the changed item's name and the changed key); senders leave unused ones empty.
class ChangeEvent : public ModificationEvent {
public:
    static constexpr Uid uid = 0x20034;
    using Texts = std::array<std::u16string, 5>;

    // The second index is fixed at 0. The texts are taken by value and moved, so a temporary
    // string is not copied, and trailing ones may be omitted.
    ChangeEvent(const Iid& sender, const Iid& originator, std::int32_t index, std::u16string text1 = {},
                std::u16string text2 = {}, std::u16string text3 = {}, std::u16string text4 = {},
                std::u16string text5 = {})
        : ModificationEvent(sender, originator, index, 0),
          texts_{std::move(text1), std::move(text2), std::move(text3), std::move(text4), std::move(text5)}
    {
    }
    // The only constructor of this class that accepts a second index.
    ChangeEvent(const Iid& sender, std::int32_t senderClassUid, const Iid& originator, std::int32_t index,
                std::int32_t index2, std::u16string text1 = {}, std::u16string text2 = {}, std::u16string text3 = {},
                std::u16string text4 = {}, std::u16string text5 = {})
        : ModificationEvent(sender, senderClassUid, originator, index, index2),
          texts_{std::move(text1), std::move(text2), std::move(text3), std::move(text4), std::move(text5)}
    {
    }
    ChangeEvent(std::int32_t flags, const Iid& sender, const Iid& originator, std::int32_t index,
                std::u16string text1 = {}, std::u16string text2 = {}, std::u16string text3 = {},
                std::u16string text4 = {}, std::u16string text5 = {})
        : ModificationEvent(flags, sender, originator, index, 0),
          texts_{std::move(text1), std::move(text2), std::move(text3), std::move(text4), std::move(text5)}
    {
    }
    ChangeEvent(const ChangeEvent& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ModificationEvent::isOfType(u); }
    std::u16string getTypeName() const override { return u"ChangeEvent"; }
    void describe(Writer& writer) const override;

    // Text 0 to 4.
    const std::u16string& getText(std::size_t number) const { return texts_.at(number); }
    // The reference points into the event and is valid only as long as the event lives.
    const Texts& getTexts() const { return texts_; }

protected:
    ChangeEvent* doClone() const override { return new ChangeEvent(*this); }

private:
    Texts texts_;
};

// Verified downcast of an event to its concrete class: another class is the fatal
// "Pointer downcast fails.".
template <class T>
T& eventCast(Event& event)
{
    // The result is the same event, not a copy, so the caller must keep that event alive while
    // using it.
    return *kvr::downcast<T>(&event);
}
// Keeps a const event const, so a listener given one cannot reach setFlags through the cast.
template <class T>
const T& eventCast(const Event& event)
{
    return *kvr::downcast<const T>(&event);
}

} // namespace kvr::base
