/*
 * Checks a list of type descriptions that shares its entries between copies and separates them
 * when one copy is changed. The tests take a copy first, then change one side through add, clear
 * or fromArray, and look at the other side to see that it kept its entries. Lookup follows the
 * equality of TypeInfo, under which a storable entry without a class uid matches nothing. The
 * array form is written by toArray and read by fromArray, which replaces the whole list or, on an
 * error, leaves it as it was.
 */
#include "kvr/base/data/TypeInfoList.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"

#include "support/ArrayTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kvr::base::Array;
using kvr::base::SmartPointer;
using kvr::base::TypeInfo;
using kvr::base::TypeInfoList;
using kvr::test::silent;

constexpr std::int32_t storable = 161;
constexpr std::int32_t doubleType = 121;
constexpr std::int32_t intType = 101;

// Comparing these vectors uses the equality of TypeInfo. A list with a storable entry of unknown
// class would differ even from itself, so the lists compared this way must not contain one.
std::vector<TypeInfo> entriesOf(const TypeInfoList& list) { return list.getEntries(); }

TEST(TypeInfoList, CopiesShareTheEntriesUntilOneOfThemChanges)
{
    TypeInfoList list{TypeInfo(intType)};
    const TypeInfoList beforeAdd = list;
    EXPECT_TRUE(list.isShared());
    // The add has to give this list its own entries first. Writing into the shared ones would make
    // beforeAdd grow as well.
    list.add(TypeInfo(doubleType, 1));
    EXPECT_FALSE(list.isShared());
    EXPECT_EQ(entriesOf(beforeAdd), std::vector<TypeInfo>{TypeInfo(intType)});
    EXPECT_EQ(list.getCount(), 2u);

    const TypeInfoList beforeClear = list;
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(beforeClear.getCount(), 2u);

    // The copy's own change leaves the list it came from alone too.
    TypeInfoList copy = beforeClear;
    copy.add(TypeInfo(storable));
    EXPECT_EQ(beforeClear.getCount(), 2u);
    EXPECT_EQ(copy.getCount(), 3u);
}

TEST(TypeInfoList, ContainsFindsEqualEntriesButNeverAStorableOfUnknownClass)
{
    // The last entry is a storable without a uid. Asking for exactly that entry must still fail,
    // although it is in the list.
    const TypeInfoList list{TypeInfo(intType), TypeInfo(doubleType, 1), TypeInfo::forClass(0x20030, storable),
                            TypeInfo(storable)};
    struct Case {
        TypeInfo asked;
        bool found;
    };
    const Case cases[] = {
        {TypeInfo(intType), true},
        {TypeInfo(doubleType, 1), true},
        {TypeInfo(doubleType), false},
        {TypeInfo::forClass(0x20030, storable), true},
        {TypeInfo::forClass(0x20031, storable), false},
        {TypeInfo(storable), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.contains(c.asked), c.found) << c.asked.getType() << "/" << c.asked.getUid();
    EXPECT_FALSE(TypeInfoList().contains(TypeInfo(intType)));
}

TEST(TypeInfoList, TheArrayFormHoldsOneNestedArrayPerEntryAndReadsBack)
{
    // The first two entries are equal on purpose: the list keeps duplicates, so the array must
    // have three elements and not two.
    const TypeInfoList list{TypeInfo(doubleType, 1), TypeInfo(doubleType, 1), TypeInfo::forClass(0x20030, storable)};
    const SmartPointer<Array> array = list.toArray();
    ASSERT_EQ(array->getSize(), 3u);
    EXPECT_FALSE(array->hasUniqueIds());
    EXPECT_EQ(array->getTypeUid(), 0u);
    // The nested arrays carry no names, so they can be reached by position alone and their order
    // is the order of the list.
    for (std::uint32_t index = 0; index < 3; ++index)
        EXPECT_FALSE(array->hasId(index));
    EXPECT_EQ(array->getArray(2)->getInt(u"uid"), 0x20030);
    EXPECT_EQ(array->getArray(1)->getShort(u"quantityId"), 1);

    // The list starts with an entry and shares it with a copy. This shows that reading replaces
    // the old content without appending, and that the copy does not follow.
    TypeInfoList read{TypeInfo(intType)};
    const TypeInfoList sharedBefore = read;
    read.fromArray(*array);
    EXPECT_EQ(entriesOf(read), entriesOf(list));
    EXPECT_EQ(entriesOf(sharedBefore), std::vector<TypeInfo>{TypeInfo(intType)});
}

TEST(TypeInfoList, AnEntryWithoutItsKeysFailsTheReadAndLeavesTheListAsItWas)
{
    const SmartPointer<Array> array = TypeInfoList{TypeInfo(intType), TypeInfo(doubleType)}.toArray();
    // Only the second entry is damaged, so the first can be read without trouble. The list must
    // not keep that half of the result.
    array->getArray(1)->remove(u"uid", silent);
    TypeInfoList list(TypeInfo(intType, 3));
    EXPECT_TRUE(testsupport::raises([&] { list.fromArray(*array); }, kvr::base::cat::MSG_ItemNotFound));
    EXPECT_EQ(entriesOf(list), std::vector<TypeInfo>{TypeInfo(intType, 3)});
}

} // namespace
