/*
 * Follows a change from the array that made it to those who hear of it. The first tests check
 * ArrayChange itself, its text and its copies. Then ElementLink ties an element of one array to an
 * element of another, and the tests check that a change of the target's value reaches the array
 * holding the link before the target's own listeners, and how links are announced and cut. Further
 * tests let listeners alter the array, drop it or throw in the middle of a delivery. The last ones
 * check how paths lead to element nodes and back.
 */
#include "kvr/base/data/Array.h"

#include "kvr/base/data/ArrayElementChild.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/Messages.h"

#include "support/ArrayChangeRecorder.h"
#include "support/LogRecorder.h"
#include "support/ArrayTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kvr::base;
using kvr::test::ArrayChangeRecorder;
using kvr::test::caller;
using kvr::test::nobody;
using kvr::test::silent;
using kvr::test::unitWithFactor;
using testsupport::raises;
using Subject = ArrayChangeSubject;


TEST(ArrayChange, DescriptionsNameOnlyThePartsThatArePresent)
{
    const kvr::Iid sender(0, 7);
    const kvr::Iid originator(0, 9);

    ArrayChange size(Subject::Size, sender, nobody);
    EXPECT_EQ(size.toWString(), u"ArrayChange, Subject = Size, CompositeNotification, Sender = Iid(0.7)");

    // The identifier is a temporary that is gone after this line, so the change has to copy it for
    // the text below.
    ArrayChange value(Subject::Value, sender, 3, std::make_unique<std::u16string>(u"x").get(), originator);
    value.prependPathName(u"x");
    // Paths grow from the inside out: first the name of the element, then the name in front of it,
    // which gives a.x.
    value.prependPathName(u"a");
    EXPECT_EQ(value.toWString(), u"ArrayChange, Subject = Value, Index1 = 3, Id1 = L\"x\", CompositeNotification, "
                                 u"Sender = Iid(0.7), Originator = Iid(0.9), Path = L\"a.x\"");

    const std::u16string oldId = u"o";
    const std::u16string newId = u"n";
    const ArrayChange id(Subject::Id, nobody, 0, &oldId, &newId, nobody);
    EXPECT_EQ(id.toWString(), u"ArrayChange, Subject = Id, Index1 = 0, Id1 = L\"o\", Id2 = L\"n\", CompositeNotification");

    const ArrayChange swap(Subject::Swap, nobody, 1, 4, nobody);
    EXPECT_EQ(swap.toWString(), u"ArrayChange, Subject = Swap, Index1 = 1, Index2 = 4, CompositeNotification");

    // The last argument is what puts the adjustment mark into the text.
    const ArrayChange adjust(Subject::Flags, nobody, nobody, true);
    EXPECT_EQ(adjust.toWString(),
              u"ArrayChange, Subject = Flags, *** NEEDS ADJUSTMENT ***, CompositeNotification");

    // Values outside the enumeration must not break the text; they are written as their number.
    const ArrayChange unknown(static_cast<Subject>(17), nobody, nobody);
    EXPECT_EQ(unknown.toWString(), u"ArrayChange, Subject = 17, CompositeNotification");
    EXPECT_EQ(arrayChangeSubjectName(static_cast<Subject>(-3)), u"-3");

    EXPECT_TRUE(value.isOfType(ArrayChange::uid));
    EXPECT_TRUE(value.isOfType(CompositeNotification::uid));
    EXPECT_TRUE(value.isOfType(Notification::uid));
    EXPECT_EQ(value.getTypeName(), u"ArrayChange");
}

TEST(ArrayChange, CopiesKeepPathAndRelayMarkButNotTheSharedFlag)
{
    ArrayChange change(Subject::Value, kvr::Iid(0, 7), 2, nullptr, kvr::Iid(0, 9));
    // A fresh change has no path. Ask hasPath() first, since getPath() raises a FatalException
    // without one.
    EXPECT_FALSE(change.hasPath());
    EXPECT_THROW(change.getPath(), kvr::FatalException);
    change.prependPathName(u"[2]");
    change.setRelayed(true);
    // Two flags are set, and the copy below keeps only the 1: forwardedFlag belongs to the
    // original alone.
    change.setFlags(Event::forwardedFlag | 1);
    const SmartPointer<ArrayChange> copy = smartDowncast<ArrayChange>(cloneNotification(change));
    EXPECT_EQ(copy->getPath().toWString(), u"[2]");
    EXPECT_TRUE(copy->isRelayed());
    EXPECT_EQ(copy->getFlags(), 1);
    EXPECT_EQ(copy->getIndex1(), 2);
    copy->prependPathName(u"a");
    EXPECT_EQ(change.getPath().toWString(), u"[2]") << "the copy's path is its own";

    change.setIndexAndId(5, nullptr);
    EXPECT_EQ(change.getIndex1(), 5);
    EXPECT_EQ(change.getId1(), nullptr);
}

} // namespace

