/*
 * Follows references through their states: a path waits to be resolved, the first use links the
 * item, and from then on the path is computed from the links. The tests rename, move and remove
 * elements of a small tree of arrays, change the base, copy references and provoke failures,
 * checking after these steps whether a reference is linked, pending or broken. Link counts on the
 * elements show whether a link was really taken or released. Strict and element references add a
 * type check and access to the value.
 */
#include "kvr/base/data/Reference.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/LinkParent.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/StrictReference.h"

#include "support/ReferenceTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace kvr::base;
using kvr::test::ReferenceTree;
using kvr::test::silent;
using testsupport::raisedBy;
using testsupport::raises;

std::u16string pathOf(const ReferenceBase& reference) { return reference.getPath().toWString(); }

// Finds the node of an element for comparison with what a reference resolved to. makeNode() turns
// the element into a node if it is not one yet and otherwise gives the existing node, so the
// pointers can be compared.
LinkParentBase* nodeNamed(Array& array, std::u16string_view id)
{
    return static_cast<ArrayElementNode*>(array.makeNode(array.getIndex(id)));
}

void expectRaised(const std::optional<kvr::Exception>& e, const kvr::MessageEntry& message,
                  const kvr::LogNameEntry& function, const kvr::LogNameEntry& className)
{
    // Guards the dereferences below; it ends this helper and not the calling test.
    ASSERT_TRUE(e) << "nothing raised";
    // Entries are compared by address, so the exception has to carry the very catalogue entry and
    // not one with equal text.
    EXPECT_EQ(e->getMessageEntry(), &message) << kvr::StringConverter::toUtf8(e->getReason());
    EXPECT_EQ(e->getFunctionEntry(), &function);
    EXPECT_EQ(e->getClassEntry(), &className);
}

TEST(Reference, ResolvesOnFirstUseAndThenFollowsItsItemUntilItGoes)
{
    ReferenceTree tree;
    Reference reference(tree.root.get());
    reference.setPath(ItemPath(u"a.x"));
    // Setting a path does not look at the tree: the reference is pending and the element has no
    // link yet.
    EXPECT_FALSE(reference.isLinked());
    EXPECT_TRUE(reference.isPathPending());
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 0u);

    LinkParentBase* item = reference.getItem();
    EXPECT_EQ(item, nodeNamed(*tree.middle, u"x"));
    EXPECT_TRUE(tree.middle->getElement(1)->isNode()) << "resolving made the element a node";
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 1u);
    EXPECT_TRUE(reference.isLinked());
    EXPECT_FALSE(reference.isPathPending());
    EXPECT_EQ(reference.getLinkedItem(), item);
    EXPECT_EQ(reference.getBase(), tree.root.get());

    // The path is computed from the links: renames and moves are followed.
    tree.middle->setId(u"x", u"y", silent);
    EXPECT_EQ(pathOf(reference), u"a.y");
    // Renames the array above the item. The item's own link is untouched, yet the computed path
    // changes its first name.
    tree.root->setId(u"a", u"b", silent);
    EXPECT_EQ(pathOf(reference), u"b.y");
    // The new element moves the item from index 1 to 2. Its path stays b.y because an identifier
    // takes precedence over the position.
    tree.middle->insertValue(0, std::make_unique<Int>(9), silent);
    EXPECT_EQ(pathOf(reference), u"b.y");
    EXPECT_EQ(reference.getItem(), item);

    // An element without identifier is named by its position, wherever it moves.
    Reference byPosition(tree.root.get());
    // The unnamed element was at index 2 before the insertion at the front and is now at 3.
    byPosition.setPath(ItemPath(u"b.[3]"));
    LinkParentBase* unnamed = byPosition.getItem();
    EXPECT_EQ(unnamed->getTypeInfo(), TypeInfo(ValueTypeIds::Double, 1));
    // Removing the front element moves the unnamed one back to 2, and the swap puts it at 0, so
    // the path reads b.[2] and then b.[0].
    tree.middle->remove(0, silent);
    EXPECT_EQ(pathOf(byPosition), u"b.[2]");
    tree.middle->swap(0, 2, silent);
    EXPECT_EQ(pathOf(byPosition), u"b.[0]");

    // The item goes: the reference is broken and its path is used up.
    tree.middle->remove(0u, silent);
    // Broken differs from pending: there is neither an item nor a path left to find it by.
    EXPECT_FALSE(byPosition.isLinked());
    EXPECT_EQ(pathOf(byPosition), u"");
    expectRaised(raisedBy([&] { byPosition.getItem(); }), cat::MSG_ResolvePathNotAllowed, cat::FNC_resolveItemPath,
                 cat::CLS_Reference);
    // Where getItem() raises, tryGetItem() answers null.
    EXPECT_EQ(byPosition.tryGetItem(), nullptr);

    // A new path revives it.
    byPosition.setPath(ItemPath(u"b.w"));
    EXPECT_EQ(byPosition.getItem(), nodeNamed(*tree.middle, u"w"));
}

