#pragma once
// The drawing styles of measurement targets in the video image. Each style element
// is a nested array of "Color" (a Long, (red << 16) | (green << 8) | blue) and "Width"
// (a UChar line width). A change inside an element of a style that reports its
// changes is announced by the style itself too (kind 0, the style as originator).

#include "kvr/base/custom/Structured.h"

#include <cstdint>

namespace kvr::geom::trg {

// "Search area" around a target: green (0, 127, 0), width 2.
class VideoStyle : public base::Structured {
public:
    static constexpr Uid uid = 0xb0005;
    static constexpr const char16_t* searchAreaKey = u"Search area";

    VideoStyle() = default;
    VideoStyle(const VideoStyle& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"VideoStyle"; }

    // Adds the default elements silently and marks the record modified.
    virtual void setDefaults();
    // One parameter set per style element, with its summary.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    void onNotifyBack(base::Notification& notification) override;

protected:
    void addSearchAreaDefault();
    // The change of an element named `key` is announced by the style; answers whether
    // this one was.
    bool forwardElementChange(base::Notification& notification, const char16_t* key);
};

class FocusStyle : public VideoStyle {
public:
    static constexpr Uid uid = 0xb0004;

    FocusStyle() = default;
    FocusStyle(const FocusStyle& source, base::CloneOptions& options) : VideoStyle(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || VideoStyle::isOfType(u); }
    std::u16string getTypeName() const override { return u"FocusStyle"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "Nominal" geometry in red (255, 0, 0), width 3, before the search area.
class NominalStyle : public VideoStyle {
public:
    static constexpr Uid uid = 0xb0002;
    static constexpr const char16_t* nominalKey = u"Nominal";

    NominalStyle() = default;
    NominalStyle(const NominalStyle& source, base::CloneOptions& options) : VideoStyle(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || VideoStyle::isOfType(u); }
    std::u16string getTypeName() const override { return u"NominalStyle"; }

    void setDefaults() override;
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    void onNotifyBack(base::Notification& notification) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// A new style element ("Color", then "Width") added under `key`.
void addStyleElement(base::Array& array, const char16_t* key, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue, std::uint8_t width, const Iid& originator);
// The parameters of one style element: "Color" (default black) and "Width" (1 to 100).
base::SmartPointer<base::ParameterSet> createStyleParameterSet(const base::ParameterCreationOptions& options);
// Brings a point spacing into 0.1 to 1000.
void clampSpacing(double& spacing);

} // namespace kvr::geom::trg
