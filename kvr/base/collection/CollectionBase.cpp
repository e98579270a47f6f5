/*
 * Keeps named elements in the nested array "elements" and turns edits of that list into change
 * events. Adding and inserting share putElement, which settles the name, stores the element and
 * runs the derived class's hook. Edits of single elements do the array work under the exclusive
 * lock and send after releasing it; what the hooks report waits in a Changes list until then.
 * assign and update work on the array directly and send no collection change, so announcing the
 * result is left to the caller. Events leave through deliverChange, first to the listeners and
 * then up the parent chain.
 */
#include "kvr/base/collection/CollectionBase.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/ArrayChange.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/custom/CustomizableChange.h"
#include "kvr/base/data/DisplayName.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/Writer.h"

namespace kvr::base {

CollectionBase::CollectionBase(bool canBeEmpty, bool supportsDefault, Uid elementUid, Uid changeEventUid)
    : CollectionInterface(canBeEmpty, supportsDefault, changeEventUid), elementUid_(elementUid)
{
}

// savedParent_ is not taken over and stays null, so a copy made between beginModification and
// endModification has no parent to put back.
CollectionBase::CollectionBase(const CollectionBase& source, CloneOptions& options)
    : Element(source, options), CollectionInterface(source), elementUid_(source.elementUid_)
{
}

SmartPointer<Array> CollectionBase::getElements() const { return getArray(std::u16string_view(elementsKey)); }

// --- the collection interface ----------------------------------------------------------

std::uint32_t CollectionBase::getCount() const { return getElements()->getSize(); }

bool CollectionBase::contains(std::u16string_view name) const { return getElements()->contains(name); }

std::uint32_t CollectionBase::getIndex(std::u16string_view name) const { return getElements()->getIndex(name); }

SmartPointer<Element> CollectionBase::getElement(std::uint32_t index)
{
    return storedAs<Element>(getElements()->getArray(index), KVR_SITE(cat::FNC_getElement, cat::CLS_CollectionBase));
}

SmartPointer<const Element> CollectionBase::getElement(std::uint32_t index) const
{
    return storedAs<Element>(getElements()->getArray(index), KVR_SITE(cat::FNC_getElement, cat::CLS_CollectionBase));
}

SmartPointer<Element> CollectionBase::getElement(std::u16string_view name)
{
    return storedAs<Element>(getElements()->getArray(name), KVR_SITE(cat::FNC_getElement, cat::CLS_CollectionBase));
}

SmartPointer<const Element> CollectionBase::getElement(std::u16string_view name) const
{
    return storedAs<Element>(getElements()->getArray(name), KVR_SITE(cat::FNC_getElement, cat::CLS_CollectionBase));
}

void CollectionBase::correctNameIfNecessary(const Element& element, std::u16string& name)
{
    // With "A" and "B" in the list, "C" passes unchanged, while "B" and the empty name go on to
    // the generator.
    if (!name.empty() && !contains(name))
        return;
    // createUniqueName works on `name` in place, so the error text needs its own copy of what was
    // asked for.
    const std::u16string proposal = name;
    try {
        createUniqueName(element, name);
    } catch (const Exception& caught) {
        throw Exception(caught, LogText(&cat::MSG_NameCanNotBeGenerated, markDeveloperText(proposal)),
                        KVR_SITE(cat::FNC_correctNameIfNecessary, cat::CLS_CollectionBase));
    }
}

// Shared path of addElement (null `index`, append) and insertElement. `element` must not be null.
// The name is settled before the array is touched, so a failing name generation leaves the list as
// it was. Inserting "A" at 1 into ["A", "B"] finds the name taken, and the element goes in under a
// generated one.
void CollectionBase::putElement(const std::uint32_t* index, std::u16string_view name,
                                const SmartPointer<Element>& element, const Iid& originator)
{
    Changes changes;
    std::u16string addedName;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        std::u16string uniqueName(name);
        correctNameIfNecessary(*element, uniqueName);
        if (index)
            getElements()->insertValue(*index, element, uniqueName, originator);
        else
            getElements()->addArray(uniqueName, element, originator);
        // The empty old name tells the element that it had no name in this list before.
        element->notifyNameChange(std::u16string(), originator);
        if (index)
            afterInsertElement(element->getOwnIndex(), originator, changes);
        else
            afterAddElement(element->getOwnIndex(), originator, changes);
        // Read after the hook, so the event carries the name the element has then, which can
        // differ from the requested one.
        addedName = element->getName();
    }
    sendCollectionChange(originator, ElementAdded, addedName, {});
    sendChanges(changes);
}

void CollectionBase::addElement(std::u16string_view name, const SmartPointer<Element>& element,
                                const Iid& originator)
{
    putElement(nullptr, name, element, originator);
}

void CollectionBase::insertElement(std::uint32_t index, std::u16string_view name, const SmartPointer<Element>& element,
                                   const Iid& originator)
{
    putElement(&index, name, element, originator);
}

