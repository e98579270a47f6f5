// Clones with references, comparison, moving elements between arrays, and an array's
// place in the tree.

#include "kvr/base/data/Array.h"

#include "kvr/Exception.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"

#include "support/ArrayChangeRecorder.h"
#include "support/ArrayTestSupport.h"
#include "support/LogRecorder.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::test::arrayOf;
using kvr::test::silent;
using testsupport::raises;

// root = { data = { a = 1, b = 2 }, links = { in = ->data.a, out = ->other.x } },
// other = { x = 5 } lies in another tree.
struct LinkedTree {
    // Order matters: referenceFrom resolves its path at once, so data must be filled and hung into
    // root, and x must be in other, before the references are made.
    LinkedTree()
    {
        data->addInt(u"a", 1, silent);
        data->addInt(u"b", 2, silent);
        root->addArray(u"data", data, silent);
        root->addArray(u"links", links, silent);
        other->addInt(u"x", 5, silent);
        links->addReference(u"in", referenceFrom(root.get(), u"data.a"), silent);
        links->addReference(u"out", referenceFrom(other.get(), u"x"), silent);
    }

    // The base is where the path starts counting. It can be any array above the target, and it
    // decides later whether a copy treats the reference as internal.
    static Reference referenceFrom(LinkParentBase* base, const std::u16string& path)
    {
        Reference reference(base);
        reference.setPath(ItemPath(path));
        // Resolving creates the link. A path that leads nowhere fails the test here, not in a
        // later and less obvious check.
        EXPECT_TRUE(reference.getItem());
        return reference;
    }

    static Reference& referenceAt(const Array& array, std::u16string_view id)
    {
        // Returns the reference inside the element, not a copy of it, so its link state is that of
        // the array.
        return *array.getValue(id)->getReference();
    }

    SmartPointer<Array> root{new Array};
    SmartPointer<Array> data{new Array};
    SmartPointer<Array> links{new Array};
    SmartPointer<Array> other{new Array};
};

ValueType* itemValue(Reference& reference)
{
    // The item must be an element node; another kind of item would make the cast throw. The
    // reference has to be linked before this is called.
    return dynamic_cast<ArrayElementNode&>(*reference.getLinkedItem()).getValue();
}

TEST(ArrayClone, ReferencesIntoTheCopiedTreeFollowTheCopy)
{
    LinkedTree tree;
    // With the first flag set, references to targets outside the copied tree are linked as well;
    // the next test shows what happens without it.
    const SmartPointer<Array> copy = tree.root->cloneWithReferences(true, false);
    const SmartPointer<Array> copiedLinks = copy->getArray(u"links");

    Reference& in = LinkedTree::referenceAt(*copiedLinks, u"in");
    ASSERT_TRUE(in.isLinked());
    // The base moved from the source root to the copied root. Comparing the value's address below
    // proves that the target is the copied "a" and not an equal value in the source.
    EXPECT_EQ(in.getBase(), static_cast<LinkParentBase*>(copy.get()));
    EXPECT_EQ(itemValue(in), copy->getArray(u"data")->getValue(u"a"));

    Reference& out = LinkedTree::referenceAt(*copiedLinks, u"out");
    ASSERT_TRUE(out.isLinked());
    EXPECT_EQ(itemValue(out), tree.other->getValue(u"x"));
    // Two links on x: the source's own "out" and the one in the copy, both pointing at the same
    // element outside.
    EXPECT_EQ(tree.other->getElementLinkCount(u"x"), 2u);

    // The source's references still point into the source.
    EXPECT_EQ(itemValue(LinkedTree::referenceAt(*tree.links, u"in")), tree.data->getValue(u"a"));
}

