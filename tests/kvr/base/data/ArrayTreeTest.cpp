/*
 * Checks how arrays nested in arrays act as one tree: who holds whom, how a change climbs to the
 * arrays above, and how paths lead down to an element and back up. Most change tests build the
 * same Tree, attach a recorder to its levels, alter the bottom array and compare the recorded
 * order and paths. Later tests merge an update array into stored objects and nested arrays under
 * each conversion mode, then release a very deep chain.
 */
#include "kvr/base/data/Array.h"

#include "kvr/base/data/ArrayElementChild.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/StorableValue.h"

#include "support/ArrayChangeRecorder.h"
#include "support/ArrayTestSupport.h"
#include "support/ValueTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace kvr::base;
using kvr::test::ArrayChangeRecorder;
using kvr::test::caller;
using kvr::test::nobody;
using kvr::test::silent;
using kvr::test::unitWithFactor;
using testsupport::raisedBy;
using testsupport::raises;
using Subject = ArrayChangeSubject;


// The cast is unchecked, so index must name an element that makeNode answers with an
// ArrayElementNode. Asking again for the same index yields the same node, which lets the tests
// compare pointers.
ArrayElementNode* nodeAt(Array& array, std::uint32_t index)
{
    return static_cast<ArrayElementNode*>(array.makeNode(index));
}

// root ─ a ─ b ─ x, with an element r of the root that links to x.
struct Tree {
    // The order of adding fixes the indices used below: first, a and r are 0, 1 and 2 in the root,
    // w and x are 0 and 1 in the bottom array.
    Tree()
    {
        root->addInt(u"first", 0, silent);
        root->addArray(u"a", middle, silent);
        root->addInt(u"r", 0, silent);
        middle->addArray(u"b", bottom, silent);
        bottom->addInt(u"w", 1, silent);
        bottom->addInt(u"x", 2, silent);
        // r's node owns the link and x's node is its target, so a change of x is also reported as
        // a change of r in the root.
        link.setBackwardPointer(nodeAt(*root, 2));
        link.link(nodeAt(*bottom, 1), true);
    }
    ~Tree() { link.unlink(true); }

    SmartPointer<Array> root{new Array};
    SmartPointer<Array> middle{new Array};
    SmartPointer<Array> bottom{new Array};
    ArrayElementChild link{1};
};

TEST(ArrayTree, NestedArraysAreSharedAndNameTheirHoldingNode)
{
    Array array;
    const SmartPointer<Array> nested(new Array);
    array.addArray(u"nested", nested, silent);
    EXPECT_EQ(array.getArray(u"nested"), nested);
    EXPECT_EQ(array.getArray(0u), nested);
    EXPECT_TRUE(array.getElement(0)->isNode());
    EXPECT_EQ(nested->getBackwardPointer(), nodeAt(array, 0));
    EXPECT_EQ(nested->getParentNode(), nodeAt(array, 0));

    const SmartPointer<Array> fallback(new Array);
    const std::uint32_t before = fallback->getReferenceCount();
    const SmartPointer<Array> answered = array.getArray(u"missing", fallback);
    EXPECT_EQ(answered, fallback);
    // answered adds exactly one reference; any other count would mean a leaked or a missing one.
    EXPECT_EQ(fallback->getReferenceCount(), before + 1);

    // A value set over a plain element turns it into a node; a removed node lets go.
    array.addInt(u"plain", 1, silent);
    const SmartPointer<Array> other(new Array);
    array.setArray(u"plain", other, silent);
    EXPECT_TRUE(array.getElement(1)->isNode());
    EXPECT_EQ(other->getBackwardPointer(), nodeAt(array, 1));
    array.remove(u"plain", silent);
    EXPECT_EQ(other->getBackwardPointer(), nullptr);
    array.insertValue(0, other, u"again", silent);
    EXPECT_EQ(other->getBackwardPointer(), nodeAt(array, 0));
    // Both arrays survive the clear through the local pointers, so their backward pointers can
    // still be read and must not name a destroyed node.
    array.clear(silent);
    EXPECT_EQ(nested->getBackwardPointer(), nullptr);
    EXPECT_EQ(other->getBackwardPointer(), nullptr);
}

