#pragma once
// The items of an array dependency list: one per array of a read document, known by
// the array's address in the document.

#include "kvr/Identifiable.h"
#include "kvr/base/data/LinkChild.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>
#include <map>
#include <memory>

namespace kvr::base {

class Array;
class ArrayDependencyList;
class ArrayElementNode;
class DynamicDependencyItem;
class DynamicDependencyLinkChild;
class LogSequence;

// The kind of an array of the list.
struct ArrayDependencyItemType {
    enum Enum : std::int32_t {
        // Named by a dependency but not defined (yet).
        None = 0,
        // A plain array; document tag "array".
        Array = 1,
        // A stored object made from the type UID; "storable".
        Storable = 2,
        // A settings object made from the type UID; "cust".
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
    void setKind(ArrayDependencyItemType::Enum kind) { kind_ = kind; }
    void setUid(Uid uid) { uid_ = uid; }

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

    // Puts the array into every element that waits for it (replacing the reader's
    // placeholder, the element's flags kept, nothing announced) and hands the places over
    // to the dynamic item of the key. With the sharing debug option on, an array placed
    // more than once is reported to the log.
    void addToContainers(ArrayDependencyList& list, const SmartPointer<LogSequence>& log) const;

private:
    Containers containers_;
};

// An item as the conversion sees it: a copy of the static item of its address (pending
// count reset), or an item made during conversion under a generated key.
class DynamicDependencyItem : public ArrayDependencyItem {
public:
    using ContainerLinks = std::multimap<std::uint32_t, std::unique_ptr<DynamicDependencyLinkChild>>;

    explicit DynamicDependencyItem(std::uint32_t key);
    explicit DynamicDependencyItem(const StaticDependencyItem& item);
    // The container links unlink themselves.
    ~DynamicDependencyItem() override;

    // Records that the element node holds this array inside the container: a dependency
    // link is attached to the node (none without a node) and travels with it.
    void addContainerLink(std::uint32_t containerKey, ArrayElementNode* node);
    // Forgets every place in the container; the links leave their nodes.
    void removeContainerLinks(std::uint32_t containerKey);
    // Forgets the one place in the container that the node is (the first place in the
    // container when no link of the container is attached to the node).
    void removeContainerLink(std::uint32_t containerKey, const ArrayElementNode* node);
    bool hasContainerLinks() const { return !containerLinks_.empty(); }
    const ContainerLinks& getContainerLinks() const { return containerLinks_; }

    // Makes the item final once everything nested in it is: a stored object reads the
    // array and takes its places, a settings object takes over the array's elements, links
    // and places; a plain array only tells its containers that it is done.
    void complete(ArrayDependencyList& list, const SmartPointer<LogSequence>& log);

    // The array's backward pointer becomes the element node that holds it inside the
    // owner, as the container links recorded it; false when none is recorded.
    bool restoreOwnerPointer(const DynamicDependencyItem& owner);

private:
    void completeArray(ArrayDependencyList& list);
    void completeStorable(ArrayDependencyList& list);
    void completeCustomizable(ArrayDependencyList& list);

    ContainerLinks containerLinks_;
};

// The link by which an element node carries the dependency item of the array it holds, so
// that moves, renames and removals during conversion keep the list true. Its usage kind is
// not announced by element nodes.
class DynamicDependencyLinkChild : public LinkChild {
public:
    static constexpr Uid uid = 0x2005f;
    static constexpr std::uint8_t usageKind = 3;

    explicit DynamicDependencyLinkChild(DynamicDependencyItem* item = nullptr)
        : LinkChild(usageKind, false), item_(item)
    {
    }
    // Same item, linked to the other link's parent.
    DynamicDependencyLinkChild(const DynamicDependencyLinkChild& other) : LinkChild(other), item_(other.item_) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LinkChild::isOfType(u); }
    std::u16string getTypeName() const override { return u"DynamicDependencyLinkChild"; }

    DynamicDependencyItem* getItem() const { return item_; }
    // The element node the link is attached to, or null.
    ArrayElementNode* getNode() const;

protected:
    DynamicDependencyLinkChild* doClone() const override { return new DynamicDependencyLinkChild(*this); }
    LinkChildBase* makeNewDerived() const override { return new DynamicDependencyLinkChild(); }

private:
    DynamicDependencyItem* item_;
};

} // namespace kvr::base