namespace {

using kvr::test::LogRecorder;

// An element of `holder` that refers to an element of `target` through the kind of
// link that references use for their targets.
struct ElementLink {
    ElementLink(Array& holder, std::uint32_t holderIndex, Array& target, std::uint32_t targetIndex, std::uint8_t usage = 1)
        : link(usage)
    {
        // Elements start out plain, and makeNode() turns them into nodes that a link can connect.
        // The backward pointer names the element that holds the link; through it the link reaches
        // the holder's array when it has something to report.
        link.setBackwardPointer(static_cast<ArrayElementNode*>(holder.makeNode(holderIndex)));
        // Linking makes the link a child of the target's node, which is how changes of that
        // element get to it.
        link.link(static_cast<ArrayElementNode*>(target.makeNode(targetIndex)), true);
    }
    // Cut when the struct goes out of scope. The tests declare it after the arrays, so the link
    // goes before they do.
    ArrayElementChild link;
};

TEST(ArrayNotification, ChangesOfALinkedElementReachTheLinkHolderFirst)
{
    struct Case {
        const char* name;
        bool holderHasId;
    };
    for (const Case& c : {Case{"holder element with identifier", true}, Case{"holder element without", false}}) {
        SCOPED_TRACE(c.name);
        SmartPointer<Array> holder(new Array);
        holder->addInt(u"first", 0, silent);
        if (c.holderHasId)
            holder->addInt(u"r", 0, silent);
        else
            holder->addInt(0, silent);
        SmartPointer<Array> target(new Array);
        target->addInt(u"w", 1, silent);
        target->addInt(u"x", 2, silent);
        ArrayChangeRecorder changes;
        changes.listen(*holder);
        changes.listen(*target);

        // Position 1 in both arrays: the holder's second element refers to "x".
        ElementLink link(*holder, 1, *target, 1);
        ASSERT_EQ(changes.size(), 1u) << "a new link of a reported kind is announced by the target";
        EXPECT_EQ(changes[0].heardBy, target.get());
        EXPECT_EQ(changes[0].subject, Subject::Link);
        EXPECT_EQ(changes[0].originator, nobody);
        EXPECT_EQ(changes[0].path, u"x");
        EXPECT_EQ(target->getElementLinkCount(u"x"), 1u);
        // The count can be limited to one usage, here the default 1 of ElementLink.
        EXPECT_EQ(target->getElementLinkCount(1u, 1), 1u);
        EXPECT_EQ(target->getElementLinkCount(0u), 0u);

        changes.clear();
        // One modification is heard twice. What the holder hears comes first, is marked as relayed
        // and carries the index, identifier and path of the holder's element, but still names the
        // target as sender.
        target->setInt(u"x", 3, caller);
        ASSERT_EQ(changes.size(), 2u);
        const auto& relayed = changes[0];
        EXPECT_EQ(relayed.heardBy, holder.get());
        EXPECT_EQ(relayed.subject, Subject::Value);
        EXPECT_EQ(relayed.index1, 1);
        EXPECT_EQ(relayed.id1, c.holderHasId ? std::optional<std::u16string>(u"r") : std::nullopt);
        EXPECT_EQ(relayed.path, c.holderHasId ? u"r" : u"[1]");
        EXPECT_TRUE(relayed.relayed);
        EXPECT_EQ(relayed.originator, caller);
        EXPECT_EQ(relayed.sender, target->getIid());
        EXPECT_EQ(changes[1].heardBy, target.get());
        EXPECT_EQ(changes[1].path, u"x");
        EXPECT_FALSE(changes[1].relayed);

        // Insertions, swaps and renames are not relayed.
        changes.clear();
        // The swap moves the linked element "x" from 1 to 0, so the rename that follows hits it as
        // well. Neither reaches the holder.
        target->swap(0, 1, caller);
        target->setIdAt(0, u"y", caller);
        EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Swap, Subject::Id}));
        for (const auto& record : changes.records())
            EXPECT_EQ(record.heardBy, target.get());
    }
}

