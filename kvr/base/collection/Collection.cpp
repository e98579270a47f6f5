/*
 * Extends the element list with a default element and a generator of unique names, both kept as
 * entries of the underlying array under their own keys, the generator just during a modification.
 * The find, store and make helpers take no lock themselves; public methods lock, collect changes,
 * and send them after the lock is released. The after hooks keep the default valid as elements
 * come and go. Around a deep copy the default is swapped for its name and looked up again
 * afterwards.
 */
#include "kvr/base/collection/Collection.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

Collection::Collection() : CollectionBase(true, false, 0, 0) {}

Collection::Collection(bool canBeEmpty, bool supportsDefault, Uid elementUid, Uid changeEventUid)
    : CollectionBase(canBeEmpty, supportsDefault, elementUid, changeEventUid)
{
}

Collection::Collection(const Collection& source, CloneOptions& options)
    : CollectionBase(source, options),
      nameGenerator_(smartPointerDowncast<SimpleNameGenerator>(source.nameGenerator_.getValidBody()->clone()))
{
    // The generator was cloned from the source, so it has to be told to watch this copy's elements
    // for the names already in use.
    nameGenerator_->addWatchedArray(*getElements());
}

Collection::~Collection() = default;

void Collection::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Collection>(copy, context);
}

// Takes the generator back out of the array: the entry under nameGeneratorKey becomes
// nameGenerator_ and is then removed. The entry must therefore exist, as beginModification
// provides it.
void Collection::markChanged()
{
    {
        ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        const SmartPointer<SimpleNameGenerator> generator = requiredStoredAs<SimpleNameGenerator>(
            getStorable(std::u16string_view(nameGeneratorKey)), KVR_SITE(cat::FNC_markChanged, cat::CLS_Collection));
        // The generator from the array may be a different object from the present one, so it is
        // made to watch the current elements before it is put to use.
        generator->addWatchedArray(*getElements());
        nameGenerator_ = generator;
        remove(std::u16string_view(nameGeneratorKey), Iid::silent());
    }
    CollectionBase::markChanged();
}

bool Collection::beginModification()
{
    const bool result = CollectionBase::beginModification();
    // From here until markChanged or endModification removes it, the generator is also an entry of
    // the array.
    addStorable(nameGeneratorKey, SmartPointer<Storable>(nameGenerator_.getValidBody()), Iid::silent());
    return result;
}

void Collection::endModification(bool commit)
{
    // markChanged may have removed the entry already, hence the test.
    if (Array::contains(nameGeneratorKey))
        remove(std::u16string_view(nameGeneratorKey), Iid::silent());
    CollectionBase::endModification(commit);
}

void Collection::createUniqueName(const Element&, std::u16string& name)
{
    // The name is both input and output: the proposal goes in and the unique name replaces it.
    name = nameGenerator_.getValidBody()->generateName(name, SimpleNameGenerator::CountFromProposal);
}

// --- the default element ------------------------------------------------------------------

SmartPointer<Element> Collection::findDefault() const
{
    // A missing key means that there is no default, which is an ordinary state and gives an empty
    // pointer.
    if (!Array::contains(defaultKey))
        return {};
    return storedAs<Element>(getArray(std::u16string_view(defaultKey)),
                             KVR_SITE(cat::FNC_findDefault, cat::CLS_Collection));
}

SmartPointer<Element> Collection::findDefaultOrFirst() const
{
    if (SmartPointer<Element> element = findDefault())
        return element;
    const SmartPointer<Array> elements = getElements();
    if (elements->getSize() == 0)
        return {};
    // Falls back to the element at index 0 without storing it as the default.
    return storedAs<Element>(elements->getArray(std::uint32_t{0}), KVR_SITE(cat::FNC_findDefault, cat::CLS_Collection));
}

std::u16string Collection::getDefaultName() const
{
    const SmartPointer<Element> element = findDefault();
    return element ? element->getName() : std::u16string();
}

