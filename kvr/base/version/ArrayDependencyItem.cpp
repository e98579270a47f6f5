/*
 * Puts the arrays of a read document into the elements that wait for them and later turns them
 * into their final objects. First each static item places its array and hands every place over to
 * a dynamic item, as a link on the element node and a pending count on the container. After
 * conversion a dynamic item is completed once its nested items are done: it builds its object,
 * puts it into the linked elements and lowers the count of each container. The counts thus carry
 * the order from the innermost arrays outwards, and every link must be matched by exactly one
 * count.
 */
#include "kvr/base/version/ArrayDependencyItem.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/LogItem.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/version/ArrayDependencyList.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/base/version/VersionTransition.h"

#include <type_traits>

namespace kvr::base {

namespace {

// The element at the index takes the value; its flags byte stays as it was and nothing is
// announced.
template <class Object>
void putIntoElement(Array& container, std::uint32_t index, const SmartPointer<Object>& object)
{
    // Read before the value is replaced, so that the element's own flags can be put back whatever
    // setting the value does to them.
    const std::uint8_t flags = container.getFlags(index);
    if constexpr (std::is_base_of_v<Array, Object>)
        container.setArray(index, object, Iid::silent());
    else
        container.setStorable(index, object, Iid::silent());
    container.setFlags(index, flags, Iid::silent());
}

// Because it does not return, callers can use the pointer they tested without a further branch.
[[noreturn]] void throwWrongClass(Uid uid)
{
    throw Exception(LogText(&cat::MSG_ObjectOfWrongClass, uidLogArgument(uid)),
                    KVR_SITE(cat::FNC_complete, cat::CLS_DynamicDependencyItem));
}

} // namespace

ArrayDependencyItem::ArrayDependencyItem(std::uint32_t key) : key_(key) {}

ArrayDependencyItem::ArrayDependencyItem(const ArrayDependencyItem& other) = default;

ArrayDependencyItem::~ArrayDependencyItem() = default;

// Leaves the key and the pending count alone, so an item named by a dependency can gather counts
// before its definition is read.
void ArrayDependencyItem::define(ArrayDependencyItemType::Enum kind, const SmartPointer<Array>& array, Uid uid,
                                 std::uint32_t ownerKey)
{
    kind_ = kind;
    array_ = array;
    uid_ = uid;
    ownerKey_ = ownerKey;
}

// --- static items ---------------------------------------------------------------------------

void StaticDependencyItem::addContainer(std::uint32_t containerKey, std::int32_t elementIndex)
{
    // A multimap inserts behind the equal keys already there.
    containers_.emplace(containerKey, elementIndex);
}

void StaticDependencyItem::addToContainers(ArrayDependencyList& list, const SmartPointer<LogSequence>& log) const
{
    const LogLocation site = KVR_SITE(cat::FNC_addToContainers, cat::CLS_StaticDependencyItem);
    // An item without an array is accepted as long as no element waits for it.
    if (!getArray() && !containers_.empty())
        throw Exception(LogText(&cat::MSG_ArrayAddressNotDefined, getKey()), site);

    // Done even when there are no containers, so an array that nothing holds, such as the root,
    // gets its dynamic item too.
    DynamicDependencyItem& dynamic = list.getOrCreateDynamicItem(getKey());
    const bool shared = debug::storageLogSharing && containers_.size() > 1;
    SmartPointer<Array> places;
    if (shared) {
        places = SmartPointer<Array>(new Array);
        // Elements of different containers may have the same name, and each place needs its own
        // line in the report.
        places->allowDuplicateIds();
        places->reserve(static_cast<std::uint32_t>(containers_.size()));
    }

    for (const auto& [containerKey, index] : containers_) {
        StaticDependencyItem* containerItem = list.findItem(containerKey);
        if (!containerItem || !containerItem->getArray())
            throw Exception(LogText(&cat::MSG_ArrayAddressNotDefined, containerKey), site);
        Array& container = *containerItem->getArray();
        const auto position = static_cast<std::uint32_t>(index);
        putIntoElement(container, position, getArray());
        // Fetched after the replacement, so this is the node that now holds the array and not the
        // one of the placeholder.
        auto* node = static_cast<ArrayElementNode*>(container.getElement(position));

        if (shared) {
            ItemPath path;
            // The path serves only the log entry. If it can't be determined the entry gets an
            // empty one and the placing goes on.
            try {
                node->determineInternalPath(path, nullptr);
            } catch (const Exception&) {
                path.clear();
            }
            const std::u16string* id = node->findId();
            // An element without a name is listed by its position, for example [3].
            places->addWString(id ? *id : u"[" + StringConverter::intToWString(index) + u"]", path.toWString(),
                               Iid::null());
        }

        dynamic.addContainerLink(containerKey, node);
        // Moves one wait from the static to the dynamic item of the container: with two nested
        // arrays the static count goes from 2 to 0 and the dynamic one from 0 to 2. The dynamic
        // container item may not exist yet, as items can be handled in any order.
        list.getOrCreateDynamicItem(containerKey).addPending(1);
        containerItem->addPending(-1);
    }

    if (shared && log) {
        std::u16string ids;
        for (std::uint32_t i = 0; i < places->getSize(); ++i)
            ids += (i == 0 ? u"'" : u", '") + places->getId(i) + u"'";
        log->add(LogItem(LogText(&cat::MSG_DataIsShared, uidLogArgument(getUid()), markDeveloperText(ids)), site,
                         LogTypeDevelopment, std::make_unique<LogDataArray>(places)),
                 Iid::null());
    }
}

// --- dynamic items ----------------------------------------------------------------------------

DynamicDependencyItem::DynamicDependencyItem(std::uint32_t key) : ArrayDependencyItem(key) {}

DynamicDependencyItem::DynamicDependencyItem(const StaticDependencyItem& item) : ArrayDependencyItem(item)
{
    // The copied count is cancelled (3 + -3 = 0), because addToContainers counts the waits again,
    // place by place.
    addPending(-getPendingCount());
}

// Defined here, where the link class is complete: the header only declares it ahead of the map of
// owning pointers that has to delete it.
DynamicDependencyItem::~DynamicDependencyItem() = default;

void DynamicDependencyItem::addContainerLink(std::uint32_t containerKey, ArrayElementNode* node)
{
    auto link = std::make_unique<DynamicDependencyLinkChild>(this);
    // Without a node the link stays unattached but is still recorded, so completion releases the
    // container although there is no element to fill.
    if (node)
        link->link(node, true);
    containerLinks_.emplace(containerKey, std::move(link));
}

void DynamicDependencyItem::removeContainerLinks(std::uint32_t containerKey) { containerLinks_.erase(containerKey); }

void DynamicDependencyItem::removeContainerLink(std::uint32_t containerKey, const ArrayElementNode* node)
{
    auto [first, last] = containerLinks_.equal_range(containerKey);
    if (first == last)
        return;
    auto found = first;
    while (found != last && found->second->getNode() != node)
        ++found;
    // Exactly one link goes even if none is attached to the node, which keeps the number of links
    // in step with the single count the caller takes off the container.
    containerLinks_.erase(found == last ? first : found);
}

void DynamicDependencyItem::complete(ArrayDependencyList& list, const SmartPointer<LogSequence>&)
{
    // In a list kept as read every item is finished as a plain array, whatever its kind, so no
    // objects are built. An item of kind None does nothing and releases no container.
    if (list.isKeptAsRead() || getKind() == ArrayDependencyItemType::Array)
        completeArray(list);
    else if (getKind() == ArrayDependencyItemType::Storable)
        completeStorable(list);
    else if (getKind() == ArrayDependencyItemType::Customizable)
        completeCustomizable(list);
}

namespace {

void releaseContainer(ArrayDependencyList& list, std::uint32_t containerKey)
{
    // The container's item may have been dropped during conversion; then there is no count to
    // lower.
    if (DynamicDependencyItem* container = list.findDynamicItem(containerKey))
        container->addPending(-1);
}

} // namespace

void DynamicDependencyItem::completeArray(ArrayDependencyList& list)
{
    // Once per link, so a container that holds the array twice is released twice, as it was
    // counted.
    for (const auto& entry : containerLinks_)
        releaseContainer(list, entry.first);
    getArray()->markChanged();
}

void DynamicDependencyItem::completeStorable(ArrayDependencyList& list)
{
    const SmartPointer<Storable> storable = list.getStorable(getKey());
    if (!storable)
        throwWrongClass(getUid());
    // The object reads its content before it is placed, so no element ever receives an unfilled
    // one.
    storable->fromArray(*getArray(), false);
    for (const auto& [containerKey, link] : containerLinks_) {
        // The array and index are asked from the node at this moment, since conversion may have
        // moved the element since the link was made.
        if (ArrayElementNode* node = link->getNode())
            putIntoElement(*node->getArray(), node->getIndex(), storable);
        releaseContainer(list, containerKey);
    }
}

void DynamicDependencyItem::completeCustomizable(ArrayDependencyList& list)
{
    const SmartPointer<Customizable> settings = list.getCustomizable(getKey());
    if (!settings)
        throwWrongClass(getUid());
    Array& array = *getArray();
    // Remembered before the array is emptied and set on the settings object as the last step but
    // one, so its final owner does not depend on the order of the places below.
    PathNode* const owner = array.getBackwardPointer();
    // References to the array now point at the settings object.
    while (array.getLinkCount() > 0) {
        // Removing a link shortens the list, so the first one is taken until none is left;
        // counting upwards would skip every other link.
        LinkChildBase* link = array.getLink(0);
        array.removeLink(link, true);
        settings->addLink(link, true);
    }
    // The element objects move with their nodes, values and links.
    while (array.getSize() > 0)
        settings->attachElement(array.detachElement(0));
    for (const auto& [containerKey, link] : containerLinks_) {
        if (ArrayElementNode* node = link->getNode())
            putIntoElement(*node->getArray(), node->getIndex(), SmartPointer<Array>(settings));
        releaseContainer(list, containerKey);
    }
    settings->setBackwardPointer(owner);
    settings->markChanged();
}

bool DynamicDependencyItem::restoreOwnerPointer(const DynamicDependencyItem& owner)
{
    // If the owner holds the array several times, any one of those places may be found; the array
    // has just one backward pointer.
    const auto found = containerLinks_.find(owner.getKey());
    if (found == containerLinks_.end())
        return false;
    getArray()->setBackwardPointer(found->second->getNode());
    return true;
}

// --- the dependency link ------------------------------------------------------------------------

ArrayElementNode* DynamicDependencyLinkChild::getNode() const
{
    return kvr::downcast<ArrayElementNode>(getParent());
}

} // namespace kvr::base
