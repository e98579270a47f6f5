#pragma once
// The named entries of a sensor's move settings and their collection, one pair of
// classes per move-settings class. MoveSettingsEntryNames<Settings> gives the UIDs and
// type names of the pair; the sensor's own source gives the members of its entries.

#include "kvr/base/collection/CollectionFacade.h"
#include "kvr/base/collection/Element.h"

namespace kvr::mch::cmm {

template <class Settings>
struct MoveSettingsEntryNames;

template <class Settings>
class MoveSettingsEntry : public base::ListElement {
    using Names = MoveSettingsEntryNames<Settings>;

public:
    static constexpr Uid uid = Names::entryUid;

    MoveSettingsEntry() = default;
    MoveSettingsEntry(const MoveSettingsEntry& source, base::CloneOptions& options) : ListElement(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ListElement::isOfType(u); }
    std::u16string getTypeName() const override { return Names::entryTypeName; }
    std::u16string getDisplayTypeText() const override;
    bool isSettingsEntry() const override { return true; }

    // The built-in move settings of the sensor, silently; then the element is modified.
    void setDefaults();

    // The parameters of the members and of the nested records; a nested record of
    // another class is the fatal downcast error.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override
    {
        cloneUnderSharedLock<MoveSettingsEntry>(copy, context);
    }
};

// May not be empty, supports a default element. It is never copied as a whole:
// duplicate answers nothing, so a clone fails.
template <class Settings>
class MoveSettingsEntryCollection : public base::CollectionFacade {
    using Names = MoveSettingsEntryNames<Settings>;

public:
    static constexpr Uid uid = Names::collectionUid;

    MoveSettingsEntryCollection() : CollectionFacade(false, true) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionFacade::isOfType(u); }
    std::u16string getTypeName() const override { return Names::collectionTypeName; }
    base::SmartPointer<base::Storable> duplicate() const override
    {
        base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        return {};
    }

    // An entry with the built-in settings.
    base::SmartPointer<base::Element> createElement() override
    {
        auto element = base::makeSmartPointer<MoveSettingsEntry<Settings>>();
        element->setDefaults();
        return element;
    }
    std::u16string getElementTypeText() const override;
    Uid getElementUid() const override { return MoveSettingsEntry<Settings>::uid; }
};

} // namespace kvr::mch::cmm
