#pragma once
// How the machine moves when it measures with its video device, as named entries of
// the CMM's video settings, and their collection.

#include "kvr/base/collection/CollectionFacade.h"
#include "kvr/base/collection/Element.h"

namespace kvr::mch::cmm {

// "Approach distance" (a positive length), "Use preferred direction", the nested
// "Preferred direction", "Style" (a nominal style) and "Movement settings".
class VideoMoveSettingsElm : public base::ListElement {
public:
    static constexpr Uid uid = 0x8000c;

    VideoMoveSettingsElm() = default;
    VideoMoveSettingsElm(const VideoMoveSettingsElm& source, base::CloneOptions& options)
        : ListElement(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ListElement::isOfType(u); }
    std::u16string getTypeName() const override { return u"VideoMoveSettingsElm"; }
    std::u16string getDisplayTypeText() const override;
    bool isSettingsEntry() const override { return true; }

    // The built-in video move settings, silently; then the element is modified.
    void setDefaults();

    // The approach distance (0.1 to 100), the preferred direction's use and the
    // parameters of the nested records; a nested record of another class is the fatal
    // downcast error.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// May not be empty, supports a default element. It is never copied as a whole:
// duplicate answers nothing, so a clone fails.
class VideoSettingsCollection : public base::CollectionFacade {
public:
    static constexpr Uid uid = 0x8000e;

    VideoSettingsCollection() : CollectionFacade(false, true) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionFacade::isOfType(u); }
    std::u16string getTypeName() const override { return u"VideoSettingsCollection"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override;
    Uid getElementUid() const override { return VideoMoveSettingsElm::uid; }
};

} // namespace kvr::mch::cmm
