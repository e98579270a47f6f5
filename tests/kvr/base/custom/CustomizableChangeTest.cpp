#include "kvr/base/custom/CustomizableChange.h"

#include "kvr/base/Messages.h"
#include "kvr/base/custom/CustomizableChangeSender.h"
#include "kvr/base/custom/Modifiable.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/pointer/ReadWriteMutex.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/base/thread/Event.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Iid;

// The event classes as a family, up to the change of a customizable object.
TEST(Event, EachClassAcceptsItsOwnAndItsBasesUids)
{
    const Iid sender(0, 7), originator(0, 9);
    const Notification notification(sender, originator);
    const ModificationEvent modification(sender, originator, 1, 2);
    const ChangeEvent change(sender, originator, -1);
    const CustomizableChange customizable(sender, originator, 2);
    struct Case {
        const Event& event;
        kvr::Uid uid;
        std::u16string name;
        std::vector<kvr::Uid> accepted;
    };
    const Case cases[] = {
        {notification, 0x2002C, u"Notification", {0x2002C, 0x20001}},
        {modification, 0x2003E, u"ModificationEvent", {0x2003E, 0x2002C, 0x20001}},
        {change, 0x20034, u"ChangeEvent", {0x20034, 0x2003E, 0x2002C, 0x20001}},
        {customizable, 0x20041, u"CustomizableChange", {0x20041, 0x20033, 0x2002C, 0x20001}},
    };
    const std::vector<kvr::Uid> all{0x20041, 0x20034, 0x2003E, 0x20033, 0x2002C, 0x20001};
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        EXPECT_EQ(c.event.getUid(), c.uid);
        EXPECT_EQ(c.event.getTypeName(), c.name);
        for (kvr::Uid uid : all)
            EXPECT_EQ(c.event.isOfType(uid), std::find(c.accepted.begin(), c.accepted.end(), uid) != c.accepted.end())
                << std::hex << c.uid << " asked for " << uid;
        EXPECT_TRUE(c.event.isOfType(kvr::Cloneable::uid));
        EXPECT_FALSE(c.event.isOfType(0x20089));
    }
}

TEST(Event, TextForms)
{
    const Iid sender(0, 7), originator(0, 9);
    const Notification plain(Iid::null(), Iid::null());
    const Notification full(sender, 0x20018, originator);
    const Notification originatorOnly(Iid::null(), originator);
    const ChangeEvent empty(Iid::null(), Iid::null(), -1);
    const ChangeEvent named(sender, originator, 3, u"item", u"key", u"", u"", u"last");
    const ModificationEvent modification(3, sender, Iid::null(), 1, 2);
    const CustomizableChange customizable(sender, originator, 4);
    const CustomizableChange ofElement(Iid::null(), Iid::null(), u"size", 4);
    struct Case {
        const Event& event;
        std::u16string text;
    };
    const Case cases[] = {
        {plain, u"Notification"},
        {full, u"Notification, Sender = Iid(0.7), SenderClassUid = 131096, Originator = Iid(0.9)"},
        {originatorOnly, u"Notification, Originator = Iid(0.9)"},
        {empty, u"ChangeEvent: -1, \"\", \"\", \"\", \"\", \"\"Notification"},
        {named, u"ChangeEvent: 3, \"item\", \"key\", \"\", \"\", \"last\"Notification, Sender = Iid(0.7), "
                u"Originator = Iid(0.9)"},
        {modification, u"Notification, Sender = Iid(0.7)"},
        {customizable, u"CompositeNotification, Sender = Iid(0.7), Originator = Iid(0.9)"},
        {ofElement, u"CompositeNotification, Path = L\"size\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        WStringWriter writer;
        c.event.describe(writer);
        EXPECT_EQ(writer.getWString(), c.text);
    }
}

TEST(CustomizableChange, CarriesItsKindAndTheChangedElementAndTranslatesNothing)
{
    const Iid sender(0, 7), originator(0, 9);
    CustomizableChange change(sender, originator, u"size", 3);
    change.prependPathName(u"settings");
    EXPECT_EQ(change.getKind(), 3);
    EXPECT_EQ(change.getPath().toWString(), u"settings.size");
    EXPECT_FALSE(CustomizableChange(sender, originator, 3).hasPath());

    const SmartPointer<Notification> copy = cloneNotification(change);
    const auto& copied = eventCast<CustomizableChange>(static_cast<const Event&>(*copy));
    EXPECT_EQ(copied.getKind(), 3);
    EXPECT_EQ(copied.getPath().toWString(), u"settings.size");
    EXPECT_EQ(copied.getOriginator(), originator);

    const auto e = testsupport::raisedBy([&] { change.translateModification(4); });
    EXPECT_TRUE(e) << "a plain change knows no modification";
    if (e) {
        EXPECT_TRUE(e->matches(&cat::MSG_CanNotTranslateModification, &cat::FNC_translateModification,
                               &cat::CLS_CustomizableChange, nullptr, 0, 0));
        EXPECT_EQ(e->getReason(), u"Can not translate modification.");
    }

    // A class that knows the modifications answers them.
    struct Known : CustomizableChange {
        using CustomizableChange::CustomizableChange;
        std::int32_t translateModification(std::int32_t modification) const override
        {
            return modification == 4 ? 0 : CustomizableChange::translateModification(modification);
        }
    };
    const Known known(sender, originator, 1);
    const CustomizableChange& asBase = known;
    EXPECT_EQ(asBase.translateModification(4), 0);
    EXPECT_TRUE(
        testsupport::raises([&] { asBase.translateModification(5); }, kvr::base::cat::MSG_CanNotTranslateModification));
}

TEST(CustomizableChangeSender, DeliversBuiltChangesOnlyOnceSomebodyListens)
{
    struct Sender : CustomizableChangeSender {
        using CustomizableChangeSender::addListener;
    };
    struct Listener {
        bool onChange(CustomizableChange& change)
        {
            kinds.push_back(change.getKind());
            return true;
        }
        std::vector<int> kinds;
    };
    Sender sender;
    Listener listener;
    const SmartPointer<CustomizableChange> first(new CustomizableChange(Iid(0, 7), Iid::null(), 1));
    sender.send(*first);
    EXPECT_FALSE(sender.hasValidListeners());

    sender.addListener(&listener, &Listener::onChange);
    const SmartPointer<CustomizableChange> silent(new CustomizableChange(Iid(0, 7), Iid::silent(), 2));
    sender.send(*first);
    sender.send(*silent); // built by its sender, so it is delivered as it is
    EXPECT_EQ(listener.kinds, (std::vector<int>{1, 2}));
}

TEST(Modifiable, CopiesTheFlagButNotTheLock)
{
    Modifiable original;
    EXPECT_FALSE(original.isModified());
    original.setModified();
    ReadWriteMutex::ExclusiveGuard locked(original.getReadWriteMutex());
    Modifiable copy(original);
    EXPECT_TRUE(copy.isModified());
    EXPECT_EQ(copy.getReadWriteMutex().getWritersGate().getCount(), 0);
}

} // namespace