// A node of the tree that knows no type and names another node for every path.
class Forwarder : public LinkParent {
public:
    explicit Forwarder(PathNode* target = nullptr) : target_(target) {}
    // Ignores the path. Without a target the answer is the forwarder itself, an item that exists
    // but offers no type information.
    PathNode* resolvePathFrom(const ItemPath& path, std::uint32_t level) override { return target_ ? target_ : this; }

private:
    // Borrowed and not deleted here; it has to outlive the resolutions that go through this node.
    PathNode* target_;
};

TEST(Reference, ResolutionFailures)
{
    ReferenceTree tree;
    LinkParent* nothing = nullptr;
    struct Case {
        const char* what;
        LinkParentBase* base;
        std::u16string path; // empty: the reference's empty path
        // A reference, so that the comparison by address in expectRaised() meets the catalogue
        // entry itself and not a copy.
        const kvr::MessageEntry& message;
        // Expected argument 0 of the message; left empty in the rows where it is not compared.
        std::u16string argument;
    };
    const Case cases[] = {
        {"no base, empty path", nothing, u"", cat::MSG_InvalidBase, u"\uE000Empty"},
        {"no base", nothing, u"a.x", cat::MSG_InvalidBase, u"\uE000a.x"},
        {"a name that is missing", tree.root.get(), u"a.zz", cat::MSG_UnableToResolvePath, u""},
        {"through an element without nested array", tree.root.get(), u"first.x", cat::MSG_UnableToResolvePath, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reference reference(c.base);
        // Rows with an empty path skip setPath() and so test the path a reference has from its
        // construction.
        if (!c.path.empty())
            reference.setPath(ItemPath(c.path));
        const auto e = raisedBy([&] { reference.getItem(); });
        expectRaised(e, c.message, cat::FNC_resolveItemPath, cat::CLS_Reference);
        if (!c.argument.empty()) {
            ASSERT_NE(e->getArguments(), nullptr);
            EXPECT_EQ(e->getArguments()->getArgument(0), c.argument);
        }
        EXPECT_FALSE(reference.isLinked());
        // Because the path survives the failure, a later call can try again once the tree or the
        // base has changed.
        EXPECT_TRUE(reference.isPathPending()) << "a failed resolution keeps the path";
    }

    // A new base keeps the item; the path is relative to the new base.
    Reference reference(tree.root.get());
    reference.setPath(ItemPath(u"a.x"));
    reference.getItem();
    // The link to the item stays while the starting point moves: seen from middle the item is x,
    // seen from root it is a.x.
    ASSERT_TRUE(reference.changeBase(tree.middle.get()));
    EXPECT_EQ(pathOf(reference), u"x");
    ASSERT_TRUE(reference.changeBase(tree.root.get()));
    EXPECT_EQ(pathOf(reference), u"a.x");

    // A linked reference whose base died cannot say where its item lies.
    auto base = std::make_unique<Forwarder>(nodeNamed(*tree.middle, u"w"));
    Reference orphan(base.get());
    // Has to resolve while the base is alive. The forwarder leads the empty path to the element w,
    // which then outlives the base.
    orphan.getItem();
    base.reset();
    // Item and base are separate links. The destroyed base clears its own and leaves the item
    // linked, but the path has lost the point it would be measured from.
    EXPECT_TRUE(orphan.isLinked());
    EXPECT_EQ(orphan.getBase(), nullptr);
    const auto e = raisedBy([&] { orphan.getPath(); });
    expectRaised(e, cat::MSG_InvalidBase, cat::FNC_getPath, cat::CLS_Reference);
    EXPECT_EQ(e->getReason(), u"Invalid base (path: 'Empty').");
}

TEST(Reference, UnlinkingKeepsThePathAndSettingTheSamePathKeepsTheLink)
{
    ReferenceTree tree;
    Reference reference(tree.root.get());
    reference.setPath(ItemPath(u"a.x"));
    EXPECT_FALSE(reference.unlinkKeepingPath()) << "nothing to unlink yet";
    LinkParentBase* item = reference.getItem();

    reference.setPath(ItemPath(u"a.x"));
    EXPECT_TRUE(reference.isLinked()) << "the path it designates already";
    // Still exactly one link, so setting the same path has not added a second one.
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 1u);

    // Stores the path computed from the links before the item is let go; the reference is pending
    // again and can find the same item.
    ASSERT_TRUE(reference.unlinkKeepingPath());
    EXPECT_FALSE(reference.isLinked());
    EXPECT_TRUE(reference.isPathPending());
    EXPECT_EQ(pathOf(reference), u"a.x");
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 0u);
    EXPECT_EQ(reference.getItem(), item) << "found again under the same path";

    // Identifiers are exact: a path that differs in case names another item.
    reference.setPath(ItemPath(u"a.X"));
    EXPECT_FALSE(reference.isLinked());
    EXPECT_EQ(pathOf(reference), u"a.X");
    EXPECT_TRUE(raises([&] { reference.getItem(); }, cat::MSG_UnableToResolvePath));

    // A new base lets the item go; with a path still waiting it resolves from there.
    reference.setPath(ItemPath(u"x"));
    // The path x is still waiting, so it survives the new base and is resolved from middle, where
    // it names the same item as a.x did from root.
    reference.setBase(tree.middle.get());
    EXPECT_EQ(reference.getItem(), item);
    // Unlike changeBase(), setBase() on a linked reference drops the item and stores no path. That
    // leaves nothing to resolve and nothing for changeBase() to work on.
    reference.setBase(tree.root.get());
    EXPECT_FALSE(reference.isLinked());
    EXPECT_FALSE(reference.isPathPending()) << "a linked reference given a new base is broken";
    EXPECT_FALSE(reference.changeBase(tree.middle.get())) << "only a linked reference changes its base";
}

