#pragma once
// A read view of another collection that lists proxies of its elements ordered by
// their labels, follows the source's changes and relays them.

#include "kvr/base/collection/CollectionInterface.h"
#include "kvr/base/custom/Modifiable.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/WeakPointer.h"

namespace kvr::base {

class Array;
class ProxyElement;

// Orders two labels: negative, zero or positive.
class LabelComparator : public SmartBody {
public:
    virtual int compare(const std::u16string& a, const std::u16string& b) const = 0;
};

class SortedCollection : public SmartWeakBodyTmpl<Mutex>, public CollectionInterface, public Modifiable {
public:
    static constexpr Uid uid = 0x2007e;

    SortedCollection();
    // Stops following the source.
    ~SortedCollection() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionInterface::isOfType(u); }
    std::u16string getTypeName() const override { return u"SortedCollection"; }

    // The comparator of all views; without one installed, labels are compared
    // ignoring letter case. An empty pointer puts that default back.
    static void setLabelComparator(const SmartPointer<LabelComparator>& comparator);
    static SmartPointer<LabelComparator> getLabelComparator();

    // Follows the source from now on and builds the proxies.
    void setSource(CollectionInterface& source);
    // The listener registered with the source; false stops following it.
    virtual bool onSourceChange(ChangeEvent& change);
    // Whether an element of the source gets a proxy.
    virtual bool acceptElement(CollectionInterface& source, const Element& element) { return true; }

    std::uint32_t getCount() const override;
    bool contains(std::u16string_view name) const override;
    // The sorted position.
    std::uint32_t getIndex(std::u16string_view name) const override;
    SmartPointer<Element> getElement(std::uint32_t index) override;
    SmartPointer<const Element> getElement(std::uint32_t index) const override;
    SmartPointer<Element> getElement(std::u16string_view name) override;
    SmartPointer<const Element> getElement(std::u16string_view name) const override;
    SmartPointer<Element> createElement() override { return {}; }
    std::u16string getElementTypeText() const override;
    Uid getElementUid() const override;
    SmartPointer<Element> getDefaultElement() override;
    SmartPointer<const Element> getDefaultElement() const override;
    // The source's element behind the proxy at the position becomes its default.
    void setDefaultElement(std::uint32_t index, const Iid& originator) override;
    void duplicateDefault(const Iid& originator) override;
    void removeDefault(std::uint32_t, bool, const std::u16string&, const Iid&) override {}
    Iid getIid() const override;
    SmartBodyTmpl<MutexWrapper>* getCollectionBody() const override
    {
        return const_cast<SortedCollection*>(this);
    }

private:
    class SourceListener;

    void build();
    void insertSorted(const SmartPointer<ProxyElement>& proxy);
    void removeProxy(ProxyElement& proxy);
    SmartPointer<ProxyElement> getProxy(std::uint32_t index) const;
    SmartPointer<ProxyElement> getProxy(std::u16string_view name) const;
    // Removes this view's listener from the source's list.
    void unregister();
    CollectionInterface& getSource() const;

    CollectionInterface* source_ = nullptr;
    SmartPointer<SmartBodyTmpl<MutexWrapper>> sourceBody_;
    SmartPointer<Array> proxies_;
};

} // namespace kvr::base
