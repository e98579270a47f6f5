/*
 * Checks the bookkeeping of the dependency list by itself, without converting or producing
 * anything. Static items are keyed by address and can come into being through a dependency before
 * their array is registered. Dynamic items are created from them by key and make an array findable
 * by its pointer. Container links attach such an item to the node of the element that holds it.
 * Each test builds its own objects, so the tests share no state.
 */
#include "kvr/base/version/ArrayDependencyList.h"

#include "support/ArrayChangeRecorder.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/Storable.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace kvr::base;
using ItemKind = ArrayDependencyItemType;

// Copies the pairs in iteration order, so a comparison also covers their order and any duplicates.
std::vector<std::pair<std::uint32_t, std::int32_t>> containersOf(const StaticDependencyItem& item)
{
    return {item.getContainers().begin(), item.getContainers().end()};
}

TEST(ArrayDependencyList, ReferencesBeforeTheArrayAreKept)
{
    SmartPointer<ArrayDependencyList> list(new ArrayDependencyList);
    // Element 4 of the array at 1 waits for the array at 7, which the document gives
    // later; 1 itself is not read yet either.
    list->addDependency(1, 4, 7);
    list->addDependency(3, 0, 7);
    list->addDependency(1, 2, 7);
    // Repeats the first call on purpose: duplicates are kept and counted, not merged.
    list->addDependency(1, 4, 7);
    ASSERT_NE(list->findItem(7), nullptr);
    EXPECT_EQ(list->findItem(7)->getKind(), ItemKind::None);
    EXPECT_FALSE(list->findItem(7)->getArray());
    // Pending references are counted at the container, not at the awaited array: key 1 waits three
    // times, key 3 once.
    EXPECT_EQ(list->findItem(1)->getPendingCount(), 3);
    EXPECT_EQ(list->findItem(3)->getPendingCount(), 1);

    SmartPointer<Array> array(new Array);
    list->registerStaticItem(7, ItemKind::Array, array, 0, 1);
    const StaticDependencyItem& item = list->getStaticItem(7);
    // Registering fills the placeholder in place, so pointers to the item obtained earlier stay
    // valid.
    EXPECT_EQ(&item, list->findItem(7));
    EXPECT_EQ(item.getKind(), ItemKind::Array);
    EXPECT_EQ(item.getArray(), array);
    EXPECT_EQ(item.getOwnerKey(), 1u);
    // Grouped by container key, and in order of arrival within a key: 3 comes last although it was
    // added second.
    EXPECT_EQ(containersOf(item), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 4}, {1, 2}, {1, 4}, {3, 0}}));
    // The arrival of the array does not lower the count of its container.
    EXPECT_EQ(list->findItem(1)->getPendingCount(), 3);
    EXPECT_EQ(list->findItem(99), nullptr);
}

TEST(ArrayDependencyList, ObjectAddressesEnterTheirTables)
{
    SmartPointer<ArrayDependencyList> list(new ArrayDependencyList);
    SmartPointer<Array> plain(new Array);
    SmartPointer<Array> settings(new Array);
    SmartPointer<Array> stored(new Array);
    list->registerStaticItem(1, ItemKind::Array, plain, 0, 0);
    list->registerStaticItem(2, ItemKind::Customizable, settings, 0x2002f, 1);
    list->registerStaticItem(3, ItemKind::Storable, stored, 0x20012, 1);

    EXPECT_EQ(settings->getTypeUid(), 0x2002fu);
    EXPECT_EQ(stored->getTypeUid(), 0x20012u);
    EXPECT_EQ(list->getStaticItem(2).getUid(), 0x2002fu);
    ASSERT_EQ(list->getCustomizables().size(), 1u);
    EXPECT_EQ(list->getCustomizables().begin()->first, 2u);
    // The entry exists but is empty, as no object has been made from the array yet.
    EXPECT_FALSE(list->getCustomizables().begin()->second);
    ASSERT_EQ(list->getStorables().size(), 1u);
    EXPECT_EQ(list->getStorables().begin()->first, 3u);

    // Registered again: the entry is emptied, the item takes the new array.
    SmartPointer<Array> again(new Array);
    list->registerStaticItem(2, ItemKind::Customizable, again, 0x2002f, 1);
    EXPECT_EQ(list->getStaticItem(2).getArray(), again);
    EXPECT_EQ(list->getCustomizables().size(), 1u);
    EXPECT_EQ(plain->getTypeUid(), 0u);
}