TEST(Reference, CopiesAreLinkedLikeTheSourceOrResolveAgain)
{
    ReferenceTree tree;
    const ArrayElementReference source = tree.referenceTo(u"a.x");
    const TypeInfo intType(ValueTypeIds::Int);
    const Reference plain(tree.root.get());
    const StrictReference strict(intType, ItemPath(u"a.x"), tree.root.get());
    ArrayElementReference linked = tree.referenceTo(u"a.x");
    linked.getItem();
    // The count is 1 although source has the same path, since source has not been resolved.
    ASSERT_EQ(tree.middle->getElementLinkCount(u"x"), 1u);

    // Each class copies into its own class.
    const ReferenceBase* originals[] = {&plain, &strict, &linked};
    for (const ReferenceBase* original : originals) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(original->getTypeName()));
        // The temporary clones die at the end of their statements and release what they linked, so
        // the count is back at 1 when the next block expects 2.
        EXPECT_EQ(original->clone()->getUid(), original->getUid());
        EXPECT_EQ(original->cloneUnlinked()->getUid(), original->getUid());
        const std::unique_ptr<ReferenceBase> other = original->cloneWithUsage(3);
        EXPECT_EQ(other->getUid(), original->getUid());
        EXPECT_EQ(other->getUsage(), 3);
        // Holds even for the linked original: a copy under another usage kind starts with the path
        // and takes its links when it resolves.
        EXPECT_FALSE(other->isLinked());
    }

    {
        const std::unique_ptr<Reference> clone = kvr::cloneAs<Reference>(linked);
        EXPECT_TRUE(clone->isLinked());
        EXPECT_EQ(clone->getLinkedItem(), linked.getLinkedItem());
        EXPECT_EQ(clone->getBase(), tree.root.get());
        EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 2u);
    }
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 1u) << "a copy that dies lets go of the item";

    const std::unique_ptr<ReferenceBase> unlinked = linked.cloneUnlinked();
    EXPECT_FALSE(unlinked->isLinked());
    EXPECT_EQ(pathOf(*unlinked), u"a.x") << "the path from the base to the item";
    EXPECT_EQ(unlinked->getBase(), tree.root.get());
    // Resolving the unlinked clone leads to the same node, which shows that the stored path a.x
    // starts at the copied base.
    EXPECT_EQ(unlinked->getItem(), linked.getLinkedItem());

    // Links of another usage kind are counted under that kind.
    const std::unique_ptr<ReferenceBase> kind3 = linked.cloneWithUsage(3);
    kind3->getItem();
    // The other links to x are of another kind and do not enter this count, so it is 1 and not 3.
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x", 3), 1u);
    // A reference holds one link to its item and one to its base, and both carry its usage kind.
    EXPECT_EQ(tree.root->getLinkCount(3), 1u) << "its base link";

    // Assignment takes the other's item or stored path.
    Reference assigned(tree.middle.get());
    // The base is taken over as well: assigned was based on middle and is now based on root.
    assigned = linked;
    EXPECT_EQ(assigned.getLinkedItem(), linked.getLinkedItem());
    EXPECT_EQ(assigned.getBase(), tree.root.get());
    // Assigning a pending reference releases the linked item and leaves the path a.x waiting.
    assigned = source;
    EXPECT_FALSE(assigned.isLinked());
    EXPECT_EQ(pathOf(assigned), u"a.x");
    // The alias turns the next line into a self-assignment, which must not lose the waiting path.
    const Reference& same = assigned;
    assigned = same;
    EXPECT_EQ(pathOf(assigned), u"a.x");
}