TEST(ArrayClone, ExternalReferencesWaitUnlessCollected)
{
    LinkedTree tree;
    const SmartPointer<Array> copy = tree.root->cloneWithReferences(false, false);
    Reference& out = LinkedTree::referenceAt(*copy->getArray(u"links"), u"out");
    EXPECT_FALSE(out.isLinked());
    // The reference is not lost: it keeps its path "x" and waits to be resolved. Only the external
    // one waits; "in" is linked straight away.
    EXPECT_TRUE(out.isPathPending());
    EXPECT_EQ(out.getPath().toWString(), u"x");
    EXPECT_TRUE(LinkedTree::referenceAt(*copy->getArray(u"links"), u"in").isLinked());
}

TEST(ArrayClone, ANestedRootWithReferencesFromAboveLogsUnlessAllowed)
{
    // links.self points at links.mine, counted from the root above the cloned array.
    LinkedTree tree;
    tree.links->addInt(u"mine", 7, silent);
    // Its base is root although it is stored in links and points into links. Cloning links alone
    // therefore copies the target but not the base.
    tree.links->addReference(u"self", LinkedTree::referenceFrom(tree.root.get(), u"links.mine"), silent);

    for (const bool allowOutsideBase : {false, true}) {
        SCOPED_TRACE(std::string("allowOutsideBase ") + (allowOutsideBase ? "true" : "false"));
        // Made anew in each pass, so messages of the first run do not show up in the second.
        kvr::test::LogRecorder log;
        // The reference is moved to the copy in both runs; the second flag decides only whether an
        // error is logged about it. "in" also has root as its base, but its target is not in the
        // cloned array, and it adds no message.
        const SmartPointer<Array> copy = tree.links->cloneWithReferences(true, allowOutsideBase);
        Reference& self = LinkedTree::referenceAt(*copy, u"self");
        ASSERT_TRUE(self.isLinked());
        EXPECT_EQ(itemValue(self), copy->getValue(u"mine"));
        EXPECT_EQ(self.getBase(), static_cast<LinkParentBase*>(copy.get()));
        if (allowOutsideBase) {
            EXPECT_TRUE(log.items().empty());
        } else {
            ASSERT_EQ(log.messageIds(), std::vector<int>{cat::MSG_InternalReferenceOutsideBase.id});
            EXPECT_EQ(log.items()[0]->getType(), kvr::LogTypeInternalError);
        }
    }
}

TEST(ArrayClone, ACopyHasItsOwnIdentityAndTheSourcesCurrentPosition)
{
    LinkedTree tree;
    tree.data->addInt(u"c", 3, silent);
    // Makes "c" the current element, at position 2. Any other position than the first would do to
    // show that it is carried over.
    tree.data->setCurrent(2, silent);
    tree.data->setTypeConversionMode(TypeConversionMode::Strict, silent);
    CloneContext context;
    const SmartPointer<Array> copy = tree.data->clone(context);
    EXPECT_NE(copy->getIid(), tree.data->getIid());
    ASSERT_TRUE(copy->hasCurrent());
    EXPECT_EQ(copy->getIndex(), 2u);
    EXPECT_EQ(copy->getTypeConversionMode(), TypeConversionMode::Strict);
    // The source is held by root, but its copy stands alone until somebody adds it to an array.
    EXPECT_EQ(copy->getBackwardPointer(), nullptr);
    EXPECT_EQ(copy->compare(*tree.data, false, true, ArrayCompareMode::ByPositionAndIdentifier), 0);
}

// Has the copying constructor but does not override cloneDerived, so cloning it directly has to
// fail. The classes below supply the missing step, one properly and one by raising.
class Derived : public Array {
public:
    static constexpr kvr::Uid uid = 0x7F0101;
    Derived() = default;
    Derived(const Derived& source, CloneContext& context) : Array(source, context) {}
    kvr::Uid getUid() const override { return uid; }
    int hooks = 0;

protected:
    // The two amounts can be told apart in the sum: 11 means each hook ran once, 1 that the second
    // was skipped.
    void beforeClone() override { hooks += 1; }
    void afterClone() override { hooks += 10; }
};

class Cloneable : public Derived {
public:
    Cloneable() = default;
    Cloneable(const Cloneable& source, CloneContext& context) : Derived(source, context) {}

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override
    {
        // The copy is made with the most derived type here, through the constructor that takes the
        // context, and handed back in the argument.
        copy = SmartPointer<Array>(new Cloneable(*this, context));
    }
};

