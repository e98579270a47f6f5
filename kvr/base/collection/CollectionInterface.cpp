/*
 * Supplies the common half of a collection: refusals for operations that a concrete class has not
 * overridden, and helpers built on those it has. The membership test and the duplication of the
 * default go through the virtual operations, so they follow whatever a derived class does there.
 * Changes leave through one sender, either at once or gathered in a caller's list that sendChanges
 * delivers later.
 */
#include "kvr/base/collection/CollectionInterface.h"

#include "kvr/Exception.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/collection/Element.h"
#include "kvr/base/Messages.h"
#include "kvr/base/collection/SortedCollection.h"

namespace kvr::base {

namespace {

// Being noreturn, this and throwNoDefault can end a method that has a return type, such as
// getDefaultElement, without a return statement.
[[noreturn]] void throwNotImplemented(const LogNameEntry& function)
{
    throw Exception(LogTextBase(&cat::MSG_CollectionFunctionNotImplemented),
                    KVR_SITE(function, cat::CLS_CollectionInterface));
}

// A class that claims a default element without implementing it differs from one
// that has none.
[[noreturn]] void throwNoDefault(bool supportsDefault, const LogNameEntry& function)
{
    if (supportsDefault)
        throwNotImplemented(function);
    throw Exception(LogTextBase(&cat::MSG_CollectionHasNoDefault), KVR_SITE(function, cat::CLS_CollectionInterface));
}

} // namespace

CollectionInterface::CollectionInterface(bool canBeEmpty, bool supportsDefault, Uid changeEventUid)
    : canBeEmpty_(canBeEmpty), supportsDefault_(supportsDefault), changeEventUid_(changeEventUid)
{
}

// The sorted view stays behind because its source is the other collection; sharing it would make
// getSortedCollection on the copy show the wrong elements.
CollectionInterface::CollectionInterface(const CollectionInterface& other)
    : SimpleCollectionInterface(other), canBeEmpty_(other.canBeEmpty_), supportsDefault_(other.supportsDefault_),
      changeEventUid_(other.changeEventUid_)
{
}

CollectionInterface::~CollectionInterface() = default;

bool CollectionInterface::isMember(const Customizable& customizable) const
{
    if (!customizable.isHeldByElement())
        return false;
    const std::uint32_t index = customizable.getOwnIndex();
    // The index counts positions in whichever array holds the customizable, perhaps a longer one:
    // index 5 against a count of 3 ends here and never reaches getElement.
    if (index >= getCount())
        return false;
    // An equal index proves nothing by itself, since another collection also has a position 2;
    // only the same object counts.
    return getElement(index).get() == &customizable;
}

void CollectionInterface::addElement(std::u16string_view, const SmartPointer<Element>&, const Iid&)
{
    throwNotImplemented(cat::FNC_addElement);
}

void CollectionInterface::removeElement(std::uint32_t, bool, const Iid&) { throwNotImplemented(cat::FNC_removeElement); }

void CollectionInterface::swapElements(std::uint32_t, std::uint32_t, const Iid&)
{
    throwNotImplemented(cat::FNC_swapElements);
}

SmartPointer<Element> CollectionInterface::getDefaultElement()
{
    throwNoDefault(supportsDefault_, cat::FNC_getDefaultElement);
}

SmartPointer<const Element> CollectionInterface::getDefaultElement() const
{
    throwNoDefault(supportsDefault_, cat::FNC_getDefaultElement);
}

void CollectionInterface::setDefaultElement(std::uint32_t, const Iid&)
{
    throwNoDefault(supportsDefault_, cat::FNC_setDefaultElement);
}

void CollectionInterface::duplicateDefault(const Iid& originator)
{
    const SmartPointer<Element> original = getDefaultElement();
    SmartPointer<Element> copy = smartPointerDowncast<Element>(original->cloneWithReferences(true, false));
    // The copy must be added before its index is read, because getOwnIndex is its position in the
    // array that holds it.
    addElement(std::u16string_view(), copy, originator);
    setDefaultElement(copy->getOwnIndex(), originator);
}

void CollectionInterface::removeDefault(std::uint32_t, bool, const std::u16string&, const Iid&)
{
    throwNoDefault(supportsDefault_, cat::FNC_removeDefault);
}

SmartPointer<SortedCollection> CollectionInterface::getSortedCollection()
{
    // The lock fails once the last holder has let go of the view, and a new one is then built.
    if (SmartPointer<SortedCollection> view = sortedView_.lock())
        return view;
    auto view = makeSmartPointer<SortedCollection>();
    view->setSource(*this);
    // Kept weakly: the view holds this collection's body, so an owning pointer here would keep
    // both alive for good.
    sortedView_ = view;
    return view;
}

void CollectionInterface::sendChanges(Changes& changes)
{
    // Listeners must not append to this same list while it is being delivered, as growing the
    // vector would invalidate the loop.
    for (SmartPointer<ChangeEvent>& change : changes)
        sender_.send(*change);
    changes.clear();
}

void CollectionInterface::sendInterfaceChange(const Iid& sender, Uid senderClass, const Iid& originator,
                                              std::int32_t kind, Uid kindClass, const std::u16string& text1,
                                              const std::u16string& text2)
{
    if (originator == Iid::silent())
        return;
    const auto change = makeSmartPointer<ChangeEvent>(sender, static_cast<std::int32_t>(senderClass), originator,
                                                      kind, static_cast<std::int32_t>(kindClass), text1, text2);
    sender_.send(*change);
}

void CollectionInterface::collectChange(const Iid& sender, Uid senderClass, const Iid& originator, std::int32_t kind,
                                        Uid kindClass, const std::u16string& text1, const std::u16string& text2,
                                        Changes& changes)
{
    // Silence has to be decided here, since sendChanges delivers whatever is in the list without
    // looking at the originator.
    if (originator == Iid::silent())
        return;
    changes.push_back(makeSmartPointer<ChangeEvent>(sender, static_cast<std::int32_t>(senderClass), originator, kind,
                                                    static_cast<std::int32_t>(kindClass), text1, text2));
}

} // namespace kvr::base
