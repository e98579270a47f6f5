// The owners and references of read data: backward pointers as the document names them,
// references linked from their records, and the newer forms of legacy reference paths.

#include "support/DependencyDocument.h"

#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"
#include "kvr/base/data/ValueEnum.h"

#include <gtest/gtest.h>

namespace {

using namespace dependencytest;

// Documents finished with this version get the legacy treatment tested below: missing owners are
// reported and reference paths are tried in newer forms.
constexpr kvr::Vrm legacyVersion{0, 54, 0, 0};
const TypeInfo intType(ValueTypeIds::Int);

// The element must exist and hold a reference, as the cast is unchecked. The result belongs to the
// array's element and must not outlive it.
const Reference& referenceIn(const Array& array, std::u16string_view id)
{
    return *static_cast<const ReferenceValue&>(*array.getValue(id)).getReference();
}

// The path of the item a linked reference points at, from the root of the tree.
std::u16string linkedPath(const Reference& reference)
{
    ItemPath path;
    // Needs a linked reference, since the linked item is dereferenced; the callers assert isLinked
    // first.
    reference.getLinkedItem()->determineInternalPath(path, nullptr);
    return path.toWString();
}

TEST(ArrayDependencyReferences, ArraysGetTheOwnerTheDocumentNames)
{
    Document doc;
    // 4 sits in 2.second and 3.first; its owner is 2, but 3 takes it last.
    doc.define(1, Kind::Array);
    doc.define(2, Kind::Array, 0, 1);
    doc.define(3, Kind::Array, 0, 1);
    // The last argument names the owner, here 2.
    doc.define(4, Kind::Array, 0, 2);
    // 5 is nested but names no owner.
    doc.define(5, Kind::Array, 0, 0);
    doc.nest(1, u"a", 2);
    doc.nest(1, u"b", 3);
    doc.nest(1, u"c", 5);
    doc.nest(2, u"second", 4);
    doc.nest(3, u"first", 4);
    doc.finish(1);

    const SmartPointer<Array> root = doc.produce();

    // Placing 4 in 3 would leave 3 as the owner, so this holds only if the owner named by the
    // document is applied after all arrays are placed.
    EXPECT_EQ(doc.arrays.at(4)->getOwner(), doc.arrays.at(2));
    EXPECT_EQ(doc.arrays.at(4)->getOwnId(), u"second");
    EXPECT_EQ(doc.arrays.at(3)->getArray(u"first"), doc.arrays.at(4));
    // Owner 0 names no array here, so the owner is cleared although c still holds the array.
    EXPECT_FALSE(doc.arrays.at(5)->getOwner());
    EXPECT_EQ(root->getArray(u"c"), doc.arrays.at(5));
}

TEST(ArrayDependencyReferences, LegacyArraysWithoutOwnerAddressAreReported)
{
    for (const bool hasAddressZero : {false, true}) {
        SCOPED_TRACE(std::string("hasAddressZero ") + (hasAddressZero ? "true" : "false"));
        Document doc;
        doc.list->setKeepAsRead(true);
        // With the root at address 0, an owner address of 0 names a real array; with the root at 1
        // it names none.
        const std::uint32_t root = hasAddressZero ? 0 : 1;
        doc.define(root, Kind::Array);
        doc.define(2, Kind::Array, 0, 0);
        doc.nest(root, u"a", 2);
        doc.finish(root, legacyVersion);
        const SmartPointer<LogSequence> log(new LogHistory(10));

        doc.produce(log);

        const std::vector<std::u16string> reasons = reasonsOf(*log);
        // Two reports when address 0 is undefined, one for the root and one for the nested array.
        EXPECT_EQ(reasons.size(), hasAddressZero ? 0u : 2u);
        for (const std::u16string& reason : reasons)
            EXPECT_EQ(reason, u"Item has no owner. (UID=0x00000000).");
        // The arrays keep the owner their placing gave them.
        EXPECT_EQ(doc.arrays.at(2)->getOwner(), doc.arrays.at(root));
    }
}

TEST(ArrayDependencyReferences, ReferencesAreLinkedInTheirElements)
{
    Document doc;
    doc.define(1, Kind::Array).addInt(u"n", 5, silent);
    doc.define(2, Kind::Array, 0, 1).addInt(u"m", 6, silent);
    doc.nest(1, u"inner", 2);
    // The reference sits in 2, but its path counts from array 1, the base it names.
    doc.refer(2, u"toRoot", 1, u"n", intType);
    // A path with its own separator.
    doc.refer(1, u"toInner", 1, u"inner/m", intType, 1, u"/");
    doc.finish(1);

    const SmartPointer<Array> root = doc.produce();

    const Reference& toRoot = referenceIn(*doc.arrays.at(2), u"toRoot");
    ASSERT_TRUE(toRoot.isLinked());
    EXPECT_EQ(linkedPath(toRoot), u"n");
    const Reference& toInner = referenceIn(*root, u"toInner");
    ASSERT_TRUE(toInner.isLinked());
    // The separator matters only for reading the path: inner/m is found and printed with the usual
    // dot.
    EXPECT_EQ(linkedPath(toInner), u"inner.m");
}

TEST(ArrayDependencyReferences, LegacyPathsAreTranslated)
{
    struct Case {
        std::u16string path;
        std::uint32_t storableUid;
        std::int32_t usage;
        std::u16string translated;
    };
    // Usage 2 puts the output prefix before the whole path. Usage 1 without a class puts elements
    // first and the output part after the first name, so X.Y becomes elements.X.Output
    // data.Data.Y. In the rows with a class uid only elements is added, and an empty path stays
    // empty.
    const std::vector<Case> cases = {
        {u"X.Y", 0x80007, 1, u"elements.X.Y"},
        {u"X.Y", 0, 2, u"Output data.Data.X.Y"},
        {u"X.Y", 0, 1, u"elements.X.Output data.Data.Y"},
        {u"X", 0x110005, 3, u"elements.X"},
        {u"", 0, 1, u""},
    };
    // An empty list is enough, as these translations need none of its items.
    const ArrayDependencyList list;
    for (const Case& c : cases) {
        ReferenceInfo info;
        info.path = c.path;
        info.storableUid = c.storableUid;
        info.usage = c.usage;
        EXPECT_EQ(list.translateReferencePath(info).toWString(), c.translated)
            << kvr::StringConverter::toUtf8(c.path);
    }
}

// Adds the path's arrays below `array` and an Int at its end.
void plant(Array& array, const std::u16string& path)
{
    const ItemPath names(path);
    Array* at = &array;
    // Stops before the last name, which becomes the Int: for X.Y an array X is made and Y is put
    // in it. The path must have at least one name.
    for (std::uint32_t i = 0; i + 1 < names.getCount(); ++i) {
        // An array already there is reused, so paths with a common beginning can be planted
        // together.
        if (!at->contains(names.at(i)))
            at->addArray(names.at(i), SmartPointer<Array>(new Array), silent);
        at = at->getArray(names.at(i)).get();
    }
    at->addInt(names.at(names.getCount() - 1), 1, silent);
}

TEST(ArrayDependencyReferences, LegacyReferencesAreRetriedInTheirNewerForms)
{
    struct Case {
        std::u16string path;
        std::int32_t usage;
        std::u16string target;
    };
    // The last row needs a further form, with another Data after the second name of the path.
    const std::vector<Case> cases = {
        {u"X.Y", 2, u"Output data.Data.X.Y"},
        {u"X.Y", 1, u"elements.X.Output data.Data.Y"},
        {u"A.B.C.D", 1, u"elements.A.Output data.Data.B.Data.C.D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        Document doc;
        doc.list->setKeepAsRead(true);
        // Only the newer form exists in the tree, so the reference cannot be linked by its path as
        // written.
        plant(doc.define(0, Kind::Array), c.target);
        doc.refer(0, u"ref", 0, c.path, intType, c.usage);
        doc.finish(0, legacyVersion);
        const SmartPointer<LogSequence> log(new LogHistory(10));

        doc.produce(log);

        const Reference& reference = referenceIn(*doc.arrays.at(0), u"ref");
        ASSERT_TRUE(reference.isLinked()) << kvr::StringConverter::toUtf8(c.target);
        EXPECT_EQ(linkedPath(reference), c.target);
        // Attempts that failed before a form resolved leave nothing in the log.
        EXPECT_EQ(log->size(), 0u);
    }

    // No form resolves: every failure is logged, and nothing fails.
    for (const auto& [path, failures] : {std::pair<std::u16string, std::uint32_t>{u"X.Y", 2}, {u"A.B.C.D", 3}}) {
        Document doc;
        doc.list->setKeepAsRead(true);
        doc.define(0, Kind::Array);
        doc.refer(0, u"ref", 0, path, intType);
        doc.finish(0, legacyVersion);
        const SmartPointer<LogSequence> log(new LogHistory(10));
        doc.produce(log);
        EXPECT_EQ(log->size(), failures);
        EXPECT_FALSE(referenceIn(*doc.arrays.at(0), u"ref").isLinked());
    }
}

} // namespace