// Its copy fails half-way; the source has been rearranged for it by then.
class Failing : public Derived {
protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override
    {
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CloneNotImplemented), KVR_SITE(cat::FNC_clone, cat::CLS_Array));
    }
};

TEST(ArrayClone, ADerivedClassMustMakeItsOwnCopy)
{
    SmartPointer<Failing> failing(new Failing);
    CloneContext failed;
    EXPECT_TRUE(raises([&] { failing->clone(failed); }, kvr::base::cat::MSG_CloneNotImplemented));
    // The hook after cloning ran in spite of the exception, so a class that rearranges itself in
    // beforeClone can rely on being put back.
    EXPECT_EQ(failing->hooks, 11);

    SmartPointer<Derived> forgetful(new Derived);
    CloneContext context;
    // Same bracket of hooks when the failure comes from the base class, for want of an override.
    EXPECT_TRUE(raises([&] { forgetful->clone(context); }, cat::MSG_CloneNotImplemented));
    EXPECT_EQ(forgetful->hooks, 11);

    SmartPointer<Cloneable> careful(new Cloneable);
    careful->addInt(u"n", 1, silent);
    SmartPointer<Array> holder(new Array);
    // Cloned through its holder, the nested array goes through the same override. A copy made as a
    // plain Array would not report the uid of Derived.
    holder->addArray(u"nested", careful, silent);
    const SmartPointer<Array> copy = holder->cloneWithReferences(true, false);
    EXPECT_EQ(copy->getArray(u"nested")->getUid(), Derived::uid);
    EXPECT_EQ(copy->getArray(u"nested")->getInt(u"n"), 1);
}

TEST(ArrayCompare, CountsIdentifiersAndValues)
{
    // An entry without identifier: the null pointer takes the place of the name.
    const auto one = [](int value) { return std::pair<const char16_t*, int>{nullptr, value}; };
    struct Case {
        SmartPointer<Array> mine;
        SmartPointer<Array> theirs;
        bool subset;
        ArrayCompareMode mode;
        // A size difference gives 21 and an identifier difference 11, negative if this array is
        // the lesser one. For differing values the rows give 1 or -1, of which just the sign
        // counts.
        int expected;
    };
    const ArrayCompareMode byId = ArrayCompareMode::ByIdentifier;
    const ArrayCompareMode byPosition = ArrayCompareMode::ByPosition;
    const ArrayCompareMode withIds = ArrayCompareMode::ByPositionAndIdentifier;
    // Size, for example: two elements against three give -21, three against two give 21. With
    // subset set, surplus elements of this array are ignored and 21 becomes 0, but missing ones
    // still give -21. By identifier the order of elements does not matter; by position with
    // identifiers, an element without one ranks below an element that has one.
    const Case cases[] = {
        {arrayOf({one(1), one(2)}), arrayOf({one(1), one(2), one(3)}), false, byPosition, -21},
        {arrayOf({one(1), one(2)}), arrayOf({one(1), one(2), one(3)}), true, byPosition, -21},
        {arrayOf({one(1), one(2), one(3)}), arrayOf({one(1), one(2)}), false, byPosition, 21},
        {arrayOf({one(1), one(2), one(3)}), arrayOf({one(1), one(2)}), true, byPosition, 0},
        {arrayOf({one(1), one(2)}), arrayOf({one(1), one(3)}), false, byPosition, -1},
        {arrayOf({{u"a", 1}, {u"b", 2}}), arrayOf({{u"b", 2}, {u"a", 1}}), false, byId, 0},
        {arrayOf({{u"a", 1}, {u"b", 2}}), arrayOf({{u"b", 2}, {u"c", 1}}), false, byId, -11},
        {arrayOf({{u"a", 1}, {u"b", 2}}), arrayOf({{u"b", 2}, one(1)}), false, byId, 11},
        {arrayOf({{u"a", 1}, {u"b", 2}}), arrayOf({{u"a", 1}, {u"b", 3}}), false, byId, -1},
        {arrayOf({{u"a", 1}}), arrayOf({{u"b", 1}}), false, byPosition, 0},
        {arrayOf({{u"a", 1}}), arrayOf({{u"b", 1}}), false, withIds, -11},
        {arrayOf({one(1)}), arrayOf({{u"b", 1}}), false, withIds, -11},
        {arrayOf({{u"a", 1}}), arrayOf({one(1)}), false, withIds, 11},
    };
    for (std::size_t position = 0; position < std::size(cases); ++position) {
        const Case& c = cases[position];
        const int order = c.mine->compare(*c.theirs, c.subset, true, c.mode);
        // A value comparison promises a sign, not an amount, so those rows are reduced to -1, 0 or
        // 1. The other results are exact codes.
        if (c.expected == -1 || c.expected == 1)
            EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.expected) << "case " << position;
        else
            EXPECT_EQ(order, c.expected) << "case " << position;
    }
}