TEST(ArrayNotification, ALinkWithinOneArrayIsReportedOnce)
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"x", 1, silent);
    array->addInt(u"r", 0, silent);
    ArrayChangeRecorder changes;
    changes.listen(*array);
    // Holder and target are the same array, so a relayed change would tell its listeners of one
    // modification twice; only the direct one is sent.
    ElementLink link(*array, 1, *array, 0);
    changes.clear();

    array->setInt(u"x", 2, caller);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].path, u"x");
    EXPECT_FALSE(changes[0].relayed);
}

TEST(ArrayNotification, LinksOfOtherKindsAreNotAnnounced)
{
    SmartPointer<Array> holder(new Array);
    holder->addInt(u"r", 0, silent);
    SmartPointer<Array> target(new Array);
    target->addInt(u"x", 1, silent);
    ArrayChangeRecorder changes;
    changes.listen(*target);
    // Links with these usages are counted but send neither Link nor Unlink, although one is made
    // and destroyed in each round.
    for (const std::uint8_t usage : {std::uint8_t{3}, std::uint8_t{6}, std::uint8_t{0}}) {
        // The unary plus prints the number; a std::uint8_t would come out as a character.
        SCOPED_TRACE(testing::Message() << "usage " << +usage);
        ElementLink link(*holder, 0, *target, 0, usage);
        EXPECT_EQ(target->getElementLinkCount(u"x", usage), 1u);
    }
    EXPECT_EQ(changes.size(), 0u);
    {
        // Usage 2 is a reported kind, and the end of this block is enough to bring the Unlink.
        ElementLink link(*holder, 0, *target, 0, 2);
    }
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Link, Subject::Unlink}));
}

TEST(ArrayNotification, ACutLinkIsReportedByTheHolder)
{
    SmartPointer<Array> holder(new Array);
    holder->addInt(u"r", 0, silent);
    SmartPointer<Array> target(new Array);
    target->addInt(u"x", 1, silent);
    target->addInt(u"y", 2, silent);
    ArrayChangeRecorder changes;
    changes.listen(*holder);
    changes.listen(*target);

    ElementLink first(*holder, 0, *target, 0);
    // Both links belong to the holder's only element and point at different targets, so cutting
    // one must leave the other alone.
    ElementLink second(*holder, 0, *target, 1);
    changes.clear();

    // The parent cuts a link explicitly: both sides report it.
    auto* y = static_cast<ArrayElementNode*>(target->getElement(1));
    EXPECT_TRUE(y->removeLink(&second.link, true));
    EXPECT_EQ(second.link.getParent(), nullptr);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].heardBy, holder.get()) << "the link reports as it is cut";
    EXPECT_EQ(changes[0].subject, Subject::Unlink);
    EXPECT_EQ(changes[0].originator, nobody);
    EXPECT_EQ(changes[0].sender, nobody);
    EXPECT_EQ(changes[0].path, u"r");
    EXPECT_EQ(changes[1].heardBy, target.get());
    EXPECT_EQ(changes[1].subject, Subject::Unlink);
    EXPECT_EQ(changes[1].path, u"y");

    // The target element goes: its link is cut after the removal was reported.
    changes.clear();
    // Four changes: Remove at the holder, Remove and Size at the target, then Unlink at the
    // holder. Unlike after the explicit cut above, the target sends no Unlink of its own.
    target->remove(u"x", caller);
    EXPECT_EQ(first.link.getParent(), nullptr);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].heardBy, holder.get()) << "the holder hears the removal through its link first";
    EXPECT_EQ(changes[0].subject, Subject::Remove);
    EXPECT_EQ(changes[1].subject, Subject::Remove);
    EXPECT_EQ(changes[2].subject, Subject::Size);
    EXPECT_EQ(changes[3].heardBy, holder.get());
    EXPECT_EQ(changes[3].subject, Subject::Unlink);
    EXPECT_EQ(changes[3].path, u"r");
}

