/*
 * Keeps a label-ordered list of proxies for the elements of one source collection and answers
 * reads from it, while changes to the default go to the source. setSource stores the source,
 * registers a listener there and fills the list; before that there is neither a list nor a source
 * to ask. Later changes in the source arrive through the listener at onSourceChange, which adjusts
 * the list under the exclusive lock and announces the result to the view's own listeners after the
 * lock is released. The views share one comparator, which has a mutex of its own.
 */
#include "kvr/base/collection/SortedCollection.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/collection/Element.h"

#include <mutex>

namespace kvr::base {

namespace {

class CaseInsensitiveComparator : public LabelComparator {
public:
    int compare(const std::u16string& a, const std::u16string& b) const override
    {
        return StringConverter::compareWStrings(a, b, false);
    }
};

struct ComparatorSlot {
    std::mutex mutex;
    SmartPointer<LabelComparator> comparator;
};

ComparatorSlot& comparatorSlot()
{
    // Built on the first call, which the language makes thread-safe, so the slot exists for
    // whoever asks first, whatever the start-up order of other static objects.
    static ComparatorSlot slot;
    return slot;
}

} // namespace

// Reaches the view through its weak link, so the source's list never keeps a view
// alive; the view is held while it handles a change.
class SortedCollection::SourceListener : public Functor1TmplBase<SortedCollection, bool, ChangeEvent&> {
public:
    explicit SourceListener(SortedCollection* view)
        : Functor1TmplBase<SortedCollection, bool, ChangeEvent&>(&SortedCollection::onSourceChange), view_(view)
    {
    }

    SortedCollection* getTarget() const override { return view_.lock().get(); }
    bool hasTarget() const override { return view_.lock().isValid(); }
    void setTarget(SortedCollection* target) override { view_.assign(target); }
    void* getObject() const override { return view_.getRawBody(); }

    bool execute(ChangeEvent& change) override { return deliver(change); }
    // The result tells whether the view still existed, not whether it goes on following: a view
    // that answers false in onSourceChange is unregistered, yet this returns true.
    bool executeIfValid(ChangeEvent& change) override
    {
        const SmartPointer<SortedCollection> view = view_.lock();
        if (!view)
            return false;
        deliver(*view, change);
        return true;
    }
    bool executeSafely(ChangeEvent& change) override { return deliver(change); }

private:
    bool deliver(ChangeEvent& change)
    {
        const SmartPointer<SortedCollection> view = view_.lock();
        return view ? deliver(*view, change) : false;
    }
    static bool deliver(SortedCollection& view, ChangeEvent& change)
    {
        // onSourceChange only gives the answer; here a false one becomes the removal of the
        // listener, the same way for each of the execute variants.
        const bool follow = view.onSourceChange(change);
        if (!follow)
            view.unregister();
        return follow;
    }

    WeakPointer<SortedCollection> view_;
};

SortedCollection::SortedCollection() : CollectionInterface(true, true, 0) {}

SortedCollection::~SortedCollection()
{
    if (source_)
        unregister();
}

// Views that are already filled are not sorted again. insertSorted relies on the list being
// ordered by the comparator in force, so a new one belongs in place before setSource fills a view.
void SortedCollection::setLabelComparator(const SmartPointer<LabelComparator>& comparator)
{
    ComparatorSlot& slot = comparatorSlot();
    std::lock_guard lock(slot.mutex);
    slot.comparator = comparator;
}

SmartPointer<LabelComparator> SortedCollection::getLabelComparator()
{
    ComparatorSlot& slot = comparatorSlot();
    std::lock_guard lock(slot.mutex);
    // The default is made on demand and under the lock, so two threads asking at once get the same
    // object. This also serves the first request after an empty pointer was installed.
    if (!slot.comparator)
        slot.comparator = makeSmartPointer<CaseInsensitiveComparator>();
    return slot.comparator;
}

CollectionInterface& SortedCollection::getSource() const
{
    // Both members are set together in setSource, so without a source the body is empty too. The
    // dereference below relies on getValidBody not returning in that case.
    if (!source_)
        (void)sourceBody_.getValidBody();
    return *source_;
}

void SortedCollection::unregister()
{
    if (source_)
        source_->sender_.removeListener(this, &SortedCollection::onSourceChange);
}

void SortedCollection::setSource(CollectionInterface& source)
{
    if (&source != source_) {
        // source_ is a bare pointer, so a smart pointer to the source's body is kept beside it.
        // The two must change together.
        sourceBody_.assign(source.getCollectionBody());
        source_ = &source;
    }
    source_->sender_.addListener(std::make_unique<SourceListener>(this));
    proxies_ = makeSmartPointer<Array>();
    // build and insertSorted do not lock the view themselves; the lock taken here keeps readers
    // out until the list is completely sorted.
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    build();
}

void SortedCollection::build()
{
    CollectionInterface& source = getSource();
    const std::uint32_t count = source.getCount();
    proxies_->reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        const SmartPointer<Element> element = source.getElement(index);
        // A refused element leaves no gap in the list, so a position in the view says nothing
        // about the index in the source.
        if (acceptElement(source, *element))
            insertSorted(makeSmartPointer<ProxyElement>(element));
    }
}

