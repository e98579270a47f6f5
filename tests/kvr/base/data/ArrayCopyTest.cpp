// Appending arrays, deep copies of array trees, and the text dump.

#include "kvr/base/data/Array.h"

#include "kvr/base/stream/Writer.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kvr::base;

using kvr::test::silent;

// { "a": 1, [1]: "two", "nested": { "n": 3 } }
SmartPointer<Array> tree()
{
    // Positions matter to the tests below: "a" lands at 0, the nameless "two" at 1 and "nested" at
    // 2, three elements in all.
    auto nested = makeSmartPointer<Array>();
    nested->addInt(u"n", 3, silent);
    auto array = makeSmartPointer<Array>();
    array->addInt(u"a", 1, silent);
    array->addWString(u"two", silent);
    array->addArray(u"nested", nested, silent);
    return array;
}

TEST(ArrayCopy, AppendKeepsIdentifiersAndSharesNestedArraysUnlessDeep)
{
    for (bool deep : {false, true}) {
        SCOPED_TRACE(std::string("deep ") + (deep ? "true" : "false"));
        const SmartPointer<Array> source = tree();
        auto target = makeSmartPointer<Array>();
        // One element already in the target shifts the appended ones: source 0, 1 and 2 land at 1,
        // 2 and 3, which gives size 4.
        target->addInt(u"first", 0, silent);
        target->appendArray(*source, deep, silent);
        ASSERT_EQ(target->getSize(), 4u);
        EXPECT_EQ(target->getId(1), u"a");
        EXPECT_FALSE(target->hasId(2));
        EXPECT_EQ(target->getWString(2), u"two");
        // Compares array pointers, not contents: they are equal in the shallow pass and different
        // in the deep one.
        EXPECT_EQ(target->getArray(u"nested") == source->getArray(u"nested"), !deep);
    }
    // An array appended to itself doubles once.
    auto self = makeSmartPointer<Array>();
    self->addInt(1, silent);
    self->addInt(2, silent);
    // Source and target are one object, so it grows while it is read. Just the two original
    // elements are copied: 2 + 2 = 4, and index 3 repeats index 1.
    self->appendArray(*self, false, silent);
    EXPECT_EQ(self->getSize(), 4u);
    EXPECT_EQ(self->getInt(3u), 2);
}

TEST(ArrayCopy, ACloneCopiesTheTreeAndTheArraysSettings)
{
    const SmartPointer<Array> source = tree();
    source->setTypeUid(0x7F0005);
    source->allowDuplicateIds();
    source->setCurrent(2, silent);
    const SmartPointer<Array> copy = source->cloneWithReferences(true, false);

    EXPECT_NE(copy->getArray(u"nested"), source->getArray(u"nested"));
    EXPECT_EQ(copy->getArray(u"nested")->getInt(u"n"), 3);
    EXPECT_EQ(copy->getTypeUid(), 0x7F0005u);
    EXPECT_FALSE(copy->hasUniqueIds());
    ASSERT_TRUE(copy->hasCurrent());
    EXPECT_EQ(copy->getIndex(), 2u);
    // Different pointers alone do not prove independence, so the inner value of the source goes
    // from 3 to 4 while the copy must still read 3.
    source->getArray(u"nested")->setInt(u"n", 4, silent);
    EXPECT_EQ(copy->getArray(u"nested")->getInt(u"n"), 3);
}

// The end position is exclusive, and 0 there means up to the end: 0, 0 writes the whole tree,
// while 1, 2 writes just [1].
std::u16string dumped(const Array& array, std::uint32_t first, std::uint32_t last, bool verbose)
{
    WStringWriter writer;
    array.dump(writer, 0, true, first, last, verbose);
    return writer.getWString();
}

TEST(ArrayCopy, DumpWritesElementsAndNestedArraysIndented)
{
    const SmartPointer<Array> array = tree();
    EXPECT_EQ(dumped(*array, 0, 0, false),
              u"[0]\t\"a\"\t = 1\r\n[1]\t = L\"two\"\r\n[2]\t\"nested\"\t = \r\n  [0]\t\"n\"\t = 3\r\n");
    EXPECT_EQ(dumped(*array, 1, 2, false), u"first element = 1\r\n[1]\t = L\"two\"\r\n");
    EXPECT_EQ(dumped(*array, 3, 0, false), u"first (3) is greater than the size (3) of the array.\r\n");
    EXPECT_EQ(dumped(*array, 2, 1, false), u"first element = 2\r\nlast (1) is less than first (2)\r\n");

    // Verbose: the array's identity between rules of 79 (nested: 77) characters.
    const std::u16string verbose = dumped(*array, 0, 0, true);
    // 79 dashes plus CR and LF make the 81 characters compared. The nested rule has 77 because its
    // two-space indent takes up the rest.
    EXPECT_EQ(verbose.substr(0, 81), std::u16string(79, u'-') + u"\r\n");
    EXPECT_NE(verbose.find(u"\r\nuid      = 0x00020018\r\nidentity = 0x00000000\r\nsize     = 3\r\n"),
              std::u16string::npos);
    EXPECT_NE(verbose.find(u"\r\n  " + std::u16string(77, u'-') + u"\r\n"), std::u16string::npos);
    EXPECT_NE(verbose.find(u"[0]\tL\"a\"\t = (Int)\t 1\r\n"), std::u16string::npos);
}

} // namespace
