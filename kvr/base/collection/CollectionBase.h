#pragma once
// A settings object that holds a list of named elements (the nested array "elements",
// each element under its name), with unique names, renaming, whole-list copies and
// moves, and collection changes for every change of the list.

#include "kvr/base/collection/CollectionInterface.h"
#include "kvr/base/collection/Element.h"

#include <string>
#include <string_view>

namespace kvr::base {

class CollectionBase : public Element, public CollectionInterface {
public:
    static constexpr Uid uid = 0x20031;
    // The kind class of every collection change.
    static constexpr Uid changeKindClass = CollectionInterface::uid;
    static constexpr char16_t elementsKey[] = u"elements";

    // No "elements" entry yet: the collection is usable once stored data or the code
    // that builds it has added one.
    CollectionBase(bool canBeEmpty, bool supportsDefault, Uid elementUid, Uid changeEventUid);
    // A deep copy with the source's settings; no listeners, no sorted view.
    CollectionBase(const CollectionBase& source, CloneOptions& options);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override
    {
        return u == uid || Element::isOfType(u) || CollectionInterface::isOfType(u);
    }
    std::u16string getTypeName() const override { return u"CollectionBase"; }

    void dump(Writer& writer) const;
    // Merges into "elements"; no lock, no collection change.
    std::uint32_t update(const Array& updates, bool add, bool remove, bool ignore, const Iid& originator) override;
    // Also takes the collection off a facade above it until endModification.
    bool beginModification() override;
    void endModification(bool commit) override;
    // Empty: display paths skip the collection.
    DisplayName getDisplayName() const override;
    // Element changes and links to elements become collection changes.
    void onNotifyBack(Notification& notification) override;

    // --- the whole list ------------------------------------------------------------
    // Deep copies of the source's elements replace this collection's.
    virtual void assign(const CollectionInterface& source, const Iid& originator);
    // Moves the source's elements here; they may get new names.
    virtual void moveElementsFrom(CollectionInterface& source, bool clearFirst, const Iid& originator);
    // Last first, each removal with its references unlinked.
    virtual void removeAllElements(const Iid& originator);
    virtual void insertElement(std::uint32_t index, std::u16string_view name, const SmartPointer<Element>& element,
                               const Iid& originator);
    virtual void renameElement(const std::u16string& oldName, const std::u16string& newName, bool trimBlanks,
                               bool replaceControlCharacters, const Iid& originator);
    // Replaces `name` by one that no element has.
    virtual void createUniqueName(const Element& element, std::u16string& name) = 0;

    // --- the collection interface --------------------------------------------------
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
    std::u16string getElementTypeText() const override { return {}; }
    Uid getElementUid() const override { return elementUid_; }
    Iid getIid() const override { return Element::getIid(); }
    SmartBodyTmpl<MutexWrapper>* getCollectionBody() const override
    {
        return const_cast<CollectionBase*>(this);
    }
    // Each change to the interface's listeners, then up the tree.
    void sendChanges(Changes& changes) override;

    // Keeps a name that is not empty and not used; otherwise asks createUniqueName.
    void correctNameIfNecessary(const Element& element, std::u16string& name);
    // Hangs the collection below a facade, with the facade's settings.
    void attachToFacade(PathNode* parent, bool canBeEmpty, bool supportsDefault, Uid changeEventUid);
    // "elements"; "not found" while the collection has none.
    SmartPointer<Array> getElements() const;

    // Nothing for the silent originator.
    void sendCollectionChange(const Iid& originator, std::int32_t kind, const std::u16string& text1,
                              const std::u16string& text2);
    void collectCollectionChange(const Iid& originator, std::int32_t kind, const std::u16string& text1,
                                 const std::u16string& text2, Changes& changes);

protected:
    // Hooks of the list operations; they run under the exclusive lock and append the
    // changes they cause instead of sending them.
    virtual void afterAddElement(std::uint32_t index, const Iid& originator, Changes& changes) {}
    virtual void afterInsertElement(std::uint32_t index, const Iid& originator, Changes& changes) {}
    virtual void afterRemoveElement(const SmartPointer<Element>& element, const std::u16string& name,
                                    const Iid& originator, Changes& changes)
    {
    }

    // The removal steps without lock and changes: links cut when asked, then the
    // element leaves "elements" with the originator.
    void removeFromElements(std::uint32_t index, const Element& element, bool unlinkReferences,
                            const Iid& originator);
    // One change to the interface's listeners and then into the tree.
    void deliverChange(ChangeEvent& change);

private:
    // Appends, or inserts at *index, under a unique name.
    void putElement(const std::uint32_t* index, std::u16string_view name, const SmartPointer<Element>& element,
                    const Iid& originator);

    PathNode* savedParent_ = nullptr;
    Uid elementUid_;
};

} // namespace kvr::base
