// The element operations that conversion functions reach through their context: each
// edits the arrays and keeps the dependency list true (which item each array has, which
// element nodes hold it, what each item waits for, which objects the controller converts).

#include "kvr/base/version/ArrayDependencyList.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/base/version/VersionTransitionController.h"

namespace kvr::base {

namespace {

using ItemKind = ArrayDependencyItemType;

// Turns a failed lookup into an exception that names the calling operation. The operations below
// call it before their first edit, so a missing item leaves both the arrays and the list as they
// were.
DynamicDependencyItem& required(DynamicDependencyItem* item, const LogNameEntry& function)
{
    if (!item)
        throw Exception(LogTextBase(&cat::MSG_ArrayHasNoDependencyItem),
                        KVR_SITE(function, cat::CLS_ArrayDependencyList));
    return *item;
}

// The node of the element with the identifier; a plain element raises "Value has no links.".
ArrayElementNode& nodeOf(const Array& container, std::u16string_view id)
{
    return *kvr::downcast<ArrayElementNode>(container.getElementLink(id));
}

// Used right after an insertion, where the position is certain but the identifier may occur twice
// in an array that allows duplicates.
ArrayElementNode& nodeAt(const Array& container, std::uint32_t index)
{
    return *kvr::downcast<ArrayElementNode>(container.getElementLink(index));
}

SmartPointer<Array> heldArray(const ArrayElementNode& node) { return node.getValue()->toArray(false); }

} // namespace

ArrayElementNode* getArrayElementNode(const Array& array, const ItemPath& path)
{
    // An empty path means the array itself, so the answer is the element node that holds it. It is
    // null when no element does, and callers have to expect that.
    if (path.isEmpty())
        return kvr::downcast<ArrayElementNode>(array.getBackwardPointer());
    PathNode* node = const_cast<Array&>(array).resolvePath(path);
    if (!node)
        throw Exception(LogTextBase(&cat::MSG_PathNotFound),
                        KVR_SITE(cat::FNC_getArrayElementNode, cat::CLS_ArrayDependencyList));
    return kvr::downcast<ArrayElementNode>(node);
}

// Where an element named by a path lives: the array that holds it, that array's item, and
// the element's identifier (the path's last name).
struct ArrayDependencyList::Parent {
    // The item may be null here; the operations that edit pass it through required first.
    SmartPointer<Array> container;
    DynamicDependencyItem* item;
    std::u16string last;
};

// For a path of the names a, b, c the container is the array held by b and the last name is c. A
// path of one name leaves an empty head, which leads to the node holding the array itself or, for
// a root without one, to the lookup by array in the last line.
ArrayDependencyList::Parent ArrayDependencyList::locateParent(const SmartPointer<Array>& array,
                                                              const ItemPath& path) const
{
    ItemPath head(path);
    std::u16string last = head.takeLast();
    if (const ArrayElementNode* node = getArrayElementNode(*array, head))
        return {heldArray(*node), findDynamicItemByNode(node, true), std::move(last)};
    return {array, findDynamicItemByArray(array.get()), std::move(last)};
}

SmartPointer<Array> ArrayDependencyList::getElementArray(const SmartPointer<Array>& array, const ItemPath& path,
                                                         ArrayDependencyItemType::Enum)
{
    const ArrayElementNode* node = getArrayElementNode(*array, path);
    // The empty path of an array no element holds (the document's root) is the array itself.
    return node ? heldArray(*node) : array;
}

// The copy is shared, not deep: both elements hold the same array, and its single item gets a
// second container link. A later change to the array's content shows in both places.
void ArrayDependencyList::copyElement(const SmartPointer<Array>& array, const ItemPath& from, const ItemPath& to,
                                      ArrayDependencyItemType::Enum)
{
    const Parent source = locateParent(array, from);
    const Parent target = locateParent(array, to);
    DynamicDependencyItem& targetItem = required(target.item, cat::FNC_copyElement);
    ArrayElementNode& node = nodeOf(*source.container, source.last);
    const SmartPointer<Array> shared = heldArray(node);
    DynamicDependencyItem& sharedItem = required(findDynamicItemByNode(&node, true), cat::FNC_copyElement);

    const auto index = static_cast<std::uint32_t>(target.container->addArray(target.last, shared, Iid::silent()));
    // The link goes to the node of the new element, found by the index just returned, so that the
    // item can later be reached from this place too.
    sharedItem.addContainerLink(targetItem.getKey(), &nodeAt(*target.container, index));
    // On completion an item releases its container once per link, so each added link needs one
    // more pending count on the container. Without it the container would count as ready too
    // early.
    targetItem.addPending(1);
}

// The new array gets an item of its own under a generated key, so the rest of the conversion
// treats it like one that was read from the document.
void ArrayDependencyList::addElement(const SmartPointer<Array>& array, const ItemPath& path,
                                     const SmartPointer<Array>& newArray, ArrayDependencyItemType::Enum kind,
                                     const SmartPointer<LogSequence>& log)
{
    const Parent parent = locateParent(array, path);
    DynamicDependencyItem& containerItem = required(parent.item, cat::FNC_addElement);
    const auto index = static_cast<std::uint32_t>(parent.container->addArray(parent.last, newArray, Iid::silent()));

    const std::uint32_t key = newKey();
    auto created = std::make_unique<DynamicDependencyItem>(key);
    // A stored object is recorded without an owner (key 0); the other kinds are owned by the array
    // they are added to.
    created->define(kind, newArray, newArray->getTypeUid(), kind == ItemKind::Storable ? 0 : containerItem.getKey());
    created->addContainerLink(containerItem.getKey(), &nodeAt(*parent.container, index));
    // Ownership passes to the list here and the local pointer is empty afterwards, so the code
    // below works with the returned reference.
    DynamicDependencyItem& item = storeDynamicItem(std::move(created));
    containerItem.addPending(1);

    // The controller hears of the object only if an entry was made for its kind. By then the item
    // is stored, linked and counted.
    if (enterObjectEntry(kind, key))
        controller_->addObject(static_cast<std::int32_t>(item.getUid()), key, log);
}

void ArrayDependencyList::removeElement(const SmartPointer<Array>& array, const ItemPath& path,
                                        ArrayDependencyItemType::Enum)
{
    const Parent parent = locateParent(array, path);
    DynamicDependencyItem& containerItem = required(parent.item, cat::FNC_removeElement);
    ArrayElementNode& node = nodeOf(*parent.container, parent.last);
    // Keeps the array alive beyond the removal of its element, because dropItem still has to walk
    // through it.
    const SmartPointer<Array> removed = heldArray(node);
    DynamicDependencyItem& removedItem = required(findDynamicItemByNode(&node, true), cat::FNC_removeElement);

    // This has to precede the removal: the node tells which link to take when the same container
    // holds the array more than once.
    removedItem.removeContainerLink(containerItem.getKey(), &node);
    containerItem.addPending(-1);
    parent.container->remove(parent.last, Iid::silent());
    // An array held in two elements survives the first removal, since one link is left, and is
    // dropped from the list with the second.
    if (!removedItem.hasContainerLinks())
        dropItem(removedItem, *removed);
}

// Takes an item that no container holds any more out of the list, together with the nested items
// that were held only through it. A nested array with a place elsewhere keeps its item.
void ArrayDependencyList::dropItem(DynamicDependencyItem& item, Array& array)
{
    for (std::uint32_t i = 0; i < array.getSize(); ++i) {
        // Plain elements have no node and asking for one raises an exception, so they are skipped
        // first.
        if (array.getType(i) != Array::valueType)
            continue;
        const ArrayElementNode& node = nodeAt(array, i);
        DynamicDependencyItem* child = findDynamicItemByNode(&node, true);
        if (!child)
            continue;
        // Every place the child has in this container goes at once; links in other containers
        // remain and decide whether the child is dropped too.
        child->removeContainerLinks(item.getKey());
        item.addPending(-1);
        if (!child->hasContainerLinks())
            dropItem(*child, *heldArray(node));
    }
    const std::uint32_t key = item.getKey();
    // The UID is still read from the item here, so erasing the item has to come last.
    if (eraseObjectEntry(item.getKind(), key) && controller_)
        controller_->removeObject(static_cast<std::int32_t>(item.getUid()), key);
    eraseDynamicItem(key);
}

void ArrayDependencyList::moveElement(const SmartPointer<Array>& array, const ItemPath& from, const ItemPath& to,
                                      ArrayDependencyItemType::Enum)
{
    const Parent source = locateParent(array, from);
    const Parent target = locateParent(array, to);
    DynamicDependencyItem& sourceItem = required(source.item, cat::FNC_moveElement);
    DynamicDependencyItem& targetItem = required(target.item, cat::FNC_moveElement);
    ArrayElementNode& node = nodeOf(*source.container, source.last);
    DynamicDependencyItem& movedItem = required(findDynamicItemByNode(&node, true), cat::FNC_moveElement);
    // Moving an element onto its own name must not count as a clash with itself. The clash test
    // comes before any edit, so a refused move changes nothing.
    const bool sameElement = source.container == target.container && source.last == target.last;
    if (!sameElement && target.container->hasUniqueIds() && target.container->contains(target.last))
        throw Exception(LogText(&cat::MSG_ElementAlreadyExists, markDeveloperText(target.last)),
                        KVR_SITE(cat::FNC_moveElement, cat::CLS_ArrayDependencyList));

    // The link is filed under the container's key, so moving the node alone is not enough: the old
    // record is removed here and a new one made under the target's key.
    movedItem.removeContainerLink(sourceItem.getKey(), &node);
    sourceItem.addPending(-1);
    // The element object itself moves, with its value and links. It is found by node, not by name,
    // because the name may be ambiguous.
    std::unique_ptr<ArrayElement> element = source.container->detachElement(source.container->positionOf(node));
    // Renamed while no array holds it, so neither the source nor the target ever contains it under
    // the wrong name.
    element->setId(target.last);
    const std::uint32_t index = target.container->attachElement(std::move(element));
    movedItem.addContainerLink(targetItem.getKey(), &nodeAt(*target.container, index));
    // Within one container the two count changes cancel out; between two containers the wait moves
    // from the source to the target.
    targetItem.addPending(1);
}

void ArrayDependencyList::changeUid(const SmartPointer<Array>& array, const ItemPath& path,
                                    ArrayDependencyItemType::Enum fromKind, ArrayDependencyItemType::Enum toKind,
                                    std::int32_t uid, const SmartPointer<LogSequence>& log)
{
    const ArrayElementNode* node = getArrayElementNode(*array, path);
    DynamicDependencyItem& item = required(node ? findDynamicItemByNode(node, true) : findDynamicItemByArray(array.get()),
                                           cat::FNC_changeUid);
    const std::uint32_t key = item.getKey();
    // The controller knows the object by its old UID, so that value is kept for the removal below.
    const auto oldUid = static_cast<std::int32_t>(item.getUid());
    item.getArray()->setTypeUid(static_cast<std::uint32_t>(uid));

    // The old entry goes before the new one is made, since both use the same key. Where no entry
    // is erased or made, the controller is not called.
    if (eraseObjectEntry(fromKind, key))
        controller_->removeObject(oldUid, key);
    if (enterObjectEntry(toKind, key))
        controller_->addObject(uid, key, log);
    item.setKind(toKind);
    // Keeps the item's UID equal to the one set on the array above.
    item.setUid(static_cast<Uid>(uid));
}

} // namespace kvr::base
