/*
 * Specialises the strict reference for array elements: it supplies the link objects the base class
 * works with and reads the value out of the element node they lead to. cloneWithUsage and
 * cloneUnlinked pass keepLinks as false, while doClone passes true.
 */
#include "kvr/base/data/ArrayElementReference.h"

#include "kvr/base/data/ArrayElementChild.h"
#include "kvr/base/data/ArrayElementNode.h"

namespace kvr::base {

ArrayElementReference::ArrayElementReference(const TypeInfo& expected, const ItemPath& path, LinkParentBase* base,
                                             std::uint8_t usage)
    : StrictReference(std::make_unique<LinkChild>(1), std::make_unique<ArrayElementChild>(1), expected, path, base,
                      usage)
{
}

ArrayElementReference::ArrayElementReference(const ArrayElementReference& source, bool keepLinks)
    : StrictReference(source, keepLinks)
{
}

ArrayElementReference::ArrayElementReference(const ArrayElementReference& source, std::uint8_t usage,
                                             bool keepLinks)
    : StrictReference(source, usage, keepLinks)
{
}

ValueType* ArrayElementReference::getValue()
{
    return kvr::downcast<ArrayElementNode>(getItem())->getValue();
}

ValueType* ArrayElementReference::getLinkedValue() const
{
    // This asks only for the item already linked and does not resolve the path. An unlinked
    // reference gives a null node, which is answered with null.
    ArrayElementNode* node = kvr::downcast<ArrayElementNode>(getLinkedItem());
    return node ? node->getValue() : nullptr;
}

std::unique_ptr<ReferenceBase> ArrayElementReference::cloneWithUsage(std::uint8_t usage) const
{
    return std::make_unique<ArrayElementReference>(*this, usage, false);
}

std::unique_ptr<ReferenceBase> ArrayElementReference::cloneUnlinked() const
{
    return std::make_unique<ArrayElementReference>(*this, getUsage(), false);
}

} // namespace kvr::base