TEST(ArrayDependencyList, TheItemOfAnArrayIsTheFirstByKey)
{
    SmartPointer<ArrayDependencyList> list(new ArrayDependencyList);
    SmartPointer<Array> shared(new Array);
    SmartPointer<Array> own(new Array);
    list->registerStaticItem(9, ItemKind::Array, shared, 0, 0);
    list->registerStaticItem(4, ItemKind::Array, shared, 0, 0);
    list->registerStaticItem(6, ItemKind::Array, own, 0, 0);
    // Static items alone are not found by array; a dynamic item is needed.
    EXPECT_EQ(list->findDynamicItemByArray(shared.get()), nullptr);

    DynamicDependencyItem& late = list->getOrCreateDynamicItem(9);
    EXPECT_EQ(list->findDynamicItemByArray(shared.get()), &late);
    DynamicDependencyItem& early = list->getOrCreateDynamicItem(4);
    DynamicDependencyItem& other = list->getOrCreateDynamicItem(6);
    // Key 4 now wins over key 9 although its item was created later: the lowest key counts, not
    // the order of creation.
    EXPECT_EQ(list->findDynamicItemByArray(shared.get()), &early);
    EXPECT_EQ(list->findDynamicItemByArray(own.get()), &other);
    EXPECT_EQ(list->findDynamicItemByArray(nullptr), nullptr);
    EXPECT_EQ(list->findDynamicItemByArray(SmartPointer<Array>(new Array).get()), nullptr);
}

TEST(ArrayDependencyList, GeneratedKeysCountDownPastTheDocumentsAddresses)
{
    SmartPointer<ArrayDependencyList> list(new ArrayDependencyList);
    // Occupies the second key the generator would hand out. It starts at 0xFFFFFFFE, finds
    // 0xFFFFFFFD taken and goes on to 0xFFFFFFFC.
    list->getOrCreateStaticItem(0xFFFFFFFD);
    EXPECT_EQ(list->newKey(), 0xFFFFFFFEu);
    EXPECT_EQ(list->newKey(), 0xFFFFFFFCu);
}

TEST(ArrayDependencyList, DependencyLinksTravelWithTheirNodeUnannounced)
{
    SmartPointer<Array> container(new Array);
    container->addArray(u"a", SmartPointer<Array>(new Array), kvr::Iid::silent());
    auto* node = static_cast<ArrayElementNode*>(container->getElementLink(u"a"));
    kvr::test::ArrayChangeRecorder changes;
    changes.listen(*container);

    DynamicDependencyItem item(5);
    item.addContainerLink(1, node);
    // A link without a node is accepted and still counts as a container link of the item.
    item.addContainerLink(2, nullptr);
    EXPECT_EQ(changes.size(), 0u);
    ASSERT_EQ(node->getLinkCount(DynamicDependencyLinkChild::usageKind), 1u);
    const auto& link = static_cast<const DynamicDependencyLinkChild&>(*node->getLink(0));
    EXPECT_EQ(link.getItem(), &item);
    EXPECT_EQ(link.getTypeName(), u"DynamicDependencyLinkChild");

    // A copy is linked to the same node and names the same item.
    const std::unique_ptr<DynamicDependencyLinkChild> copy = kvr::cloneAs(link);
    EXPECT_EQ(copy->getNode(), node);
    EXPECT_EQ(copy->getItem(), &item);
    EXPECT_EQ(node->getLinkCount(), 2u);

    // Takes away only the item's own link for key 1. The node drops from two links to one, because
    // the copy belongs to the test and not to the item.
    item.removeContainerLinks(1);
    EXPECT_EQ(node->getLinkCount(), 1u);
    // The link for key 2, which has no node, is still there.
    EXPECT_TRUE(item.hasContainerLinks());
    EXPECT_EQ(changes.size(), 0u);
}

} // namespace