TEST(ArrayTree, AChangeAtTheBottomArrivesLevelByLevel)
{
    ArrayChangeRecorder changes; // outlives the tree, which reports its link's end
    Tree tree;
    changes.listen(*tree.bottom);
    changes.listen(*tree.middle);
    changes.listen(*tree.root);

    tree.bottom->setInt(u"x", 3, caller);
    ASSERT_EQ(changes.size(), 4u);
    struct Expected {
        const Array* heardBy;
        std::u16string path;
        std::int32_t index1;
        std::optional<std::u16string> id1;
        bool relayed;
    };
    // Index and identifier stay those of x on the way up; only the path grows, from x to b.x to
    // a.b.x. The relayed entry names r with its own index 2 instead.
    const Expected expected[] = {
        {tree.root.get(), u"r", 2, u"r", true}, // the link holder first, as a change of its own element
        {tree.bottom.get(), u"x", 1, u"x", false},
        {tree.middle.get(), u"b.x", 1, u"x", false},
        {tree.root.get(), u"a.b.x", 1, u"x", false},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].heardBy, expected[i].heardBy);
        EXPECT_EQ(changes[i].subject, Subject::Value);
        EXPECT_EQ(changes[i].path, expected[i].path);
        EXPECT_EQ(changes[i].index1, expected[i].index1);
        EXPECT_EQ(changes[i].id1, expected[i].id1);
        EXPECT_EQ(changes[i].relayed, expected[i].relayed);
        EXPECT_EQ(changes[i].sender, tree.bottom->getIid());
        EXPECT_EQ(changes[i].originator, caller);
    }

    // A change of the whole bottom array is named by the elements above it.
    changes.clear();
    // The new element has no identifier and lands behind w and x, so its path is the index form
    // [2]. Each of the three levels hears of the element first and of the size later, which makes
    // six; r reports nothing because x is untouched. The size change has no path at the bottom and
    // gains b and a.b above it.
    tree.bottom->addInt(4, caller);
    ASSERT_EQ(changes.size(), 6u);
    EXPECT_EQ(changes[0].path, u"[2]");
    EXPECT_EQ(changes[1].path, u"b.[2]");
    EXPECT_EQ(changes[2].path, u"a.b.[2]");
    EXPECT_EQ(changes[3].subject, Subject::Size);
    EXPECT_EQ(changes[3].path, std::nullopt);
    EXPECT_EQ(changes[4].path, u"b");
    EXPECT_EQ(changes[5].path, u"a.b");
}

TEST(ArrayTree, TheSilentOriginatorReachesNoOne)
{
    ArrayChangeRecorder changes; // outlives the tree, which reports its link's end
    Tree tree;
    changes.listen(*tree.bottom);
    changes.listen(*tree.middle);
    changes.listen(*tree.root);

    // Silence stops the reports, not the effects: the final clear still removes x and thereby cuts
    // the link.
    tree.bottom->setInt(u"x", 3, silent);
    tree.bottom->addInt(u"y", 4, silent);
    tree.bottom->setQuantityId(u"x", 1, silent);
    tree.bottom->remove(u"y", silent);
    tree.middle->setIdAt(0, u"c", silent);
    tree.bottom->clear(silent);
    EXPECT_EQ(changes.size(), 0u);
    EXPECT_EQ(tree.link.getParent(), nullptr) << "the cleared target cut its link";
}