void Collection::storeDefault(const SmartPointer<Element>& element)
{
    // An existing key is overwritten and a new one added. The array is changed with the silent
    // identifier because makeDefault records the change itself.
    if (Array::contains(defaultKey))
        setArray(std::u16string_view(defaultKey), element, Iid::silent());
    else
        addArray(defaultKey, element, Iid::silent());
}

SmartPointer<Element> Collection::getDefaultElement()
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return findDefault();
}

SmartPointer<const Element> Collection::getDefaultElement() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return findDefault();
}

SmartPointer<Element> Collection::getDefaultOrFirstElement()
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return findDefaultOrFirst();
}

// Expects the caller to hold the exclusive lock and to send the collected changes once it is
// released.
void Collection::makeDefault(std::uint32_t index, const Iid& originator, Changes& changes)
{
    const SmartPointer<Element> element = getElement(index);
    // Choosing the present default again stores and reports nothing.
    if (findDefault() == element)
        return;
    storeDefault(element);
    collectCollectionChange(originator, DefaultSet, element->getName(), {}, changes);
    afterDefaultSet(index, originator, changes);
}

void Collection::setDefaultElement(std::uint32_t index, const Iid& originator)
{
    Changes changes;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        makeDefault(index, originator, changes);
    }
    // Sent outside the block, so receivers run without this method's lock and may call back into
    // the collection.
    sendChanges(changes);
}

void Collection::afterAddElement(std::uint32_t, const Iid& originator, Changes& changes)
{
    // The count already includes the new element, so 1 means that the collection was empty before.
    // Its first element becomes the default; a second one finds a count of 2 and changes nothing.
    if (!supportsDefault() || getCount() != 1)
        return;
    const SmartPointer<Element> first = findDefaultOrFirst();
    makeDefault(first->getOwnIndex(), originator, changes);
}

void Collection::afterInsertElement(std::uint32_t index, const Iid& originator, Changes& changes)
{
    afterAddElement(index, originator, changes);
}

// Must run after the element has left the list, since otherwise the search for a successor could
// find the removed element again.
void Collection::afterRemoveElement(const SmartPointer<Element>& element, const std::u16string& name,
                                    const Iid& originator, Changes& changes)
{
    if (!supportsDefault() || findDefault() != element)
        return;
    // Drops what was collected so far, so that the removal is reported through the default-removed
    // entry below instead.
    changes.clear();
    remove(std::u16string_view(defaultKey), Iid::silent());
    afterDefaultRemoved(Iid::silent(), changes);
    // With the key gone, this yields the first remaining element. If A is the default of A and B,
    // removing A makes B the default and reports "A" and "B"; removing B as well reports
    // DefaultRemovedNoneLeft.
    if (const SmartPointer<Element> successor = findDefaultOrFirst()) {
        makeDefault(successor->getOwnIndex(), Iid::silent(), changes);
        collectCollectionChange(originator, DefaultRemoved, name, successor->getName(), changes);
    } else {
        collectCollectionChange(originator, DefaultRemovedNoneLeft, name, {}, changes);
    }
}

void Collection::removeDefault(std::uint32_t index, bool unlinkReferences, const std::u16string& newDefaultName,
                               const Iid& originator)
{
    Changes changes;
    bool wasDefault = false;
    std::u16string name;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        const SmartPointer<Element> element = getElement(index);
        name = element->getName();
        wasDefault = findDefault() == element;
        // The new default is stored before the removal, so afterRemoveElement no longer sees the
        // removed element as the default and does not pick a successor of its own.
        if (wasDefault)
            storeDefault(getElement(std::u16string_view(newDefaultName)));
        removeFromElements(index, *element, unlinkReferences, Iid::silent());
        afterRemoveElement(element, name, originator, changes);
        // The index is looked up after the removal, so it is the position in the shortened list.
        afterDefaultSet(getIndex(newDefaultName), originator, changes);
    }
    if (wasDefault)
        sendCollectionChange(originator, DefaultRemoved, name, newDefaultName);
    else
        sendCollectionChange(originator, ElementRemoved, name, {});
    sendChanges(changes);
}

