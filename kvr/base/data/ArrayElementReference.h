#pragma once
// A strict reference to an array element. Its item is always an element node, and
// what happens to that element reaches the reference's owner as a change of the
// owner's own element.

#include "kvr/base/data/StrictReference.h"

namespace kvr::base {

class ValueType;

class ArrayElementReference : public StrictReference {
public:
    static constexpr Uid uid = 0x20020;

    ArrayElementReference(const TypeInfo& expected, const ItemPath& path, LinkParentBase* base,
                          std::uint8_t usage = 1);
    ArrayElementReference(const ArrayElementReference& source, bool keepLinks = true);
    ArrayElementReference(const ArrayElementReference& source, std::uint8_t usage, bool keepLinks);
    ArrayElementReference& operator=(const ArrayElementReference& source) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StrictReference::isOfType(u); }
    std::u16string getTypeName() const override { return u"ArrayElementReference"; }

    // The value of the element, resolving the path first when not linked. An item
    // that is no element node is the fatal "Pointer downcast fails.".
    ValueType* getValue();
    // The value of the linked element; null while not linked.
    ValueType* getLinkedValue() const;

    std::unique_ptr<ReferenceBase> cloneWithUsage(std::uint8_t usage) const override;
    std::unique_ptr<ReferenceBase> cloneUnlinked() const override;

protected:
    ArrayElementReference* doClone() const override { return new ArrayElementReference(*this, true); }
};

} // namespace kvr::base