TEST(ArrayTree, AChangeSharedWithAnotherThreadTravelsOnAsACopy)
{
    ArrayChangeRecorder changes;
    Tree tree;
    // Marks the change the way a router does before it hands it to another thread,
    // and keeps it.
    struct Router {
        SmartPointer<ArrayChange> kept;
        bool onChange(ArrayChange& change)
        {
            if (change.getSubject() == Subject::Value && !change.isRelayed()) {
                // From here on the change counts as shared, so the levels above must build their
                // longer paths on a copy. The reference in kept lets the test read the change
                // after delivery has ended.
                change.setFlags(change.getFlags() | Event::forwardedFlag);
                kept = SmartPointer<ArrayChange>(&change);
            }
            return true;
        }
    } router;
    tree.bottom->addListener(&router, &Router::onChange);
    changes.listen(*tree.middle);
    changes.listen(*tree.root);

    // Only the router listens at the bottom, so the recorder gets three entries: r's relayed
    // change at 0, then middle and root.
    tree.bottom->setInt(u"x", 3, caller);
    ASSERT_TRUE(router.kept);
    EXPECT_EQ(router.kept->getPath().toWString(), u"x") << "the shared change itself is never changed";
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].path, u"b.x");
    EXPECT_EQ(changes[2].path, u"a.b.x");
}

TEST(ArrayTree, PathsLeadDownToElementsAndBackUp)
{
    Tree tree;
    auto* x = nodeAt(*tree.bottom, 1);
    EXPECT_EQ(tree.root->resolvePath(ItemPath(u"a.b.x")), x);
    // Names and bracketed indices can be mixed: [1] is a in the root, b is found by name, and the
    // last [1] is x.
    EXPECT_EQ(tree.root->resolvePath(ItemPath(u"[1].b.[1]")), x);
    EXPECT_EQ(tree.root->resolvePath(ItemPath(u"a.b")), nodeAt(*tree.middle, 0));
    EXPECT_EQ(tree.root->resolvePath(ItemPath(u"a.q.x")), nullptr);
    EXPECT_EQ(tree.root->resolvePath(ItemPath(u"first.b")), nullptr) << "an Int holds no names";
    EXPECT_EQ(tree.root->resolvePath(ItemPath(u"a.b.x.y")), nullptr);
    // Position 4 in a.b.x is where the last segment begins. Nothing follows it, so the node asked
    // answers with itself.
    EXPECT_EQ(x->resolvePathFrom(ItemPath(u"a.b.x"), 4), x);

    ItemPath fromRoot;
    // Without a base the walk climbs to the topmost array; with one it stops there. The array
    // returned is not part of the path, so x is a.b.x from the root but b.x from the middle array.
    EXPECT_EQ(x->determineInternalPath(fromRoot, nullptr), tree.root.get());
    EXPECT_EQ(fromRoot.toWString(), u"a.b.x");
    ItemPath fromMiddle;
    EXPECT_EQ(x->determineInternalPath(fromMiddle, tree.middle.get()), tree.middle.get());
    EXPECT_EQ(fromMiddle.toWString(), u"b.x");
    ItemPath fromLink;
    EXPECT_EQ(tree.link.determineInternalPath(fromLink, nullptr), tree.root.get()) << "a link walks up its owner";
    EXPECT_EQ(fromLink.toWString(), u"r");

    const SmartPointer<Array> stranger(new Array);
    ItemPath failing;
    // stranger does not lie above x, so the walk never meets it and raises.
    EXPECT_TRUE(raises([&] { x->determineInternalPath(failing, stranger.get()); }, cat::MSG_SpecifiedBaseNotFound));
    // tree.link targets x inside the bottom array, yet the count is 0: what counts are links to
    // the node holding the array. onB targets b, that holder, and the argument 2 selects links by
    // the number they were made with.
    EXPECT_EQ(tree.middle->getOwnLinkCount(), 0u);
    EXPECT_EQ(tree.bottom->getOwnLinkCount(), 0u);
    LinkChild onB(2);
    onB.link(nodeAt(*tree.middle, 0), true);
    EXPECT_EQ(tree.bottom->getOwnLinkCount(), 1u);
    EXPECT_EQ(tree.bottom->getOwnLinkCount(2), 1u);
    EXPECT_EQ(tree.bottom->getOwnLinkCount(1), 0u);
}

