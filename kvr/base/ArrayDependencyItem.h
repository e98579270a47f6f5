#pragma once
// The items of an array dependency list: one per array of a read document, known by
// the array's address in the document.

#include "kvr/Identifiable.h"
#include "kvr/base/SmartPointer.h"

#include <cstdint>
#include <map>

namespace kvr::base {

class Array;

// The kind of an array of the list.
struct ArrayDependencyItemType {
    enum Enum : std::int32_t {
        // Named by a dependency but not defined (yet).
        None = 0,
        // A plain array; file element "arr".
        Array = 1,
        // A stored object made from the type UID; "sto".
        Storable = 2,
        // A settings object made from the type UID; "cus".
        Customizable = 3,
        // The kind of the reader's placeholder in a reference element; never an item's.
        Reference = 4,
    };
};

class ArrayDependencyItem {
public:
    // An item with its key and nothing else.
    explicit ArrayDependencyItem(std::uint32_t key);
    // Shares the array.
    ArrayDependencyItem(const ArrayDependencyItem& other);
    ArrayDependencyItem& operator=(const ArrayDependencyItem&) = delete;
    virtual ~ArrayDependencyItem();

    std::uint32_t getKey() const { return key_; }
    // The nested arrays still to be handled before this one.
    std::int32_t getPendingCount() const { return pendingCount_; }
    void addPending(std::int32_t count) { pendingCount_ += count; }
    Uid getUid() const { return uid_; }
    ArrayDependencyItemType::Enum getKind() const { return kind_; }
    // The key of the array that owns this one; 0 for none.
    std::uint32_t getOwnerKey() const { return ownerKey_; }
    const SmartPointer<Array>& getArray() const { return array_; }

    // Kind, array, type UID and owner as the document gives them.
    void define(ArrayDependencyItemType::Enum kind, const SmartPointer<Array>& array, Uid uid, std::uint32_t ownerKey);

private:
    std::uint32_t key_;
    std::int32_t pendingCount_ = 0;
    Uid uid_ = 0;
    ArrayDependencyItemType::Enum kind_ = ArrayDependencyItemType::None;
    std::uint32_t ownerKey_ = 0;
    SmartPointer<Array> array_;
};

// An item as the document describes it: which elements of which arrays hold a
// placeholder for this array.
class StaticDependencyItem : public ArrayDependencyItem {
public:
    // Container key to element index; equal keys in the order of addition.
    using Containers = std::multimap<std::uint32_t, std::int32_t>;

    using ArrayDependencyItem::ArrayDependencyItem;

    const Containers& getContainers() const { return containers_; }
    void addContainer(std::uint32_t containerKey, std::int32_t elementIndex);

private:
    Containers containers_;
};

// An item as the conversion sees it: a copy of the static item of its address (pending
// count reset), or an item made during conversion under a generated key.
class DynamicDependencyItem : public ArrayDependencyItem {
public:
    using ArrayDependencyItem::ArrayDependencyItem;
    explicit DynamicDependencyItem(const StaticDependencyItem& item);
};

} // namespace kvr::base