TEST(ArrayCompare, NestedArraysCountOnlyWhenDeep)
{
    const SmartPointer<Array> mine = arrayOf({{u"x", 1}});
    const SmartPointer<Array> theirs = arrayOf({{u"x", 1}});
    mine->addArray(u"n", arrayOf({{u"v", 1}}), silent);
    theirs->addArray(u"n", arrayOf({{u"v", 2}}), silent);
    // The third argument is the depth. Without it the nested arrays count as equal, though their v
    // is 1 here and 2 there.
    EXPECT_EQ(mine->compare(*theirs, false, false, ArrayCompareMode::ByPositionAndIdentifier), 0);
    EXPECT_LT(mine->compare(*theirs, false, true, ArrayCompareMode::ByPositionAndIdentifier), 0);
    EXPECT_LT(mine->compare(*theirs, false, true, ArrayCompareMode::ByIdentifier), 0);
    // The value comparison of nested arrays is the deep one.
    EXPECT_LT(ArrayValue(mine).compare(ArrayValue(theirs)), 0);

    // Nested identifiers count in the identifier mode only.
    const SmartPointer<Array> renamed = arrayOf({{u"x", 1}});
    renamed->addArray(u"m", arrayOf({{u"v", 1}}), silent);
    EXPECT_EQ(mine->compare(*renamed, false, true, ArrayCompareMode::ByPosition), 0);
    // "n" ranks above "m", hence plus 11. By position alone the names are ignored and the nested
    // values are equal, which gives 0.
    EXPECT_EQ(mine->compare(*renamed, false, true, ArrayCompareMode::ByPositionAndIdentifier), 11);
}

TEST(ArrayMove, DetachedElementsMoveWithValueIdentifierAndLinksWithoutChanges)
{
    LinkedTree tree;
    SmartPointer<Array> target(new Array);
    // Occupies position 0, so the attached element must land at position 1.
    target->addInt(u"z", 0, silent);
    kvr::test::ArrayChangeRecorder changes;
    changes.listen(*tree.data);
    changes.listen(*target);
    // The root is watched too, since a change in data would otherwise be able to reach it
    // unnoticed.
    changes.listen(*tree.root);

    // Refers to the element stored in links. That array is not touched by the move, so the
    // reference stays valid throughout.
    Reference& in = LinkedTree::referenceAt(*tree.links, u"in");
    // Detaching hands ownership of the element to attachElement directly. In data, "b" moves up to
    // position 0.
    const std::uint32_t position = target->attachElement(tree.data->detachElement(0));

    EXPECT_EQ(changes.size(), 0u);
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(tree.data->getSize(), 1u);
    EXPECT_FALSE(tree.data->contains(u"a"));
    EXPECT_EQ(tree.data->getId(0), u"b");
    EXPECT_EQ(target->getInt(u"a"), 1);
    EXPECT_EQ(target->getIndex(u"a"), 1u);
    // The link went along: the reference now finds the element in its new array.
    ASSERT_TRUE(in.isLinked());
    EXPECT_EQ(itemValue(in), target->getValue(u"a"));
    EXPECT_EQ(dynamic_cast<ArrayElementNode&>(*in.getLinkedItem()).getArray(), target.get());
}