TEST(ArrayNotification, ALinkThatLeavesDuringANotificationIsLoggedAndTheRestAreServed)
{
    class Leaving : public ArrayElementChild {
    public:
        // Takes itself out of the child list while that list is being worked through.
        void notify(Notification&) override { unlink(true); }
    };
    class Counting : public LinkChild {
    public:
        int heard = 0;
        void notify(Notification&) override { ++heard; }
    };
    LogRecorder log;
    SmartPointer<Array> array(new Array);
    array->addInt(u"x", 1, silent);
    auto* node = static_cast<ArrayElementNode*>(array->makeNode(0));
    Leaving leaving;
    Counting skipped;
    Counting served;
    // The order matters: leaving is at position 0, skipped at 1, served at 2. When the first one
    // goes, the others move to 0 and 1, and the walk continues at 1, so it reaches the third and
    // misses the second.
    for (LinkChild* link : std::initializer_list<LinkChild*>{&leaving, &skipped, &served})
        link->link(node, true);

    array->setInt(u"x", 2, caller);
    EXPECT_EQ(leaving.getParent(), nullptr);
    EXPECT_EQ(served.heard, 1) << "the link behind the gap is still served";
    EXPECT_EQ(skipped.heard, 0) << "it moved into the position already served";
    // setInt itself does not raise; the gap is only logged, as an error of notifyChildren.
    EXPECT_EQ(log.messageIds(), (std::vector<int>{cat::MSG_NotificationBusy.id,
                                                   cat::MSG_ChildListChangedDuringNotification.id}));
    EXPECT_EQ(log.items()[1]->getType(), kvr::LogTypeError);
    EXPECT_EQ(log.items()[1]->getFunctionEntry(), &cat::FNC_notifyChildren);
}

TEST(ArrayNotification, AnElementNodeOutsideAnArrayRefusesNotifications)
{
    // The node first has no parent at all and then one that is not an array. Both end in the same
    // message, so a missing array is noticed in either form.
    ArrayElementNode loose(nullptr, std::make_unique<Int>(1), 0);
    const SmartPointer<ArrayChange> change(new ArrayChange(Subject::Value, nobody, nobody));
    EXPECT_TRUE(raises([&] { loose.onNotifyBack(*change); }, cat::MSG_ElementNodeWithoutArray));

    class Node : public LinkParent {
    public:
        PathNode* resolvePathFrom(const ItemPath&, std::uint32_t) override { return nullptr; }
    } notAnArray;
    loose.setBackwardPointer(&notAnArray);
    EXPECT_TRUE(raises([&] { loose.onNotifyBack(*change); }, cat::MSG_ElementNodeWithoutArray));
}

// --- re-entry from listeners ---------------------------------------------------------------

// Runs an action on the first change of the given subject.
class Actor {
public:
    Actor(Array& array, Subject subject, std::function<void()> action)
        : subject_(subject), action_(std::move(action))
    {
        array.addListener(this, &Actor::onChange);
    }
    bool onChange(ArrayChange& change)
    {
        // Empties action_ before running it, so a change of the same subject sent by the action
        // itself does not run it again.
        if (change.getSubject() == subject_ && action_)
            std::exchange(action_, nullptr)();
        return true;
    }

private:
    Subject subject_;
    std::function<void()> action_;
};

TEST(ArrayNotification, ListenersMayModifyTheArrayTheyListenTo)
{
    SmartPointer<Array> array(new Array);
    ArrayChangeRecorder changes;
    // Registered ahead of the recorder, so the removal is made and fully reported before the
    // recorder hears of the addition that set it off.
    Actor remover(*array, Subject::Add, [&] { array->remove(u"a", caller); });
    changes.listen(*array);

    array->addInt(u"a", 1, caller);
    // The add runs to its end although its element is already gone, and its own Size change still
    // follows.
    EXPECT_EQ(array->getSize(), 0u);
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Remove, Subject::Size, Subject::Add, Subject::Size}))
        << "the removal is reported inside the delivery of the addition";

    changes.clear();
    // The remover has used up its action by now, so the Add of "c" does not trigger it.
    Actor adder(*array, Subject::Value, [&] { array->addInt(u"c", 3, caller); });
    array->addInt(u"b", 2, silent);
    array->setInt(u"b", 20, caller);
    EXPECT_EQ(array->getInt(u"c"), 3);
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Value, Subject::Add, Subject::Size}))
        << "this recorder listens before the listener that adds";

    changes.clear();
    // Clears the array while setInt is still delivering, so the setter must not rely on the
    // element after its notification.
    Actor clearer(*array, Subject::Value, [&] { array->clear(caller); });
    array->setInt(u"b", 21, caller);
    EXPECT_EQ(array->getSize(), 0u);
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Value, Subject::Clear, Subject::Size}));
}

TEST(ArrayNotification, AListenerMayDropTheLastReferenceToTheArray)
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"a", 1, silent);
    // This pointer is the only reference the test holds. It is emptied in the middle of setInt, so
    // the array has to stay usable until the delivery is over.
    Actor dropper(*array, Subject::Value, [&] { array.release(); });
    Array* raw = array.get();
    raw->setInt(u"a", 2, caller); // the sanitizer sees any use after the array is gone
    EXPECT_FALSE(array);
}

