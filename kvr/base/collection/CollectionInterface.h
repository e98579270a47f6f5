#pragma once
// The interface of every list of named elements: look-ups by name and position, the
// changing operations, the default element, and the change events that report them.

#include "kvr/Identifiable.h"
#include "kvr/Iid.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/pointer/WeakPointer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::base {

class Customizable;
class Element;
class SortedCollection;

// Read access only.
class SimpleCollectionInterface : public Identifiable {
public:
    static constexpr Uid uid = 0x2007b;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"SimpleCollectionInterface"; }

    virtual std::uint32_t getCount() const = 0;
    virtual bool contains(std::u16string_view name) const = 0;
    virtual std::uint32_t getIndex(std::u16string_view name) const = 0;
    virtual SmartPointer<Element> getElement(std::uint32_t index) = 0;
    virtual SmartPointer<const Element> getElement(std::uint32_t index) const = 0;
    virtual SmartPointer<Element> getElement(std::u16string_view name) = 0;
    virtual SmartPointer<const Element> getElement(std::u16string_view name) const = 0;
};

// Collection changes are ChangeEvents: the kind is the event's index, the kind class
// (CollectionInterface::uid) its second index, and the first two texts name elements.
class CollectionInterface : public SimpleCollectionInterface {
public:
    static constexpr Uid uid = 0x2007d;

    enum ChangeKind : std::int32_t {
        // A link to an element was made or removed: (name or label, "").
        LinkChanged = 1,
        // (name, "").
        ElementAdded = 2,
        // The settings of an element changed: (name, decimal class UID of the change).
        ElementChanged = 3,
        ElementRemoved = 4,
        // (old name, new name).
        ElementRenamed = 5,
        // Replaced at the same position under the same name: (name, "").
        ElementReplaced = 6,
        // (name that was at the lower position, name that was at the higher one).
        ElementsSwapped = 7,
        DefaultSet = 9,
        // (removed name, new default's name).
        DefaultRemoved = 10,
        // (removed name, "").
        DefaultRemovedNoneLeft = 11,
        // The collection as a whole: ("", "").
        CollectionChanged = 14,
    };

    using Changes = std::vector<SmartPointer<ChangeEvent>>;

    CollectionInterface(bool canBeEmpty, bool supportsDefault, Uid changeEventUid);
    // The settings only: no listeners, no cached sorted view.
    CollectionInterface(const CollectionInterface& other);
    CollectionInterface& operator=(const CollectionInterface&) = delete;
    ~CollectionInterface() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || SimpleCollectionInterface::isOfType(u); }
    std::u16string getTypeName() const override { return u"CollectionInterface"; }

    // Whether the customizable is the element of this collection at its own position.
    virtual bool isMember(const Customizable& customizable) const;
    // The element belongs to the collection from the call on.
    virtual void addElement(std::u16string_view name, const SmartPointer<Element>& element, const Iid& originator);
    virtual void removeElement(std::uint32_t index, bool unlinkReferences, const Iid& originator);
    virtual void swapElements(std::uint32_t index1, std::uint32_t index2, const Iid& originator);
    // A new element of the class this collection holds; empty where there is none.
    virtual SmartPointer<Element> createElement() = 0;
    virtual std::u16string getElementTypeText() const = 0;
    virtual Uid getElementUid() const = 0;
    virtual SmartPointer<Element> getDefaultElement();
    virtual SmartPointer<const Element> getDefaultElement() const;
    virtual void setDefaultElement(std::uint32_t index, const Iid& originator);
    // Adds a copy of the default under a generated name and makes it the default.
    virtual void duplicateDefault(const Iid& originator);
    // Removes the element at the index; when it is the default, the element named
    // newDefaultName takes its place.
    virtual void removeDefault(std::uint32_t index, bool unlinkReferences, const std::u16string& newDefaultName,
                               const Iid& originator);
    // The view of this collection ordered by labels; made on first use and kept only
    // while somebody holds it.
    virtual SmartPointer<SortedCollection> getSortedCollection();
    virtual Iid getIid() const = 0;
    // The shared body of the object that implements the interface; a sorted view holds
    // it so that its source lives as long as the view.
    virtual SmartBodyTmpl<MutexWrapper>* getCollectionBody() const = 0;
    // Delivers the changes in order and empties the list.
    virtual void sendChanges(Changes& changes);

    bool canBeEmpty() const { return canBeEmpty_; }
    void setCanBeEmpty(bool canBeEmpty) { canBeEmpty_ = canBeEmpty; }
    bool supportsDefault() const { return supportsDefault_; }
    void setSupportsDefault(bool supportsDefault) { supportsDefault_ = supportsDefault; }
    void setChangeEventUid(Uid changeEventUid) { changeEventUid_ = changeEventUid; }
    // The sender class of the changes: the set UID, else the collection's own class UID.
    Uid getChangeEventUid() const { return changeEventUid_ != 0 ? changeEventUid_ : getUid(); }

    PublicChangeEventSender& getSender() { return sender_; }
    template <class Receiver>
    void addListener(Receiver* receiver, bool (Receiver::*callback)(ChangeEvent&))
    {
        sender_.addListener(receiver, callback);
    }
    template <class Receiver>
    void removeListener(Receiver* receiver, bool (Receiver::*callback)(ChangeEvent&))
    {
        sender_.removeListener(receiver, callback);
    }

    // To the listeners only, not up the tree; nothing for the silent originator.
    void sendInterfaceChange(const Iid& sender, Uid senderClass, const Iid& originator, std::int32_t kind,
                             Uid kindClass, const std::u16string& text1, const std::u16string& text2);
    // Appends the change to the list instead; nothing for the silent originator.
    static void collectChange(const Iid& sender, Uid senderClass, const Iid& originator, std::int32_t kind,
                              Uid kindClass, const std::u16string& text1, const std::u16string& text2,
                              Changes& changes);

protected:
    // A change to this interface's listeners.
    void deliverToListeners(ChangeEvent& change) { sender_.send(change); }

private:
    friend class SortedCollection;

    PublicChangeEventSender sender_;
    bool canBeEmpty_;
    bool supportsDefault_;
    Uid changeEventUid_;
    WeakPointer<SortedCollection> sortedView_;
};

} // namespace kvr::base
