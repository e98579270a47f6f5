/*
 * Binds the general collection facade to one element type: the overrides tell it which object to
 * create, which type id its elements have and how to name them, while storage and access stay with
 * the base class.
 */
#pragma once
// A collection of dimension settings elements; new elements take the unit manager's
// display units.

#include "kvr/base/collection/CollectionFacade.h"

namespace kvr::base {

class DimensionSettingsCollection : public CollectionFacade {
public:
    static constexpr Uid uid = 0x20077;

    DimensionSettingsCollection() : CollectionFacade(false, true) {}
    DimensionSettingsCollection(const DimensionSettingsCollection& source);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionFacade::isOfType(u); }
    std::u16string getTypeName() const override { return u"DimensionSettingsCollection"; }
    SmartPointer<Storable> duplicate() const override;

    SmartPointer<Element> createElement() override;
    std::u16string getElementTypeText() const override { return u"Dimension Settings"; }
    // Has to name the same type that createElement makes.
    Uid getElementUid() const override;
};

} // namespace kvr::base
