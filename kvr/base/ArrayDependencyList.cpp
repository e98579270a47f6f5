#include "kvr/base/ArrayDependencyList.h"

#include "kvr/base/Array.h"
#include "kvr/base/Storable.h"

namespace kvr::base {

ArrayDependencyList::ArrayDependencyList() = default;

ArrayDependencyList::~ArrayDependencyList() = default;

StaticDependencyItem& ArrayDependencyList::getOrCreateStaticItem(std::uint32_t key)
{
    std::unique_ptr<StaticDependencyItem>& item = staticItems_[key];
    if (!item) {
        try {
            item = std::make_unique<StaticDependencyItem>(key);
        } catch (...) {
            staticItems_.erase(key);
            throw;
        }
    }
    return *item;
}

StaticDependencyItem* ArrayDependencyList::findItem(std::uint32_t key) const
{
    const auto found = staticItems_.find(key);
    return found == staticItems_.end() ? nullptr : found->second.get();
}

void ArrayDependencyList::addArray(std::uint32_t key, ArrayDependencyItemType::Enum kind,
                                   const SmartPointer<Array>& array, Uid uid, std::uint32_t ownerKey)
{
    array->setTypeUid(uid);
    getOrCreateStaticItem(key).define(kind, array, uid, ownerKey);
    if (kind == ArrayDependencyItemType::Customizable)
        customizables_[key] = SmartPointer<Array>();
    else if (kind == ArrayDependencyItemType::Storable)
        storables_[key] = SmartPointer<Storable>();
}

StaticDependencyItem& ArrayDependencyList::addDependency(std::uint32_t containerKey, std::int32_t elementIndex,
                                                         std::uint32_t arrayKey)
{
    getOrCreateStaticItem(arrayKey).addContainer(containerKey, elementIndex);
    StaticDependencyItem& container = getOrCreateStaticItem(containerKey);
    container.addPending(1);
    return container;
}

} // namespace kvr::base