TEST(Reference, TypeInformationComesFromTheItemWithoutLinkingTheReference)
{
    ReferenceTree tree;
    Reference reference(tree.root.get());
    reference.setPath(ItemPath(u"a.[2]"));
    EXPECT_TRUE(reference.hasTypeInfo());
    EXPECT_EQ(reference.getTypeInfo(), TypeInfo(ValueTypeIds::Double, 1));
    EXPECT_FALSE(reference.isLinked());
    EXPECT_TRUE(reference.isPathPending());
    // The type is found by resolving a temporary copy, so asking for it changes neither the state
    // of the reference nor the link count.
    EXPECT_EQ(tree.middle->getElementLinkCount(2u), 0u) << "the temporary copy has let go";

    reference.setPath(ItemPath(u"a.zz"));
    EXPECT_FALSE(reference.hasTypeInfo());
    const auto e = raisedBy([&] { reference.getTypeInfo(); });
    expectRaised(e, cat::MSG_TypeInformationUnavailable, cat::FNC_getTypeInfo, cat::CLS_Reference);
    // The resolution error is kept as the cause, so the reader learns why the type is unavailable.
    ASSERT_NE(e->getCause(), nullptr);
    EXPECT_EQ(e->getCause()->getMessageEntry(), &cat::MSG_UnableToResolvePath);
    EXPECT_TRUE(reference.isPathPending());
    EXPECT_EQ(pathOf(reference), u"a.zz");

    // Resolution succeeds here, but the item has no type to give. That is reported with a
    // different message from a path that leads nowhere.
    Forwarder untyped;
    Reference toUntyped(&untyped);
    EXPECT_FALSE(toUntyped.hasTypeInfo());
    expectRaised(raisedBy([&] { toUntyped.getTypeInfo(); }), cat::MSG_TypeInformationNotSupported, cat::FNC_getTypeInfo,
                 cat::CLS_Reference);
    // A plain reference makes no demand on the type, so it links an item without one.
    EXPECT_EQ(toUntyped.getItem(), &untyped);
    EXPECT_FALSE(toUntyped.hasTypeInfo());
}

