#pragma once
// How the machine links one movement to the next: named entries of the blending
// tolerance and the movement parameters, and their collection.

#include "kvr/base/collection/CollectionFacade.h"
#include "kvr/base/collection/Element.h"

namespace kvr::dev {
class MovementParametersCtm;
}

namespace kvr::mch::cmm {

// "tolerance" (a positive length) and the nested "Movement settings".
class LinkMoveSettingsElement : public base::ListElement {
public:
    static constexpr Uid uid = 0x8000a;

    LinkMoveSettingsElement() = default;
    LinkMoveSettingsElement(const LinkMoveSettingsElement& source, base::CloneOptions& options)
        : ListElement(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ListElement::isOfType(u); }
    std::u16string getTypeName() const override { return u"LinkMoveSettingsElement"; }
    std::u16string getDisplayTypeText() const override;
    bool isSettingsEntry() const override { return true; }

    // The device library's link move defaults, silently and under the exclusive lock;
    // then the element is modified.
    void setDefaults();
    // The nested movement parameters under the shared lock; one of another class is the
    // fatal downcast error.
    base::SmartPointer<dev::MovementParametersCtm> getMovementParameters() const;

    // The blending tolerance (up to 250) and the movement parameters.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// May not be empty, supports a default element. It is never copied as a whole:
// duplicate answers nothing, so a clone fails.
class LinkSettingsCollection : public base::CollectionFacade {
public:
    static constexpr Uid uid = 0x80012;

    LinkSettingsCollection() : CollectionFacade(false, true) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionFacade::isOfType(u); }
    std::u16string getTypeName() const override { return u"LinkSettingsCollection"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override;
    Uid getElementUid() const override { return LinkMoveSettingsElement::uid; }
};

} // namespace kvr::mch::cmm
