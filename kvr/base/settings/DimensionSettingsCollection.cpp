/*
 * Each new element is filled with its default settings before it is handed out, and a copy is
 * taken under the source's shared lock.
 */
#include "kvr/base/settings/DimensionSettingsCollection.h"

#include "kvr/base/settings/DimensionSettingsElement.h"

namespace kvr::base {

DimensionSettingsCollection::DimensionSettingsCollection(const DimensionSettingsCollection& source)
    : CollectionFacade(source)
{
    // The base copy constructor has run by now, so the contents exist when they are attached to
    // this object.
    attachCollection();
}

SmartPointer<Storable> DimensionSettingsCollection::duplicate() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return makeSmartPointer<DimensionSettingsCollection>(*this);
}

SmartPointer<Element> DimensionSettingsCollection::createElement()
{
    auto element = makeSmartPointer<DimensionSettingsElement>();
    element->initialize();
    return element;
}

Uid DimensionSettingsCollection::getElementUid() const { return DimensionSettingsElement::uid; }

} // namespace kvr::base