TEST(StrictReference, LinksOnlyAnItemOfTheExpectedType)
{
    ReferenceTree tree;
    const TypeInfo doubleType(ValueTypeIds::Double);
    ArrayElementReference reference(doubleType, ItemPath(u"a.x"), tree.root.get());
    EXPECT_TRUE(reference.hasTypeInfo());
    // The expected type is the answer here, even though the element at a.x is of another type.
    EXPECT_EQ(reference.getTypeInfo(), doubleType) << "answered without resolving";
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 0u);

    // The path resolves, but the item is checked before it is linked; the refusal leaves the
    // reference pending with its path.
    expectRaised(raisedBy([&] { reference.getItem(); }), cat::MSG_TypesAreIncompatible, cat::FNC_advancedLinkItem,
                 cat::CLS_StrictReference);
    EXPECT_FALSE(reference.isLinked());
    EXPECT_TRUE(reference.isPathPending()) << "a refused item leaves the path to resolve again";
    EXPECT_EQ(pathOf(reference), u"a.x");

    // Index 1 is the element x. With its type changed, the same pending reference resolves, and
    // the old value 2 reads as 2.0.
    tree.middle->setType(1, ValueTypeIds::Double, silent);
    EXPECT_EQ(reference.getItem(), nodeNamed(*tree.middle, u"x"));
    EXPECT_EQ(reference.getValue()->toDouble(false), 2.0);

    // Resolution failures come wrapped.
    reference.setPath(ItemPath(u"a.zz"));
    const auto e = raisedBy([&] { reference.getItem(); });
    expectRaised(e, cat::MSG_UnableToResolvePath, cat::FNC_advancedLinkItem, cat::CLS_StrictReference);
    // Wrapper and cause carry the same message; what differs is the function and the class
    // recorded on the outside.
    ASSERT_NE(e->getCause(), nullptr);
    EXPECT_EQ(e->getCause()->getMessageEntry(), &cat::MSG_UnableToResolvePath);

    Forwarder untyped;
    StrictReference toUntyped(doubleType, ItemPath(), &untyped);
    // A strict reference cannot check an item without type information and refuses it, whereas a
    // plain reference links it.
    expectRaised(raisedBy([&] { toUntyped.getItem(); }), cat::MSG_TypeInformationUnavailable, cat::FNC_advancedLinkItem,
                 cat::CLS_StrictReference);
}

TEST(ArrayElementReference, AnswersTheValueOfItsElement)
{
    ReferenceTree tree;
    ArrayElementReference reference = tree.referenceTo(u"a.s");
    // getLinkedValue() does not resolve, so it answers null until getValue() has linked the
    // element.
    EXPECT_EQ(reference.getLinkedValue(), nullptr);
    EXPECT_EQ(reference.getValue()->toWString(), u"text");
    EXPECT_EQ(reference.getLinkedValue(), tree.middle->getValue(3));

    // The empty path names the base array itself, which holds no value of its own.
    ArrayElementReference toArray(tree.root->getTypeInfo(), ItemPath(), tree.root.get());
    // The expected type is that of the base array itself, so the failure comes from the missing
    // value and not from a type mismatch.
    EXPECT_THROW(toArray.getValue(), kvr::FatalException);
}

TEST(Reference, WalksUpThroughItsOwner)
{
    ReferenceTree tree;
    Reference reference(tree.root.get());
    ItemPath path;
    // Without an owner the walk ends at the reference: null asks for no particular base and yields
    // null, the reference finds itself, and another base is reported as missing.
    EXPECT_EQ(reference.determineInternalPath(path, nullptr), nullptr);
    EXPECT_EQ(reference.determineInternalPath(path, &reference), &reference);
    expectRaised(raisedBy([&] { reference.determineInternalPath(path, tree.root.get()); }),
                 cat::MSG_SpecifiedBaseNotFound, cat::FNC_determineInternalPath, cat::CLS_Reference);
    EXPECT_EQ(reference.resolvePath(ItemPath(u"a")), nullptr) << "nothing lies below a reference";

    auto* owner = static_cast<ArrayElementNode*>(nodeNamed(*tree.middle, u"w"));
    // The owner is where the reference lives, the base is where its path starts. With w as owner
    // the walk passes w and then the element a on its way to root.
    reference.setBackwardPointer(owner);
    EXPECT_EQ(reference.getParentNode(), owner);
    EXPECT_EQ(reference.determineInternalPath(path, tree.root.get()), tree.root.get());
    // The names read from the base down, a before w, and the earlier calls have left nothing in
    // the path.
    EXPECT_EQ(path.toWString(), u"a.w");
}

} // namespace
