/*
 * Passes the operations of a value on to the stored object it shares. Access goes through
 * getValidBody(), which insists on an object; only the text form tests for an empty value first.
 * The link and path operations first ask linkableObject() whether the object belongs to the data
 * tree, then cast it to the interface they need, so other objects yield false or null.
 */
#include "kvr/base/data/StorableValue.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/BackwardPointer.h"
#include "kvr/base/data/PathNode.h"

namespace kvr::base {

StorableValue::StorableValue(const SmartPointer<Storable>& storable) : storable_(storable) {}

// Copying reads the source through getValidBody(), so an empty value cannot be copied, nor passed
// through shallowClone().
StorableValue::StorableValue(const StorableValue& other)
    : ValueType(other), storable_(other.storable_.getValidBody())
{
}

std::string StorableValue::toString() const { return StringConverter::wstringToSingleByteString(toWString()); }

std::u16string StorableValue::toWString() const
{
    std::u16string text = getTypeName();
    if (storable_)
        text += StringConverter::uintToWString(storable_->getUid());
    return text;
}

SmartPointer<Array> StorableValue::toArray(bool) const { return storable_.getValidBody()->toArray(); }

void StorableValue::fromArray(const SmartPointer<Array>& array, bool)
{
    storable_.getValidBody()->fromArray(*array, true);
}

SmartPointer<Storable> StorableValue::getStorable() const { return SmartPointer<Storable>(storable_.getValidBody()); }

// Only the pointer changes here; backward pointers of the old and new object stay as they are.
void StorableValue::setStorable(const SmartPointer<Storable>& storable) { storable_ = storable; }

Uid StorableValue::getUid() const { return storable_.getValidBody()->getUid(); }

Storable* StorableValue::linkableObject() const
{
    Storable* storable = storable_.getValidBody();
    return storable->isOfType(linkableStorableUid) ? storable : nullptr;
}

bool StorableValue::needsElementNode() const { return linkableObject() != nullptr; }

bool StorableValue::replaceBackwardPointer(PathNode* newOwner, PathNode* oldOwner)
{
    auto* pointer = dynamic_cast<BackwardPointerBase*>(linkableObject());
    // The pointer moves only if it still names oldOwner, so an object that meanwhile belongs to
    // another node keeps that owner. True means that something changed.
    if (!pointer || newOwner == oldOwner || pointer->getBackwardPointer() != oldOwner)
        return false;
    pointer->setBackwardPointer(newOwner);
    return true;
}

bool StorableValue::setBackwardPointer(PathNode* owner)
{
    auto* pointer = dynamic_cast<BackwardPointerBase*>(linkableObject());
    if (!pointer || pointer->getBackwardPointer() == owner)
        return false;
    pointer->setBackwardPointer(owner);
    return true;
}

PathNode* StorableValue::resolvePathNode(const ItemPath& path, std::uint32_t level) const
{
    auto* node = dynamic_cast<PathNode*>(linkableObject());
    return node ? node->resolvePathFrom(path, level) : nullptr;
}

std::unique_ptr<ValueType> StorableValue::duplicate() const
{
    // The new value starts with default flags, so they are carried over by hand.
    auto copy = std::make_unique<StorableValue>(storable_.getValidBody()->clone());
    copy->setFlags(getFlags());
    return copy;
}

std::unique_ptr<ValueType> StorableValue::shallowClone() const { return std::make_unique<StorableValue>(*this); }

std::unique_ptr<ValueType> StorableValue::newInstance() const { return std::make_unique<StorableValue>(); }

int StorableValue::compare(const ValueType& other) const
{
    const auto& that = *downcast<const StorableValue>(&other);
    // Under the default identity order a duplicate never equals its source, while a shallow clone
    // compares as 0.
    return storable_.getValidBody()->compare(*that.storable_.getValidBody());
}

} // namespace kvr::base
