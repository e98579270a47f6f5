/*
 * Checks the two-sided link between a child and its parent: the child knows its parent, the parent
 * lists its children, and a change made from one side has to show on the other. The tests link,
 * move, copy and destroy the two sides and look at both after the steps. Further tests cover the
 * packed usage byte, the creation of new children, changes during a notification, and type
 * identity.
 */
#include "kvr/base/data/LinkChild.h"
#include "kvr/base/data/LinkParent.h"
#include "kvr/base/Messages.h"

#include "support/LogRecorder.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kvr::base;
using testsupport::raisedBy;
using testsupport::raises;

// Supplies the path resolution a concrete parent needs, answering null because no test here
// resolves a path, and makes setNotificationBusy callable from the tests.
class Node : public LinkParent {
public:
    PathNode* resolvePathFrom(const ItemPath&, std::uint32_t) override { return nullptr; }
    using LinkParent::setNotificationBusy;
};

TEST(LinkUsage, KindAndBaseFlagShareOneByteWithoutDisturbingEachOther)
{
    LinkUsage usage(5, true);
    EXPECT_EQ(usage.getUsage(), 5);
    EXPECT_TRUE(usage.isBaseLink());
    // 127 fills the seven kind bits, so a write that spilled over or cleared its neighbour would
    // show in the base flag.
    usage.setUsage(127);
    EXPECT_EQ(usage.getUsage(), 127);
    EXPECT_TRUE(usage.isBaseLink());
    usage.setBaseLink(false);
    EXPECT_EQ(usage.getUsage(), 127);
    EXPECT_FALSE(usage.isBaseLink());
    usage.setUsage(200); // beyond the seven bits: only the kind bits are taken
    // 200 is 128 + 72, so the kind becomes 72. The dropped 128 must not reappear as the base flag,
    // which was cleared just before.
    EXPECT_EQ(usage.getUsage(), 200 & 0x7F);
    EXPECT_FALSE(usage.isBaseLink());
}

TEST(Link, BothSidesAgreeThroughLinkUnlinkAndRelink)
{
    Node first;
    Node second;
    LinkChild link(1);

    EXPECT_TRUE(link.link(&first, true));
    EXPECT_EQ(link.getParent(), &first);
    EXPECT_EQ(first.getLinkCount(), 1u);
    EXPECT_EQ(first.getLink(0), &link);
    EXPECT_EQ(first.getLink(1), nullptr);

    // Refused calls return false and leave both sides as they were: the same parent again, no
    // parent at all, or a child that is already listed.
    EXPECT_FALSE(link.link(&first, true)) << "already linked there";
    EXPECT_FALSE(link.link(nullptr, true));
    EXPECT_FALSE(first.addLink(&link, true)) << "already listed";
    EXPECT_EQ(first.getLinkCount(), 1u);

    // Linking to another parent needs no unlink first; the child leaves the old list and enters
    // the new one, so it is never counted by both.
    EXPECT_TRUE(link.link(&second, true));
    EXPECT_EQ(first.getLinkCount(), 0u) << "moving leaves the first parent";
    EXPECT_EQ(second.getLinkCount(), 1u);

    // Removal from the parent's side must also clear the child's pointer, which is why the second
    // removal and the unlink after it find nothing to do.
    EXPECT_TRUE(second.removeLink(&link, true));
    EXPECT_EQ(link.getParent(), nullptr);
    EXPECT_EQ(second.getLinkCount(), 0u);
    EXPECT_FALSE(second.removeLink(&link, true));
    EXPECT_FALSE(link.unlink(true));

    EXPECT_TRUE(second.addLink(&link, true));
    EXPECT_EQ(link.getParent(), &second);
    EXPECT_TRUE(link.unlink(true));
    EXPECT_EQ(second.getLinkCount(), 0u);
}

TEST(Link, CountsByUsageKindIncludeBaseLinks)
{
    Node parent;
    LinkChild plain(1);
    LinkChild base(1, true);
    LinkChild other(3);
    for (LinkChild* link : {&plain, &base, &other})
        link->link(&parent, true);
    EXPECT_EQ(parent.getLinkCount(), 3u);
    // Kind 1 counts both plain and base, giving 2; the base flag does not take a link out of its
    // kind.
    EXPECT_EQ(parent.getLinkCount(1), 2u);
    EXPECT_EQ(parent.getLinkCount(3), 1u);
    EXPECT_EQ(parent.getLinkCount(2), 0u);
}

TEST(Link, NeitherSideOutlivesTheOtherInTheirLists)
{
    auto parent = std::make_unique<Node>();
    LinkChild survivor(1);
    survivor.link(parent.get(), true);
    {
        // Leaving this block destroys the child while the parent lives on. Its destructor has to
        // take it off the list, or the parent would keep a dangling pointer.
        LinkChild shortLived(1);
        shortLived.link(parent.get(), true);
        EXPECT_EQ(parent->getLinkCount(), 2u);
    }
    EXPECT_EQ(parent->getLinkCount(), 1u);
    EXPECT_EQ(parent->getLink(0), &survivor);
    // The opposite order: a dying parent clears the pointer in its remaining children, so survivor
    // does not point at a destroyed object.
    parent.reset();
    EXPECT_EQ(survivor.getParent(), nullptr);
}