TEST(ArrayMove, ADetachedNestedArrayKeepsItsNode)
{
    LinkedTree tree;
    std::unique_ptr<ArrayElement> element = tree.root->detachElement(0);
    // Confirms that the element is a node before the static casts below treat it as one.
    ASSERT_TRUE(element->isNode());
    EXPECT_EQ(static_cast<ArrayElementNode&>(*element).getBackwardPointer(), nullptr);
    // The two directions differ after detaching: the node no longer points up to root, but the
    // nested array still points to its node. The casts bring both sides to the same base type for
    // the comparison.
    EXPECT_EQ(tree.data->getBackwardPointer(), static_cast<PathNode*>(static_cast<ArrayElementNode*>(element.get())));
    SmartPointer<Array> target(new Array);
    // Ownership passes to the target, so element is empty from here on. Owner and identifier are
    // then found through the unchanged node.
    target->attachElement(std::move(element));
    EXPECT_EQ(tree.data->getOwner(), target);
    EXPECT_EQ(tree.data->getOwnId(), u"data");
}

TEST(ArrayPlace, OwnerIndexAndIdentifierOfTheHoldingElement)
{
    LinkedTree tree;
    EXPECT_EQ(tree.links->getOwner(), tree.root);
    EXPECT_EQ(tree.links->getOwnIndex(), 1u);
    EXPECT_EQ(tree.links->getOwnId(), u"links");

    EXPECT_FALSE(tree.root->getOwner());
    // Without a holder getOwner gives an empty pointer, while position and identifier raise, as
    // there is no value to stand for "none".
    EXPECT_TRUE(raises([&] { tree.root->getOwnIndex(); }, cat::MSG_HasNoOwner));
    EXPECT_TRUE(raises([&] { tree.root->getOwnId(); }, cat::MSG_HasNoOwner));

    SmartPointer<Array> anonymous(new Array);
    tree.root->addArray(anonymous, silent);
    EXPECT_EQ(anonymous->getOwnIndex(), 2u);
    // Keeps the exception for inspection. An owner exists here, so the message is about the
    // missing identifier; the error names getOwnId and carries the underlying one as its cause.
    const auto e = testsupport::raisedBy([&] { anonymous->getOwnId(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getMessageEntry(), &cat::MSG_ElementHasNoIdentifier);
    EXPECT_EQ(e->getFunctionEntry(), &cat::FNC_getOwnId);
    EXPECT_NE(e->getCause(), nullptr);
}

TEST(ArrayPlace, LinksOfElementsAndOfTheHoldingElement)
{
    LinkedTree tree;
    EXPECT_EQ(tree.data->getElementLinkCount(u"a"), 1u);
    // Asking for the link of an element that has none raises; it does not return null. The count
    // is the way to ask first.
    EXPECT_TRUE(raises([&] { tree.data->getElementLink(u"b"); }, cat::MSG_ValueHasNoLinks));
    LinkParent* link = tree.data->getElementLink(u"a");
    EXPECT_EQ(link->getLinkCount(), 1u);

    // Has to be kept in a variable, because the link exists only as long as the reference does.
    const auto keep = LinkedTree::referenceFrom(tree.root.get(), u"data");
    // Counts links to the element that holds data. The link on "a" inside data is not among them.
    EXPECT_EQ(tree.data->getOwnLinkCount(), 1u);
    tree.data->removeOwnLinks();
    EXPECT_EQ(tree.data->getOwnLinkCount(), 0u);
    EXPECT_FALSE(keep.isLinked());

    // Without the flag this reaches the direct elements of root, data and links, so the link on
    // "a" one level down survives. With it the nested arrays are cleared as well.
    tree.root->removeAllElementLinks(false);
    EXPECT_EQ(tree.data->getElementLinkCount(u"a"), 1u);
    tree.root->removeAllElementLinks(true);
    EXPECT_EQ(tree.data->getElementLinkCount(u"a"), 0u);
    EXPECT_FALSE(LinkedTree::referenceAt(*tree.links, u"in").isLinked());
}

TEST(ArrayPlace, ReferencesToElementsAndHolders)
{
    LinkedTree tree;
    // With no options given, the base is the topmost array, so the path starts at root even though
    // data was asked.
    const std::unique_ptr<ArrayElementReference> fromRoot = tree.data->getReferenceTo(1);
    EXPECT_TRUE(fromRoot->isLinked());
    EXPECT_EQ(fromRoot->getBase(), static_cast<LinkParentBase*>(tree.root.get()));
    EXPECT_EQ(fromRoot->getPath().toWString(), u"data.b");
    EXPECT_EQ(fromRoot->getTypeInfo(), tree.data->getValue(1)->getTypeInfo());

    ReferenceOptions options;
    options.base = tree.data.get();
    // The path is worked out but not followed. The value can still be had, although the reference
    // is not linked.
    options.resolve = false;
    const std::unique_ptr<ArrayElementReference> fromData = tree.data->getReferenceTo(0, options);
    EXPECT_FALSE(fromData->isLinked());
    EXPECT_EQ(fromData->getPath().toWString(), u"a");
    EXPECT_EQ(fromData->getValue(), tree.data->getValue(0));

    // The base must be the array itself or one above it; other lies in a separate tree.
    options.base = tree.other.get();
    EXPECT_TRUE(raises([&] { tree.data->getReferenceTo(0, options); }, cat::MSG_SpecifiedBaseNotFound));

    // The holder is the array that contains the target, not the target: for "links" that is root,
    // even though links is an array too. A missing element and an empty path both raise.
    EXPECT_EQ(tree.root->getHolder(ItemPath(u"data.b")), tree.data);
    EXPECT_EQ(tree.root->getHolder(ItemPath(u"links")), tree.root);
    EXPECT_TRUE(raises([&] { tree.root->getHolder(ItemPath(u"data.q")); }, cat::MSG_PathNotFound));
    EXPECT_TRUE(raises([&] { tree.root->getHolder(ItemPath()); }, cat::MSG_PathNotFound));
}

TEST(ArrayPlace, CollectPathsRecordsBrokenReferencesAndNils)
{
    LinkedTree tree;
    tree.data->addNil(u"x", silent);
    // Has no identifier and comes after "in" and "out", so its path is "links.[2]".
    tree.links->addNil(silent);
    // Takes away the target of "out" and leaves that reference broken.
    tree.other->remove(u"x", silent);

    // Runs one collection into an empty array and turns it into pairs: each entry's identifier is
    // the path found, its integer the kind of finding.
    const auto collected = [&](bool recurse, bool references, bool nils) {
        Array output;
        tree.root->collectPaths(recurse, references, nils, output);
        std::vector<std::pair<std::u16string, int>> entries;
        for (std::uint32_t index = 0; index < output.getSize(); ++index)
            entries.emplace_back(output.getId(index), output.getInt(index));
        return entries;
    };
    using Entries = std::vector<std::pair<std::u16string, int>>;
    // Entries follow the order of the tree. Both nils are recorded with 1 and the broken reference
    // with 171, while "in", which still has its target, is left out.
    EXPECT_EQ(collected(true, true, true), (Entries{{u"data.x", 1}, {u"links.out", 171}, {u"links.[2]", 1}}));
    EXPECT_EQ(collected(true, false, true), (Entries{{u"data.x", 1}, {u"links.[2]", 1}}));
    EXPECT_EQ(collected(true, true, false), (Entries{{u"links.out", 171}}));
    // Without recursion only root's own elements are examined. Both are arrays, so nothing is
    // recorded.
    EXPECT_EQ(collected(false, true, true), Entries{});
}

} // namespace
