#pragma once
// How the video sensor focuses: named entries of the search range, the focus target's
// style and the movement parameters, and their collection.

#include "kvr/base/collection/CollectionFacade.h"
#include "kvr/base/collection/Element.h"

namespace kvr::mch::cmm {

// "Range" (a positive length, the whole distance before and after the target point),
// the nested "Style" (a focus style) and "Movement settings".
class FocusMoveSettingsElm : public base::ListElement {
public:
    static constexpr Uid uid = 0x80007;

    FocusMoveSettingsElm() = default;
    FocusMoveSettingsElm(const FocusMoveSettingsElm& source, base::CloneOptions& options)
        : ListElement(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ListElement::isOfType(u); }
    std::u16string getTypeName() const override { return u"FocusMoveSettingsElm"; }
    std::u16string getDisplayTypeText() const override;
    bool isSettingsEntry() const override { return true; }

    // The built-in focus move settings, silently; then the element is modified.
    void setDefaults();

    // The range (0.25 to 25), then the parameters of the movement settings and the
    // style; a nested record of another class is the fatal downcast error.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// May not be empty, supports a default element. It is never copied as a whole:
// duplicate answers nothing, so a clone fails.
class FocusSettingsCollection : public base::CollectionFacade {
public:
    static constexpr Uid uid = 0x80010;

    FocusSettingsCollection() : CollectionFacade(false, true) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionFacade::isOfType(u); }
    std::u16string getTypeName() const override { return u"FocusSettingsCollection"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override;
    Uid getElementUid() const override { return FocusMoveSettingsElm::uid; }
};

} // namespace kvr::mch::cmm