void CollectionBase::removeFromElements(std::uint32_t index, const Element& element, bool unlinkReferences,
                                        const Iid& originator)
{
    // Links are cut while the element is still in the list; the array removal below comes last.
    if (unlinkReferences) {
        Element& target = const_cast<Element&>(element);
        target.removeAllElementLinks(true);
        target.removeOwnLinks();
    }
    getElements()->remove(index, originator);
}

// The local smart pointer keeps the element alive after it has left the array, because the hook
// still needs it. Its name is read beforehand for the event and the hook. The removal is collected
// before the hook runs, so listeners hear of it ahead of the changes that follow from it.
void CollectionBase::removeElement(std::uint32_t index, bool unlinkReferences, const Iid& originator)
{
    Changes changes;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        const SmartPointer<Element> element = getElement(index);
        const std::u16string name = element->getName();
        removeFromElements(index, *element, unlinkReferences, originator);
        collectCollectionChange(originator, ElementRemoved, name, {}, changes);
        afterRemoveElement(element, name, originator, changes);
    }
    sendChanges(changes);
}

void CollectionBase::removeAllElements(const Iid& originator)
{
    // The unsigned index stays one above the element to remove: a count of 3 removes 2, 1 and 0,
    // and a count of 0 skips the loop. Each pass locks and sends for itself.
    for (std::uint32_t index = getCount(); index > 0; --index)
        removeElement(index - 1, true, originator);
}

// The event names the elements by their position before the swap, lower index first, so swapping
// (4, 1) and (1, 4) report the same texts. Equal indexes return at once, without an index check or
// an event.
void CollectionBase::swapElements(std::uint32_t index1, std::uint32_t index2, const Iid& originator)
{
    if (index1 == index2)
        return;
    std::u16string lowerName;
    std::u16string higherName;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        const SmartPointer<Array> elements = getElements();
        lowerName = elements->getId(std::min(index1, index2));
        higherName = elements->getId(std::max(index1, index2));
        elements->swap(index1, index2, originator);
    }
    sendCollectionChange(originator, ElementsSwapped, lowerName, higherName);
}

// The requested name is cleaned first and checked afterwards, so a name made only of blanks fails
// as empty when `trimBlanks` is set. If the cleaned name equals the old one, nothing changes and
// no event is sent.
void CollectionBase::renameElement(const std::u16string& oldName, const std::u16string& newName, bool trimBlanks,
                                   bool replaceControlCharacters, const Iid& originator)
{
    std::u16string name = newName;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        if (trimBlanks)
            name = StringConverter::trim(name);
        if (replaceControlCharacters)
            name = StringConverter::replaceControlCharacters(name, u'_');
        if (name.empty())
            throw Exception(LogTextBase(&cat::MSG_EmptyNamesNotAllowed),
                            KVR_SITE(cat::FNC_renameElement, cat::CLS_CollectionBase));
        if (name == oldName)
            return;
        const SmartPointer<Array> elements = getElements();
        // Names that differ only in case count as taken here, although the array is otherwise
        // asked by exact text. A change of case alone, such as "Main" to "main", skips the scan,
        // which would otherwise find the element itself and refuse.
        if (!StringConverter::equalsIgnoreCase(oldName, name)) {
            for (std::uint32_t index = 0; index < elements->getSize(); ++index) {
                if (elements->hasId(index) && StringConverter::equalsIgnoreCase(elements->getId(index), name))
                    throw Exception(LogText(&cat::MSG_CanNotRenameNameExists, markDeveloperText(oldName),
                                            markDeveloperText(name)),
                                    KVR_SITE(cat::FNC_renameElement, cat::CLS_CollectionBase));
            }
        }
        // The new name must be in the array before the next line can look the element up by it.
        elements->setId(oldName, name, originator);
        getElement(std::u16string_view(name))->notifyNameChange(oldName, originator);
    }
    sendCollectionChange(originator, ElementRenamed, oldName, name);
}

// --- whole lists ------------------------------------------------------------------------

void CollectionBase::assign(const CollectionInterface& source, const Iid& originator)
{
    // Clearing first would leave nothing to copy.
    if (&source == static_cast<const CollectionInterface*>(this))
        return;
    // Works on the array without the lock, the hooks or the name check. The source's names can be
    // taken as they are, because the list has just been emptied and they were distinct in the
    // source.
    const SmartPointer<Array> elements = getElements();
    elements->clear(originator);
    const std::uint32_t count = source.getCount();
    for (std::uint32_t index = 0; index < count; ++index) {
        const SmartPointer<const Element> original = source.getElement(index);
        const SmartPointer<Element> copy =
            smartPointerDowncast<Element>(original->cloneWithReferences(true, false));
        elements->addArray(original->getName(), copy, originator);
    }
}

void CollectionBase::moveElementsFrom(CollectionInterface& source, bool clearFirst, const Iid& originator)
{
    if (&source == static_cast<CollectionInterface*>(this))
        return;
    if (clearFirst)
        removeAllElements(originator);
    const std::uint32_t count = source.getCount();
    for (std::uint32_t moved = 0; moved < count; ++moved) {
        // Each removal shifts the rest down, so the next element is at index 0 again and the
        // source's order is kept. The count is read once before the loop because the source
        // shrinks during it.
        const SmartPointer<Element> element = source.getElement(std::uint32_t{0});
        const std::u16string name = element->getName();
        source.removeElement(0, true, Iid::null());
        // The element must not point to its old parent when addElement hangs it into this list.
        // addElement may also rename it if the name is already in use here.
        element->setBackwardPointer(nullptr);
        addElement(name, element, originator);
    }
}