// Walks the list to the first label that is not less than the new one and inserts there, so a new
// proxy lands before those with an equal label. With Arc, Line, Wall and the default comparator,
// "line" compares equal at index 1 and gives Arc, line, Line, Wall. Filling a view from an already
// sorted source is the slowest case: four elements with different labels take 0+1+2+3 = 6
// comparisons.
void SortedCollection::insertSorted(const SmartPointer<ProxyElement>& proxy)
{
    const SmartPointer<LabelComparator> comparator = getLabelComparator();
    // The order comes from the label, but the entry is filed under the real element's name, which
    // is what lookups by name use.
    const std::u16string name = proxy->getRealElement().getValidBody()->getName();
    const std::uint32_t count = proxies_->getSize();
    for (std::uint32_t index = 0; index < count; ++index) {
        if (comparator->compare(getProxy(index)->getLabel(), proxy->getLabel()) >= 0) {
            proxies_->insertValue(index, proxy, name, Iid::silent());
            return;
        }
    }
    proxies_->addArray(name, proxy, Iid::silent());
}

// The proxy is asked for its position at the moment of removal, because earlier insertions and
// removals shift the positions. It must still be in the list.
void SortedCollection::removeProxy(ProxyElement& proxy) { proxies_->remove(proxy.getOwnIndex(), Iid::silent()); }

// Neither getProxy overload locks; the callers already hold the view's shared or exclusive lock.
SmartPointer<ProxyElement> SortedCollection::getProxy(std::uint32_t index) const
{
    return smartPointerDowncast<ProxyElement>(proxies_->getArray(index));
}

SmartPointer<ProxyElement> SortedCollection::getProxy(std::u16string_view name) const
{
    return smartPointerDowncast<ProxyElement>(proxies_->getArray(name));
}

bool SortedCollection::onSourceChange(ChangeEvent& change)
{
    // A writer at the gate ends the following: the false answer makes the listener unregister the
    // view, and the change is not handled.
    if (getReadWriteMutex().getWritersGate().getCount() > 0)
        return false;
    Changes changes;
    try {
        const std::int32_t kind = change.getIndex();
        const Iid& originator = change.getOriginator();
        const std::u16string& first = change.getText(0);
        const std::u16string& second = change.getText(1);
        const Iid sender = getIid();
        const Uid senderClass = getChangeEventUid();
        // Only collects the change; nothing is sent until the end of the method. The sender is the
        // source's Iid, since getIid passes the question on, while the originator stays that of
        // the incoming change.
        const auto relay = [&](std::int32_t relayedKind, const std::u16string& text1, const std::u16string& text2) {
            collectChange(sender, senderClass, originator, relayedKind, CollectionInterface::uid, text1, text2,
                          changes);
        };
        CollectionInterface& source = getSource();
        // Kinds outside the collection's own range do not concern the list and are passed on with
        // the class from the change and no texts. A kind inside the range that has no branch below
        // is not relayed.
        if (kind < LinkChanged || kind > CollectionChanged) {
            collectChange(sender, senderClass, originator, kind, static_cast<Uid>(change.getIndex2()), {}, {},
                          changes);
        } else if (kind == LinkChanged) {
            // The list stays as it is, so no lock is taken and the change goes out at once,
            // carrying the element's label instead of its name.
            const std::u16string label = ProxyElement::makeLabel(*source.getElement(std::u16string_view(first)));
            sendInterfaceChange(Iid::null(), senderClass, originator, LinkChanged, CollectionInterface::uid, label,
                                {});
        } else if (kind == ElementAdded) {
            ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
            const SmartPointer<Element> element = source.getElement(std::u16string_view(first));
            if (acceptElement(source, *element)) {
                const auto proxy = makeSmartPointer<ProxyElement>(element);
                insertSorted(proxy);
                relay(ElementAdded, proxy->getName(), {});
            }
        } else if (kind == ElementRemoved) {
            ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
            const SmartPointer<ProxyElement> proxy = getProxy(std::u16string_view(first));
            // The name is read while the proxy is still listed; the local smart pointer keeps the
            // proxy alive beyond the removal.
            const std::u16string name = proxy->getName();
            removeProxy(*proxy);
            relay(ElementRemoved, name, {});
        } else if (kind == ElementRenamed) {
            ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
            // Both lookups come before the removal, so an unknown name throws while the list is
            // still whole. Removing and inserting again, rather than renaming in place, moves the
            // proxy to its new sorted position and files it under the new name.
            const SmartPointer<Element> element = source.getElement(std::u16string_view(second));
            const SmartPointer<ProxyElement> old = getProxy(std::u16string_view(first));
            removeProxy(*old);
            insertSorted(makeSmartPointer<ProxyElement>(element));
            relay(ElementRenamed, first, second);
        } else if (kind == DefaultSet) {
            ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
            relay(DefaultSet, first, {});
        } else if (kind == DefaultRemoved || kind == DefaultRemovedNoneLeft) {
            ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
            removeProxy(*getProxy(std::u16string_view(first)));
            relay(kind, first, kind == DefaultRemoved ? second : std::u16string());
        }
    } catch (const Exception&) {
        // A name the source or the view does not know: the view keeps what it has.
    }
    // The guards above end with their branches, so the listeners run without the view's lock and
    // may read the view. After a caught exception the view still returns true and keeps following.
    sendChanges(changes);
    return true;
}

