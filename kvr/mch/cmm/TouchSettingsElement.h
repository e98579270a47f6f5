#pragma once
// How the machine takes a point with its touch probe, as a named entry of the CMM's
// touch settings, and the collection of such entries.

#include "kvr/base/collection/CollectionFacade.h"
#include "kvr/base/collection/Element.h"

namespace kvr::dev {
class MovementParametersCtm;
}

namespace kvr::mch::cmm {

class ClearanceSettings;
class PatternOfDistribution;

// "SafetyDistance", "MaterialDistance" (positive lengths), "PreTouch", "Number", the
// nested "TouchMovement" and "BackOffMovement" movement parameters, "ClearanceMovement"
// and "Distribution". Whenever a distance or the touch movement changes, the element
// checks that the machine reaches the touch velocity within the safety distance and
// stops within the material distance, and logs a warning when it cannot; nothing is
// refused.
class TouchSettingsElement : public base::ListElement {
public:
    static constexpr Uid uid = 0x80009;

    TouchSettingsElement() = default;
    TouchSettingsElement(const TouchSettingsElement& source, base::CloneOptions& options)
        : ListElement(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ListElement::isOfType(u); }
    std::u16string getTypeName() const override { return u"TouchSettingsElement"; }
    std::u16string getDisplayTypeText() const override;
    bool isSettingsEntry() const override { return true; }

    // The built-in touch settings, silently; then the element is modified.
    void setDefaults();

    double getSafetyDistance() const;
    double getMaterialDistance() const;
    // The nested records; one of another class is the fatal downcast error.
    base::SmartPointer<const dev::MovementParametersCtm> getTouchMovement() const;
    base::SmartPointer<const dev::MovementParametersCtm> getBackOffMovement() const;
    base::SmartPointer<const ClearanceSettings> getClearanceMovement() const;
    base::SmartPointer<const PatternOfDistribution> getDistribution() const;

    // The distance needed to reach the touch velocity from standstill against the
    // safety distance: below it warns (68), below twice it warns (66).
    void checkSafetyDistance() const;
    // The distance needed to stop from the touch velocity against the material
    // distance: below it warns (69), below twice it warns (67).
    void checkMaterialDistance() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

    // A reported change of the touch movement's velocity runs both checks, of its
    // acceleration the safety check, of its deceleration the material check.
    void onNotifyBack(base::Notification& notification) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
    void afterSet(std::uint32_t index, const Iid& originator) override;

private:
    double getLockedDouble(const char16_t* key) const;
    void checkSafetyDistanceUnlocked() const;
    void checkMaterialDistanceUnlocked() const;
};

// May not be empty, supports a default element; new elements carry the built-in
// touch settings. It is never copied as a whole: duplicate answers nothing.
class TouchSettingsCollection : public base::CollectionFacade {
public:
    static constexpr Uid uid = 0x8000f;

    TouchSettingsCollection() : CollectionFacade(false, true) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionFacade::isOfType(u); }
    std::u16string getTypeName() const override { return u"TouchSettingsCollection"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override;
    Uid getElementUid() const override { return TouchSettingsElement::uid; }
};

} // namespace kvr::mch::cmm