TEST(ArrayNotification, AFailingListenerDoesNotStopTheOthers)
{
    class Failing {
    public:
        int calls = 0;
        bool onChange(ArrayChange&)
        {
            ++calls;
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_IncompatibleTypes), KVR_SITE(cat::FNC_setValue, cat::CLS_Array));
        }
    } failing;
    SmartPointer<Array> array(new Array);
    // Registered first, so its exceptions come before the recorder's turn. Unlike an exception
    // from a hook, they stop neither the delivery nor the modification.
    array->addListener(&failing, &Failing::onChange);
    ArrayChangeRecorder changes;
    changes.listen(*array);

    array->addInt(u"a", 1, caller);
    array->setInt(u"a", 2, caller);
    // Add and Size from addInt, Value from setInt: the listener is called again after it failed.
    EXPECT_EQ(failing.calls, 3);
    EXPECT_EQ(changes.subjects(), (std::vector<Subject>{Subject::Add, Subject::Size, Subject::Value}));
    EXPECT_EQ(array->getInt(u"a"), 2);
}

// --- the tree -----------------------------------------------------------------------------------

TEST(ArrayTree, PathsResolveToElementNodes)
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"x", 1, silent);
    array->addInt(2, silent);
    EXPECT_EQ(array->resolvePath(ItemPath()), array.get()) << "the empty path names the array";
    // Starting behind the last name finds nothing, in contrast to the empty path above.
    EXPECT_EQ(array->resolvePathFrom(ItemPath(u"x"), 1), nullptr);

    // Adding creates a plain element. Resolving a path to it turns it into a node at the same
    // position, with its value kept.
    EXPECT_FALSE(array->getElement(0)->isNode());
    PathNode* x = array->resolvePath(ItemPath(u"x"));
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(array->getElement(0)->isNode()) << "the target became a node that links can point at";
    EXPECT_EQ(x, static_cast<ArrayElementNode*>(array->getElement(0)));
    EXPECT_EQ(array->getInt(u"x"), 1);
    // Resolving again returns the node made before, so links made through either call meet at one
    // node.
    EXPECT_EQ(array->resolvePath(ItemPath(u"x")), x);
    // An element without an identifier is reached by its position.
    PathNode* second = array->resolvePath(ItemPath(u"[1]"));
    EXPECT_EQ(second, static_cast<ArrayElementNode*>(array->getElement(1)));
    EXPECT_EQ(array->resolvePath(ItemPath(u"missing")), nullptr);
    EXPECT_EQ(array->resolvePath(ItemPath(u"x.y")), nullptr) << "an Int holds no further names";
}

TEST(ArrayTree, InternalPathsAreCountedFromABase)
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"a", 1, silent);
    array->addInt(2, silent);
    auto* a = static_cast<ArrayElementNode*>(array->makeNode(0));
    auto* second = static_cast<ArrayElementNode*>(array->makeNode(1));

    ItemPath path;
    // With a null base the climb ends at the array that holds the node; the path is filled in and
    // the end point returned.
    EXPECT_EQ(a->determineInternalPath(path, nullptr), array.get());
    EXPECT_EQ(path.toWString(), u"a");
    ItemPath indexPath;
    EXPECT_EQ(second->determineInternalPath(indexPath, array.get()), array.get());
    EXPECT_EQ(indexPath.toWString(), u"[1]");

    SmartPointer<Array> elsewhere(new Array);
    ItemPath failing;
    // The climb from the node never meets this array, so there is no path to give and the call
    // raises.
    const auto e = testsupport::raisedBy([&] { a->determineInternalPath(failing, elsewhere.get()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getMessageEntry(), &cat::MSG_SpecifiedBaseNotFound);
}

TEST(ArrayTree, ElementNodesDescribeTheirValues)
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"a", 5, silent);
    // Set on the plain element, so the node made next must take over the quantity as well as the
    // value.
    array->setQuantityId(0, 1, silent);
    auto* node = static_cast<ArrayElementNode*>(array->makeNode(0));
    EXPECT_TRUE(node->hasTypeInfo());
    EXPECT_TRUE(node->getTypeInfo() == TypeInfo(ValueTypeIds::Int, 1));
    EXPECT_EQ(node->getArray(), array.get());
    EXPECT_EQ(node->getIndex(), 0u);
    EXPECT_TRUE(node->isOfType(ArrayElementNode::uid));
    EXPECT_TRUE(node->isOfType(LinkParent::uid));
    EXPECT_EQ(node->getTypeName(), u"ArrayElementNode");
}

} // namespace
