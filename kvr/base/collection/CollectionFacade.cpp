/*
 * Presents a nested Collection as a collection of its own and passes single-element calls straight
 * to it. The collection's parent pointer leads back here, so its events arrive in onNotifyBack and
 * go on to the facade's listeners. Operations on the whole list and replaceElement hold the
 * facade's exclusive lock while they work and then send one summarizing change. Whenever
 * collection_ gets a new object, attachCollection has to follow, because it sets the parent
 * pointer and hands down the facade's settings.
 */
#include "kvr/base/collection/CollectionFacade.h"

#include "kvr/base/custom/CustomizableChange.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/stream/Writer.h"

namespace kvr::base {

CollectionFacade::CollectionFacade(bool canBeEmpty, bool supportsDefault)
    : CollectionInterface(canBeEmpty, supportsDefault, 0)
{
}

// The copy owns a clone of the collection, so later edits of one facade's list do not show in the
// other. The clone is attached in the body, once the settings it receives have been copied.
CollectionFacade::CollectionFacade(const CollectionFacade& source)
    : Storable(source), PathNode(source), CollectionInterface(source), Modifiable(source),
      collection_(smartPointerDowncast<Collection>(
          source.collection_.getValidBody()->cloneWithReferences(true, false)))
{
    attachCollection();
}

CollectionFacade::~CollectionFacade()
{
    // Another holder may keep the collection alive, and its parent pointer would then lead to a
    // destroyed facade. The comparison leaves the pointer alone if the collection has been
    // attached elsewhere in the meantime.
    if (collection_ && collection_->getBackwardPointer() == this)
        collection_->setBackwardPointer(nullptr);
    collection_.release();
}

void CollectionFacade::attachCollection()
{
    collection().attachToFacade(this, canBeEmpty(), supportsDefault(), getUid());
}

void CollectionFacade::addToArray(Array& array) const { array.addArray(collectionKey, collection_, Iid::null()); }

void CollectionFacade::fromArray(const Array& array, bool)
{
    const SmartPointer<Array> nested = array.getArray(std::u16string_view(collectionKey));
    // Fetching and casting come before the old collection is let go, so an exception from either
    // leaves the facade unchanged. The old collection is then detached under the same condition as
    // in the destructor.
    SmartPointer<Collection> collection(kvr::downcast<Collection>(nested.get()));
    if (collection_ && collection_->getBackwardPointer() == this)
        collection_->setBackwardPointer(nullptr);
    collection_ = collection;
    attachCollection();
    setModified(true);
}

// --- whole-collection operations ------------------------------------------------------------

void CollectionFacade::assign(const CollectionFacade& source, const Iid& originator)
{
    {
        // onNotifyBack drops what arrives while a writer is counted, so listeners get the single
        // CollectionChanged below instead of one event for each element. It is sent after the
        // inner block, when the lock is free again.
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        collection().assign(source.collection(), originator);
    }
    sendInterfaceChange(getIid(), getChangeEventUid(), originator, CollectionChanged, CollectionInterface::uid, {}, {});
}

void CollectionFacade::moveElementsFrom(CollectionFacade& source, bool clearFirst, const Iid& originator)
{
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        collection().moveElementsFrom(source.collection(), clearFirst, originator);
    }
    sendInterfaceChange(getIid(), getChangeEventUid(), originator, CollectionChanged, CollectionInterface::uid, {}, {});
}

void CollectionFacade::removeAllElements(const Iid& originator)
{
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        collection().removeAllElements(originator);
    }
    sendInterfaceChange(getIid(), getChangeEventUid(), originator, CollectionChanged, CollectionInterface::uid, {}, {});
}

// The new element takes over the position and, if it is still free after the removal, the name of
// the old one. The event carries the old element's name.
void CollectionFacade::replaceElement(std::uint32_t index, bool unlinkReferences, const SmartPointer<Element>& element,
                                      const Iid& originator)
{
    std::u16string name;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        Collection& target = collection();
        name = target.getElement(index)->getName();
        target.removeElement(index, unlinkReferences, originator);
        // The count is already one lower here. Of three elements, replacing index 2 finds a count
        // of 2 and appends; replacing index 0 inserts in front of the remaining two.
        if (index == target.getCount())
            target.addElement(name, element, originator);
        else
            target.insertElement(index, name, element, originator);
    }
    sendInterfaceChange(getIid(), getChangeEventUid(), originator, ElementReplaced, CollectionInterface::uid, name,
                        {});
}