TEST(ArrayTree, AListenerMayCutTheBranchAChangeComesFrom)
{
    Tree tree;
    struct Pruner {
        Array* root;
        bool onChange(ArrayChange& change)
        {
            // One setInt brings the root two Value changes, r's relayed one and then a.b.x. The
            // check limits the removal to the first, so a goes while the change of x has yet to
            // travel up.
            if (change.getSubject() == Subject::Value && root->contains(u"a"))
                root->remove(u"a", caller);
            return true;
        }
    } pruner{tree.root.get()};
    tree.root->addListener(&pruner, &Pruner::onChange);
    // This pointer keeps the bottom array alive. After the two releases the middle array lives
    // only through a, so removing a destroys it during delivery.
    SmartPointer<Array> bottom = tree.bottom;
    tree.middle.release();
    tree.bottom.release();

    bottom->setInt(u"x", 3, caller); // the sanitizer sees any use of a freed array or element
    EXPECT_FALSE(tree.root->contains(u"a"));
    EXPECT_EQ(bottom->getBackwardPointer(), nullptr) << "its holder is gone with the middle array";
    EXPECT_EQ(bottom->getInt(u"x"), 3);
}

// --- stored objects in arrays -----------------------------------------------------------

class Point : public Storable {
public:
    static constexpr kvr::Uid uid = 0x2fff0;
    explicit Point(std::int32_t x = 0) : x(x) {}
    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"Point"; }
    SmartPointer<Storable> duplicate() const override { return SmartPointer<Storable>(new Point(*this)); }
    // Writes x under the identifier that fromArray reads, so the two must change together. The
    // nested array in the test uses it too, which lets a Point update that array.
    void addToArray(Array& array) const override { array.addInt(u"x", x, silent); }
    void fromArray(const Array& array, bool) override { x = array.getInt(u"x"); }
    std::int32_t x;
};