TEST(Link, ACopyIsLinkedToTheSameParentWithoutOwner)
{
    Node parent;
    Node owner;
    LinkChild original(4, true);
    original.setBackwardPointer(&owner);
    original.link(&parent, true);

    // The clone registers itself with the parent, which raises the count to 2, and keeps kind and
    // base flag. The backward pointer is not copied, so the clone starts without an owner.
    const auto copy = kvr::cloneAs(original);
    EXPECT_EQ(copy->getParent(), &parent);
    EXPECT_EQ(copy->getUsage(), 4);
    EXPECT_TRUE(copy->isBaseLink());
    EXPECT_EQ(copy->getBackwardPointer(), nullptr);
    EXPECT_EQ(parent.getLinkCount(), 2u);

    const LinkChild unlinked(2);
    EXPECT_EQ(kvr::cloneAs(unlinked)->getParent(), nullptr);
}

TEST(Link, MakeNewRefusesAClassThatDoesNotMakeItsOwnKind)
{
    // Has its own uid but inherits makeNewDerived(), which makes a plain LinkChild. The uid of the
    // new object then differs from that of its maker, and makeNew() raises instead of handing out
    // the wrong class.
    class Forgetful : public LinkChild {
    public:
        kvr::Uid getUid() const override { return 0x2ffff; }

    protected:
        Forgetful* doClone() const override { return new Forgetful(*this); }
    };
    // Covers the other refusal, a makeNewDerived() that returns null.
    class Empty : public LinkChild {
    protected:
        LinkChildBase* makeNewDerived() const override { return nullptr; }
    };

    const LinkChild plain(3, true);
    const auto made = plain.makeNew();
    EXPECT_EQ(made->getUid(), LinkChild::uid);
    // A new object takes nothing from its maker: kind 3 with the base flag becomes kind 1 without
    // it.
    EXPECT_EQ(made->getUsage(), 1);
    EXPECT_FALSE(made->isBaseLink());
    EXPECT_EQ(made->getParent(), nullptr);

    EXPECT_TRUE(raises([] { Forgetful().makeNew(); }, cat::MSG_MakeNewDerivedNotImplemented));
    EXPECT_TRUE(raises([] { Empty().makeNew(); }, cat::MSG_MakeNewDerivedNotImplemented));
}

TEST(Link, ChangingTheListDuringANotificationIsLoggedButDone)
{
    kvr::test::LogRecorder log;
    Node parent;
    LinkChild link(1);
    // Stands in for a running notification. Linking and unlinking both go through, and each leaves
    // one internal error in the log, hence two items.
    parent.setNotificationBusy(true);
    EXPECT_TRUE(link.link(&parent, true));
    EXPECT_TRUE(link.unlink(true));
    parent.setNotificationBusy(false);
    EXPECT_EQ(parent.getLinkCount(), 0u);
    ASSERT_EQ(log.items().size(), 2u);
    for (const auto& item : log.items()) {
        const kvr::LogItemBase& logged = kvr::test::LogRecorder::innermost(*item);
        EXPECT_TRUE(logged.matches(&cat::MSG_NotificationBusy, &cat::FNC_checkNotificationBusy, nullptr, nullptr, 0,
                                   kvr::LogTypeInternalError));
    }
    link.link(&parent, true);
    EXPECT_EQ(log.items().size(), 2u) << "nothing logged outside a notification";
}

TEST(Link, ALinkParentWithoutTypeInformationRefusesToGiveOne)
{
    Node node;
    // Asking hasTypeInfo() first is how a caller avoids the exception from getTypeInfo().
    EXPECT_FALSE(node.hasTypeInfo());
    EXPECT_TRUE(raises([&] { node.getTypeInfo(); }, cat::MSG_FunctionMustBeImplementedBySubclass));
}

TEST(Link, IdentitiesOfTheLinkClasses)
{
    Node parent;
    LinkChild link;
    EXPECT_TRUE(parent.isOfType(LinkParent::uid));
    EXPECT_TRUE(parent.isOfType(LinkParentBase::uid));
    EXPECT_FALSE(parent.isOfType(LinkChild::uid));
    // Node declares no identity of its own, so it answers with the name of LinkParent.
    EXPECT_EQ(parent.getTypeName(), u"LinkParent");
    EXPECT_TRUE(link.isOfType(LinkChild::uid));
    EXPECT_TRUE(link.isOfType(LinkChildBase::uid));
    EXPECT_TRUE(link.isOfType(kvr::Cloneable::uid));
    EXPECT_EQ(link.getTypeName(), u"LinkChild");
}

} // namespace