void CollectionFacade::addNewDefault(const Iid& originator)
{
    const SmartPointer<Element> element = createElement();
    // The empty name makes the collection generate one. The index is asked for only afterwards,
    // since the element gets its place in the list by being added. Adding and setting the default
    // are two steps, each with its own events.
    addElement(std::u16string_view(), element, originator);
    collection().setDefaultElement(element.getValidBody()->getOwnIndex(), originator);
}

SmartPointer<Element> CollectionFacade::getDefaultOrFirst() { return collection().getDefaultOrFirstElement(); }

void CollectionFacade::dump(Writer& writer) const
{
    writer << std::u16string(u"CollectionFacade") << getIid().toWString() << lineEnd;
    writer << std::u16string(u"  Contents:") << lineEnd;
    collection().dump(writer);
    writer << std::u16string(u"  Can be empty: ") << canBeEmpty() << lineEnd;
    writer << std::u16string(u"  Supports default: ") << supportsDefault() << lineEnd;
}

// --- the interface, forwarded -----------------------------------------------------------------

std::uint32_t CollectionFacade::getCount() const { return collection_ ? collection_->getCount() : 0; }

// Unlike getCount above, which answers 0 for an empty collection_, this and the following calls go
// through collection().
bool CollectionFacade::contains(std::u16string_view name) const { return collection().contains(name); }

std::uint32_t CollectionFacade::getIndex(std::u16string_view name) const { return collection().getIndex(name); }

SmartPointer<Element> CollectionFacade::getElement(std::uint32_t index) { return collection().getElement(index); }

SmartPointer<const Element> CollectionFacade::getElement(std::uint32_t index) const
{
    // The cast selects the const overload, which returns a pointer to a const element.
    return static_cast<const Collection&>(collection()).getElement(index);
}

SmartPointer<Element> CollectionFacade::getElement(std::u16string_view name) { return collection().getElement(name); }

SmartPointer<const Element> CollectionFacade::getElement(std::u16string_view name) const
{
    return static_cast<const Collection&>(collection()).getElement(name);
}

void CollectionFacade::addElement(std::u16string_view name, const SmartPointer<Element>& element,
                                  const Iid& originator)
{
    collection().addElement(name, element, originator);
}

void CollectionFacade::removeElement(std::uint32_t index, bool unlinkReferences, const Iid& originator)
{
    collection().removeElement(index, unlinkReferences, originator);
}

void CollectionFacade::swapElements(std::uint32_t index1, std::uint32_t index2, const Iid& originator)
{
    collection().swapElements(index1, index2, originator);
}

SmartPointer<Element> CollectionFacade::getDefaultElement() { return collection().getDefaultElement(); }

SmartPointer<const Element> CollectionFacade::getDefaultElement() const
{
    return static_cast<const Collection&>(collection()).getDefaultElement();
}

void CollectionFacade::setDefaultElement(std::uint32_t index, const Iid& originator)
{
    collection().setDefaultElement(index, originator);
}

void CollectionFacade::removeDefault(std::uint32_t index, bool unlinkReferences, const std::u16string& newDefaultName,
                                     const Iid& originator)
{
    collection().removeDefault(index, unlinkReferences, newDefaultName, originator);
}

// Facade and collection share one id, so listeners see the same sender whichever of the two
// creates the event.
Iid CollectionFacade::getIid() const { return collection().getIid(); }

// --- the path node -----------------------------------------------------------------------------

PathNode* CollectionFacade::resolvePathFrom(const ItemPath& path, std::uint32_t level)
{
    // The level is passed on unchanged because the facade takes up no entry of the path.
    return collection().resolvePathFrom(path, level);
}

PathNode* CollectionFacade::determineInternalPath(ItemPath&, PathNode*) { return collection_.get(); }

void CollectionFacade::onNotifyBack(Notification& notification)
{
    // Covers both branches below: events of single steps within a locked operation are dropped,
    // not kept for later.
    if (getReadWriteMutex().getWritersGate().getCount() > 0)
        return;
    if (notification.isOfType(ChangeEvent::uid)) {
        deliverToListeners(eventCast<ChangeEvent>(notification));
    } else if (notification.isOfType(CustomizableChange::uid)) {
        // A change with a path concerns something inside the collection, which reports element
        // changes itself as a ChangeEvent. Only a change without a path, or with an empty one,
        // stands for the whole collection and becomes CollectionChanged. The notification goes no
        // further up from here.
        const auto& change = eventCast<CustomizableChange>(notification);
        if (!change.hasPath() || change.getPath().isEmpty())
            sendInterfaceChange(getIid(), getChangeEventUid(), change.getOriginator(), CollectionChanged,
                                CollectionInterface::uid, {}, {});
    }
}

} // namespace kvr::base
