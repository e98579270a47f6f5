#pragma once
// Calibration bars: reference bars whose measured lines serve the calibration. A bar
// records its serial number, the environment of its certification measurement and its
// three measured lines, and writes itself as TAB-separated text.

#include "kvr/base/collection/Collection.h"
#include "kvr/base/collection/Element.h"
#include "kvr/base/custom/Structured.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"

#include <string>

namespace kvr::dev::calib {

// "GraniteBarSerialNumber", "Calibrating Environment Info", and the bar lines "TopLeft",
// "TopRight" and "SideRight".
class CalibrationBar : public base::Element {
public:
    static constexpr Uid uid = 0x1D001F;
    static constexpr char16_t serialNumberKey[] = u"GraniteBarSerialNumber";
    static constexpr char16_t environmentKey[] = u"Calibrating Environment Info";
    static constexpr char16_t topLeftKey[] = u"TopLeft";
    static constexpr char16_t topRightKey[] = u"TopRight";
    static constexpr char16_t sideRightKey[] = u"SideRight";

    // No elements: they come from initializeDefaults or the stored form.
    CalibrationBar() = default;
    CalibrationBar(const CalibrationBar& source, base::CloneOptions& options) : Element(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"CalibrationBar"; }
    std::u16string getDisplayTypeText() const override { return u"Calibration Bar"; }

    // An empty serial number, the current time at 0 degrees Celsius, three default
    // lines; silently, then marked modified.
    void initializeDefaults();
    // A missing element: "Item '...' not found."; one of another class: "Incompatible
    // types.".
    CalibratingEnvironmentInfo getCalibratingEnvironmentInfo() const;
    // The serial number, temperature (kelvin), location, operator and measurement time
    // (seconds since 1970 and as text) lines, then each line's key alone and its own text
    // form; TAB between fields, CR LF after each line. A time beyond 32 bits fails at its
    // line with those before it written.
    void dump(base::Writer& writer) const;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// May be empty; no default element.
class CalibrationBarCollection : public base::Collection {
public:
    static constexpr Uid uid = 0x1D0020;

    CalibrationBarCollection() : Collection(true, false, CalibrationBar::uid, 0) {}
    CalibrationBarCollection(const CalibrationBarCollection& source, base::CloneOptions& options)
        : Collection(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Collection::isOfType(u); }
    std::u16string getTypeName() const override { return u"CalibrationBarCollection"; }

    // A new bar with its defaults, not yet in the collection.
    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override { return u"Calibration Bar"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// A stored class of the bar group that holds what stored data gives it.
class CalibrationBars : public base::Structured {
public:
    static constexpr Uid uid = 0x1D0024;

    CalibrationBars() = default;
    CalibrationBars(const CalibrationBars& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"CalibrationBars"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::dev::calib
