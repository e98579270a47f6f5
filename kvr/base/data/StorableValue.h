#pragma once
// The value that holds a stored object, shared through a counted pointer: copies share
// the object unless a deep copy (duplicate) is asked for. Every operation that reads
// the held object requires one; on an empty value it is the fatal "The body of the
// SmartPointer is not valid.".

#include "kvr/base/data/Storable.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

class StorableValue : public ValueType {
public:
    static constexpr ValueTypeId typeId = ValueTypeIds::Storable;
    // The class of stored objects that are nodes of the data tree: references can point
    // at them, so the value forwards the link and path operations to them.
    static constexpr Uid linkableStorableUid = 0x20017;

    // Empty.
    StorableValue() = default;
    // Shares the object; an object that is being destroyed is not taken.
    explicit StorableValue(const SmartPointer<Storable>& storable);
    // Shares the other value's object, which must exist.
    StorableValue(const StorableValue& other);

    // A stored object has no text form to read: nothing happens.
    void fromString(const char* text, bool force) override {}
    void fromWString(const char16_t* text, bool force) override {}
    ValueTypeId getType() const override { return typeId; }
    // The type name followed by the object's class UID in decimal ("Storable131090"),
    // the type name alone when the value is empty.
    std::string toString() const override;
    std::u16string toWString() const override;
    // The object's array view, carrying its class UID; `force` is not used.
    SmartPointer<Array> toArray(bool force) const override;
    // The object reads the array (and notifies); `force` is not used.
    void fromArray(const SmartPointer<Array>& array, bool force) override;

    SmartPointer<Storable> getStorable() const override;
    void setStorable(const SmartPointer<Storable>& storable) override;
    Uid getUid() const override;
    bool needsElementNode() const override;
    bool replaceBackwardPointer(PathNode* newOwner, PathNode* oldOwner) override;
    bool setBackwardPointer(PathNode* owner) override;
    PathNode* resolvePathNode(const ItemPath& path, std::uint32_t level) const override;

    // A value holding the object's checked clone.
    std::unique_ptr<ValueType> duplicate() const override;
    // A value sharing the same object.
    std::unique_ptr<ValueType> shallowClone() const override;
    // An empty value.
    std::unique_ptr<ValueType> newInstance() const override;
    // The held objects' own order (identity order for most classes).
    int compare(const ValueType& other) const override;

private:
    // The held object as a data-tree node, or null when it is none.
    Storable* linkableObject() const;

    SmartPointer<Storable> storable_;
};

} // namespace kvr::base