TEST(ArrayTree, UpdatesReachStoredObjectsAndNestedArrays)
{
    const SmartPointer<Point> point(new Point(1));
    SmartPointer<Array> target(new Array);
    target->addStorable(u"p", point, silent);
    SmartPointer<Array> nested(new Array);
    nested->addInt(u"x", 0, silent);
    nested->setTypeUid(Point::uid);
    target->addArray(u"n", nested, silent);
    EXPECT_EQ(target->getStorable(u"p"), point);

    struct Case {
        const char* name;
        TypeConversionMode mode;
        std::function<void(Array&)> fill;
        std::int32_t pointX;  // the expected point afterwards
        std::int32_t nestedX; // the expected nested x afterwards
        // Null means that update must succeed and return 1; otherwise this is the message it must
        // raise, compared by id.
        const kvr::MessageEntry* failure;
    };
    // Strict takes object from object and array from array. Convert also goes between a Point and
    // its array form, both ways. Forced still refuses a bare number: 6 cannot become a Point, and
    // 9 yields an array form without identifiers, so nothing says which nested element to update.
    const Case cases[] = {
        {"object from object", TypeConversionMode::Strict,
         [](Array& u) { u.addStorable(u"p", SmartPointer<Storable>(new Point(5)), silent); }, 5, 0, nullptr},
        {"object from its array form, converting", TypeConversionMode::Convert,
         [](Array& u) { u.addArray(u"p", Point(6).toArray(), silent); }, 6, 0, nullptr},
        {"object from its array form, strict", TypeConversionMode::Strict,
         [](Array& u) { u.addArray(u"p", Point(6).toArray(), silent); }, 1, 0, &cat::MSG_CanNotConvert},
        {"object from a number", TypeConversionMode::Forced, [](Array& u) { u.addInt(u"p", 6, silent); }, 1, 0,
         &cat::MSG_CanNotConvert},
        {"nested array from array", TypeConversionMode::Strict,
         [](Array& u) {
             SmartPointer<Array> a(new Array);
             a->addInt(u"x", 7, silent);
             u.addArray(u"n", a, silent);
         },
         1, 7, nullptr},
        {"nested array from object, converting", TypeConversionMode::Convert,
         [](Array& u) { u.addStorable(u"n", SmartPointer<Storable>(new Point(8)), silent); }, 1, 8, nullptr},
        {"nested array from object, strict", TypeConversionMode::Strict,
         [](Array& u) { u.addStorable(u"n", SmartPointer<Storable>(new Point(8)), silent); }, 1, 0,
         &cat::MSG_CanNotConvert},
        {"nested array from a number, forced: its array form has no identifiers", TypeConversionMode::Forced,
         [](Array& u) { u.addInt(u"n", 9, silent); }, 1, 0, &cat::MSG_UnableToUpdateElementWithoutIdentifier},
        {"nested array from a value without array form, forced", TypeConversionMode::Forced,
         [](Array& u) { u.addElement(std::make_unique<valuetest::BareValue>(), u"n", silent); }, 1, 0,
         &cat::MSG_CanNotConvert},
        {"unexpected mode", static_cast<TypeConversionMode>(7), [](Array& u) { u.addInt(u"n", 9, silent); }, 1, 0,
         &cat::MSG_UnexpectedTypeConversionValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share target, so each round starts again from 1 and 0. Failing cases expect
        // these same values afterwards: a refused update must leave the target as it was.
        point->x = 1;
        nested->setInt(u"x", 0, silent);
        target->setTypeConversionMode(c.mode, silent);
        Array updates;
        c.fill(updates);
        if (c.failure) {
            const auto e = raisedBy([&] { target->update(updates, false, false, false, caller); });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->getMessageEntry()->id, c.failure->id);
            // The case is recognised by its name, so renaming it would silently drop this check.
            if (std::string_view(c.name).find("without array form") != std::string_view::npos) {
                EXPECT_NE(e->getCause(), nullptr) << "the failed conversion is the cause";
            }
        } else
            EXPECT_EQ(target->update(updates, false, false, false, caller), 1u);
        // Read through the pointers made at the start, so the update must change the stored object
        // and the nested array in place; swapping in new ones would leave old values here.
        EXPECT_EQ(point->x, c.pointX);
        EXPECT_EQ(nested->getInt(u"x"), c.nestedX);
    }
}

// A chain of a hundred thousand arrays, each holding the next; only the root is kept.
SmartPointer<Array> deepChain()
{
    SmartPointer<Array> root(new Array);
    // A raw pointer is enough, since each array is held by the one before it when next goes out of
    // scope. 99,999 rounds plus the root give 100,000 arrays.
    Array* last = root.get();
    for (int level = 1; level < 100000; ++level) {
        SmartPointer<Array> next(new Array);
        last->addArray(u"n", next, silent);
        last = next.get();
    }
    last->addInt(u"bottom", 1, silent);
    return root;
}

// Data read from a file may nest deeper than the stack reaches: releasing the tree, or
// emptying its root, takes no recursion as deep as the tree.
TEST(ArrayTree, ADeepTreeIsDestroyedWithoutDescendingLevelByLevel)
{
    SmartPointer<Array> released = deepChain();
    // kept is the third array of the chain, so releasing the root destroys two arrays and must
    // stop there.
    SmartPointer<Array> kept = released->getArray(u"n")->getArray(u"n");
    released.release();
    // A nested array held elsewhere outlives its holder and no longer names it.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getBackwardPointer(), nullptr);
    EXPECT_EQ(kept->getArray(u"n")->getSize(), 1u);
    kept.release();

    SmartPointer<Array> emptied = deepChain();
    // Here the root survives and the clear itself has to release the 99,999 arrays below it.
    emptied->clear(silent);
    EXPECT_EQ(emptied->getSize(), 0u);
}

} // namespace