std::uint32_t SortedCollection::getCount() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // Before setSource the view counts as empty, whereas getIndex and getElement by position ask
    // getValidBody for a list that must exist.
    return proxies_ ? proxies_->getSize() : 0;
}

bool SortedCollection::contains(std::u16string_view name) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return proxies_ && proxies_->contains(name);
}

std::uint32_t SortedCollection::getIndex(std::u16string_view name) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return proxies_.getValidBody()->getIndex(name);
}

SmartPointer<Element> SortedCollection::getElement(std::uint32_t index)
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return smartPointerDowncast<Element>(proxies_.getValidBody()->getArray(index));
}

SmartPointer<const Element> SortedCollection::getElement(std::uint32_t index) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return smartPointerDowncast<Element>(proxies_.getValidBody()->getArray(index));
}

SmartPointer<Element> SortedCollection::getElement(std::u16string_view name)
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // The source resolves the name, and the name its element reports then picks the proxy. The
    // caller gets the proxy, not the source's element.
    const SmartPointer<Element> element = getSource().getElement(name);
    return getProxy(std::u16string_view(element->getName()));
}

SmartPointer<const Element> SortedCollection::getElement(std::u16string_view name) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // getSource returns a non-const reference even here; the cast selects the source's const
    // overload.
    const SmartPointer<const Element> element = static_cast<const CollectionInterface&>(getSource()).getElement(name);
    return getProxy(std::u16string_view(element->getName()));
}

std::u16string SortedCollection::getElementTypeText() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getSource().getElementTypeText();
}

Uid SortedCollection::getElementUid() const { return getSource().getElementUid(); }

SmartPointer<Element> SortedCollection::getDefaultElement()
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    const SmartPointer<Element> element = getSource().getDefaultElement();
    if (!element)
        return {};
    return getProxy(std::u16string_view(element->getName()));
}

SmartPointer<const Element> SortedCollection::getDefaultElement() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    const SmartPointer<const Element> element =
        static_cast<const CollectionInterface&>(getSource()).getDefaultElement();
    if (!element)
        return {};
    return getProxy(std::u16string_view(element->getName()));
}

void SortedCollection::setDefaultElement(std::uint32_t index, const Iid& originator)
{
    std::uint32_t sourceIndex = 0;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        const SmartPointer<ProxyElement> proxy = getProxy(index);
        // Translates the sorted position into the source's own index. If the source holds Wall,
        // Arc and the view shows Arc, Wall, position 0 becomes source index 1.
        sourceIndex = proxy->getRealElement().getValidBody()->getOwnIndex();
    }
    // Called after the guard has ended, because the source's change comes back to onSourceChange,
    // which tests the writers gate and takes the exclusive lock itself.
    getSource().setDefaultElement(sourceIndex, originator);
}

// The view's list is not touched here; it changes only when the source reports what it did.
void SortedCollection::duplicateDefault(const Iid& originator) { getSource().duplicateDefault(originator); }

// The view has no identity of its own and answers with the source's, so it needs a source.
Iid SortedCollection::getIid() const { return getSource().getIid(); }

} // namespace kvr::base
