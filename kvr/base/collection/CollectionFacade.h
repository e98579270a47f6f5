#pragma once
// A stored object that owns one Collection and offers it through the collection
// interface; settings objects that need a collection hold a facade.

#include "kvr/base/collection/Collection.h"
#include "kvr/base/collection/CollectionInterface.h"
#include "kvr/base/custom/Modifiable.h"
#include "kvr/base/data/PathNode.h"
#include "kvr/base/data/Storable.h"

namespace kvr::base {

class Writer;

class CollectionFacade : public Storable, public PathNode, public CollectionInterface, public Modifiable {
public:
    static constexpr Uid uid = 0x20039;
    static constexpr char16_t collectionKey[] = u"collection";

    CollectionFacade(bool canBeEmpty, bool supportsDefault);
    // Holds a deep copy of the source's collection.
    CollectionFacade(const CollectionFacade& source);
    ~CollectionFacade() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override
    {
        return u == uid || Storable::isOfType(u) || CollectionInterface::isOfType(u);
    }
    std::u16string getTypeName() const override { return u"CollectionFacade"; }

    // "collection": the collection as an array value.
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

    // Each sends one change of its own (kind 14, or 6 for a replacement) and none of
    // the collection's.
    virtual void assign(const CollectionFacade& source, const Iid& originator);
    virtual void moveElementsFrom(CollectionFacade& source, bool clearFirst, const Iid& originator);
    virtual void removeAllElements(const Iid& originator);
    virtual void replaceElement(std::uint32_t index, bool unlinkReferences, const SmartPointer<Element>& element,
                                const Iid& originator);
    // A new element of the facade's class becomes the default.
    virtual void addNewDefault(const Iid& originator);
    virtual SmartPointer<Element> getDefaultOrFirst();
    virtual void dump(Writer& writer) const;

    std::uint32_t getCount() const override;
    bool contains(std::u16string_view name) const override;
    std::uint32_t getIndex(std::u16string_view name) const override;
    SmartPointer<Element> getElement(std::uint32_t index) override;
    SmartPointer<const Element> getElement(std::uint32_t index) const override;
    SmartPointer<Element> getElement(std::u16string_view name) override;
    SmartPointer<const Element> getElement(std::u16string_view name) const override;
    void addElement(std::u16string_view name, const SmartPointer<Element>& element, const Iid& originator) override;
    void removeElement(std::uint32_t index, bool unlinkReferences, const Iid& originator) override;
    void swapElements(std::uint32_t index1, std::uint32_t index2, const Iid& originator) override;
    SmartPointer<Element> getDefaultElement() override;
    SmartPointer<const Element> getDefaultElement() const override;
    void setDefaultElement(std::uint32_t index, const Iid& originator) override;
    void removeDefault(std::uint32_t index, bool unlinkReferences, const std::u16string& newDefaultName,
                       const Iid& originator) override;
    // The collection's: facade and collection share one identity.
    Iid getIid() const override;
    SmartBodyTmpl<MutexWrapper>* getCollectionBody() const override
    {
        return const_cast<CollectionFacade*>(this);
    }

    // The path node: the facade adds no name of its own and has no parent.
    PathNode* resolvePathFrom(const ItemPath& path, std::uint32_t level) override;
    PathNode* determineInternalPath(ItemPath& path, PathNode* base) override;
    PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) override { return nullptr; }
    PathNode* getParentNode() const override { return nullptr; }
    // The collection's changes go on to the facade's listeners.
    void onNotifyBack(Notification& notification) override;

    // Empty until the facade is read or copied.
    const SmartPointer<Collection>& getCollection() const { return collection_; }

protected:
    // Hangs the collection below this facade with the facade's settings and the UID
    // of the most derived class; a subclass's copy constructor attaches again.
    void attachCollection();

private:
    Collection& collection() const { return *collection_.getValidBody(); }

    SmartPointer<Collection> collection_;
};

} // namespace kvr::base