// --- whole lists ------------------------------------------------------------------------

void Collection::assign(const CollectionInterface& source, const Iid& originator)
{
    if (&source == static_cast<const CollectionInterface*>(this))
        return;
    // Both default names are read before the base class replaces the elements, and kept as text
    // because the elements themselves may not survive.
    const std::u16string ownDefault = getDefaultName();
    const SmartPointer<const Element> sourceDefault = source.supportsDefault() ? source.getDefaultElement() : nullptr;
    CollectionBase::assign(source, originator);
    restoreDefault(ownDefault, sourceDefault ? sourceDefault->getName() : std::u16string(), originator);
}

void Collection::moveElementsFrom(CollectionInterface& source, bool clearFirst, const Iid& originator)
{
    if (!supportsDefault()) {
        CollectionBase::moveElementsFrom(source, clearFirst, originator);
        return;
    }
    if (&source == static_cast<CollectionInterface*>(this))
        return;
    const std::u16string ownDefault = getDefaultName();
    // The source's default has to be read before the move takes its elements away.
    const SmartPointer<Element> sourceDefault = source.supportsDefault() ? source.getDefaultElement() : nullptr;
    const std::u16string sourceDefaultName = sourceDefault ? sourceDefault->getName() : std::u16string();
    CollectionBase::moveElementsFrom(source, clearFirst, originator);
    restoreDefault(ownDefault, sourceDefaultName, originator);
}

// Picks the default after a list was replaced or extended: the source's default comes first, then
// the own old one if an element of that name remains, then the first element.
void Collection::restoreDefault(const std::u16string& ownOldDefault, const std::u16string& sourceDefault,
                                const Iid& originator)
{
    if (!sourceDefault.empty()) {
        setDefaultElement(getIndex(sourceDefault), originator);
        return;
    }
    if (!ownOldDefault.empty() && contains(ownOldDefault)) {
        setDefaultElement(getIndex(ownOldDefault), originator);
        return;
    }
    Changes changes;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        // The old entry must go first, or findDefaultOrFirst would return it instead of the first
        // element. An empty collection ends up without a default.
        if (Array::contains(defaultKey)) {
            remove(std::u16string_view(defaultKey), Iid::silent());
            afterDefaultRemoved(originator, changes);
        }
        if (const SmartPointer<Element> first = findDefaultOrFirst())
            makeDefault(first->getOwnIndex(), originator, changes);
    }
    sendChanges(changes);
}

// --- deep copies ----------------------------------------------------------------------

void Collection::beforeClone()
{
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    if (!Array::contains(defaultKey))
        return;
    // The name has to be read while the key still holds the element. Storing it in the element's
    // place lets a copy carry the name rather than the element.
    const std::u16string name = getDefaultName();
    remove(std::u16string_view(defaultKey), Iid::silent());
    addWString(defaultKey, name, Iid::silent());
}

void Collection::restoreDefaultElement()
{
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    // An array under the key means that the default is already an element, so calling this from
    // both hooks below does no harm.
    if (!Array::contains(defaultKey) || getType(std::u16string_view(defaultKey)) == Array::valueType)
        return;
    const std::u16string name = getWString(std::u16string_view(defaultKey));
    // The lookup goes through this collection's own elements, so a copy whose key holds "A" gets
    // its own A as default, not the source's.
    const SmartPointer<Element> element = getElement(std::u16string_view(name));
    remove(std::u16string_view(defaultKey), Iid::silent());
    addArray(defaultKey, element, Iid::silent());
}

void Collection::afterClone()
{
    CollectionBase::afterClone();
    restoreDefaultElement();
}

void Collection::afterRelinkReferences()
{
    CollectionBase::afterRelinkReferences();
    restoreDefaultElement();
}

} // namespace kvr::base
