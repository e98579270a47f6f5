/*
 * Carries what is known about one array of a read document; a static item also gathers the places
 * that refer to the array, and a dynamic item starts as a copy without those places.
 */
#include "kvr/base/ArrayDependencyItem.h"

#include "kvr/base/Array.h"

namespace kvr::base {

ArrayDependencyItem::ArrayDependencyItem(std::uint32_t key) : key_(key) {}

ArrayDependencyItem::ArrayDependencyItem(const ArrayDependencyItem& other) = default;

ArrayDependencyItem::~ArrayDependencyItem() = default;

void ArrayDependencyItem::define(ArrayDependencyItemType::Enum kind, const SmartPointer<Array>& array, Uid uid,
                                 std::uint32_t ownerKey)
{
    // Key and pending count stay untouched, so dependencies counted before the array was read are
    // kept.
    kind_ = kind;
    array_ = array;
    uid_ = uid;
    ownerKey_ = ownerKey;
}

void StaticDependencyItem::addContainer(std::uint32_t containerKey, std::int32_t elementIndex)
{
    // A multimap inserts behind the equal keys already there.
    containers_.emplace(containerKey, elementIndex);
}

DynamicDependencyItem::DynamicDependencyItem(const StaticDependencyItem& item) : ArrayDependencyItem(item)
{
    // Cancels the copied count: with 3 pending, adding -3 leaves 0.
    addPending(-getPendingCount());
}

} // namespace kvr::base