std::uint32_t CollectionBase::update(const Array& updates, bool add, bool remove, bool ignore, const Iid& originator)
{
    return getElements()->update(updates, add, remove, ignore, originator);
}

// --- brackets, display, dump -------------------------------------------------------------

bool CollectionBase::beginModification()
{
    const bool result = Element::beginModification();
    // A parent that is an array element node stays; another kind, such as a facade, is set aside
    // so that notifications do not reach it during the modification. A second call finds no parent
    // and therefore leaves savedParent_ untouched.
    PathNode* parent = getBackwardPointer();
    if (parent && !dynamic_cast<ArrayElementNode*>(parent)) {
        savedParent_ = parent;
        setBackwardPointer(nullptr);
    }
    return result;
}

void CollectionBase::endModification(bool commit)
{
    // The parent returns before the base class ends the modification, so notifications sent by
    // that step can reach it. This happens for a commit and for a rollback alike.
    if (savedParent_) {
        setBackwardPointer(savedParent_);
        savedParent_ = nullptr;
    }
    Element::endModification(commit);
}

void CollectionBase::attachToFacade(PathNode* parent, bool canBeEmpty, bool supportsDefault, Uid changeEventUid)
{
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    setBackwardPointer(parent);
    setCanBeEmpty(canBeEmpty);
    setSupportsDefault(supportsDefault);
    setChangeEventUid(changeEventUid);
}

DisplayName CollectionBase::getDisplayName() const { return DisplayName(); }

void CollectionBase::dump(Writer& writer) const
{
    Element::dump(writer);
    writer << std::u16string(u"*** CollectionBase elements (start) ***") << lineEnd;
    const SmartPointer<Array> elements = getElements();
    for (std::uint32_t index = 0; index < elements->getSize(); ++index) {
        writer << std::u16string(u"[") << StringConverter::uintToWString(index) << std::u16string(u"] ");
        getElement(index)->dump(writer);
        writer << lineEnd;
    }
    writer << std::u16string(u"*** CollectionBase elements (end) *** ") << lineEnd;
}

// --- changes ------------------------------------------------------------------------------

void CollectionBase::onNotifyBack(Notification& notification)
{
    // Edits of the list made under the lock announce themselves, so nothing is translated while
    // the writers gate counts a writer. The original notification is passed up in either case.
    if (isModified() && getReadWriteMutex().getWritersGate().getCount() == 0) {
        if (notification.isOfType(CustomizableChange::uid)) {
            // Path entry 1 names the element, hence the minimum of two entries. A change deeper
            // inside element "A" gives ElementChanged with "A" and the notification's uid as
            // decimal text.
            const auto& change = eventCast<CustomizableChange>(notification);
            if (change.hasPath() && change.getPath().getCount() >= 2 && change.getKind() != 3)
                sendCollectionChange(change.getOriginator(), ElementChanged, change.getPath().at(1),
                                     StringConverter::uintToWString(notification.getUid()));
        } else if (notification.getUid() == ArrayChange::uid) {
            // Exactly two entries mean that the link concerns the element itself; links to
            // something inside it are not reported.
            const auto& change = eventCast<ArrayChange>(notification);
            if (change.hasPath() && change.getPath().getCount() == 2 &&
                (change.getSubject() == ArrayChangeSubject::Link || change.getSubject() == ArrayChangeSubject::Unlink))
                sendCollectionChange(change.getOriginator(), LinkChanged, change.getPath().at(1), {});
        }
    }
    Element::onNotifyBack(notification);
}

void CollectionBase::deliverChange(ChangeEvent& change)
{
    deliverToListeners(change);
    // Calls the base version directly, so the collection's own event does not run through the
    // translation in onNotifyBack above.
    Element::onNotifyBack(change);
}

void CollectionBase::sendCollectionChange(const Iid& originator, std::int32_t kind, const std::u16string& text1,
                                          const std::u16string& text2)
{
    if (originator == Iid::silent())
        return;
    const auto change = makeSmartPointer<ChangeEvent>(getIid(), static_cast<std::int32_t>(getChangeEventUid()),
                                                      originator, kind, static_cast<std::int32_t>(changeKindClass),
                                                      text1, text2);
    deliverChange(*change);
}

void CollectionBase::collectCollectionChange(const Iid& originator, std::int32_t kind, const std::u16string& text1,
                                             const std::u16string& text2, Changes& changes)
{
    collectChange(getIid(), getChangeEventUid(), originator, kind, changeKindClass, text1, text2, changes);
}

void CollectionBase::sendChanges(Changes& changes)
{
    // Swapping empties the caller's list before the first delivery, so no event is sent twice and
    // the loop does not depend on that list while listeners run.
    Changes sending;
    sending.swap(changes);
    for (const SmartPointer<ChangeEvent>& change : sending)
        deliverChange(*change);
}

} // namespace kvr::base
