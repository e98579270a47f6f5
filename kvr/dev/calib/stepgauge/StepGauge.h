#pragma once
// Step gauges: length standards with measuring faces at a fixed nominal spacing whose
// real positions come from a calibration certificate. A gauge is a settings element
// with its identity, certified face positions, thermal expansion, probing offsets and
// radii and its casing geometry; the collection holds the known gauges and makes any
// of the built-in ones (real gauges with certificate data, and simulated ones).

#include "kvr/base/collection/Collection.h"
#include "kvr/base/collection/Element.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/custom/Structured.h"
#include "kvr/dev/calib/stepgauge/StepGaugeEnums.h"

#include <cstdint>
#include <string>

namespace kvr::dev::calib {

// The identity of a gauge. A new value names brand Koba, the brand of the gauges that
// older data describes.
class StepGaugeInfo {
public:
    StepGaugeInfo() = default;
    StepGaugeInfo(StepGaugeBrand::Enum brand, const std::u16string& serialNumber,
                  const std::u16string& certificateNumber)
        : brand_(brand), serialNumber_(serialNumber), certificateNumber_(certificateNumber)
    {
    }

    StepGaugeBrand::Enum getBrand() const { return brand_; }
    const std::u16string& getSerialNumber() const { return serialNumber_; }
    const std::u16string& getCertificateNumber() const { return certificateNumber_; }
    bool operator==(const StepGaugeInfo&) const = default;

private:
    StepGaugeBrand::Enum brand_ = StepGaugeBrand::Koba;
    std::u16string serialNumber_;
    std::u16string certificateNumber_;
};

// "Brand" (the brand's internal text), "Serial Number", "Certificate Number".
class StepGaugeInfoCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x1D0032;
    static constexpr char16_t brandKey[] = u"Brand";
    static constexpr char16_t serialNumberKey[] = u"Serial Number";
    static constexpr char16_t certificateNumberKey[] = u"Certificate Number";

    StepGaugeInfoCtm() = default;
    StepGaugeInfoCtm(const StepGaugeInfoCtm& source, base::CloneOptions& options) : Customizable(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeInfoCtm"; }

    static base::SmartPointer<StepGaugeInfoCtm> create(const StepGaugeInfo& info);
    // Appends the three members silently and marks the record modified: meant for a new
    // record. A brand outside the enumeration fails before anything is appended.
    void fromStepGaugeInfo(const StepGaugeInfo& info);
    // A missing member: "Item '...' not found."; a brand text that names no brand: the
    // enumeration's message.
    StepGaugeInfo toStepGaugeInfo() const;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

class StepGauge : public base::Element {
public:
    static constexpr Uid uid = 0x1D002C;

    static constexpr char16_t infoKey[] = u"StepGauge Info";
    static constexpr char16_t numberOfDistancesKey[] = u"Number of Distances";
    static constexpr char16_t expansionKey[] = u"Linear Thermal Expansion Coefficient";
    static constexpr char16_t xOffsetKey[] = u"X Offset";
    static constexpr char16_t yOffsetKey[] = u"Y Offset";
    static constexpr char16_t zOffsetKey[] = u"Z Offset";
    static constexpr char16_t incrementKey[] = u"Gauge Incremental Distance";
    static constexpr char16_t minimumRadiusKey[] = u"Minimum Radius";
    static constexpr char16_t maximumRadiusKey[] = u"Maximum Radius";
    static constexpr char16_t gaugeRadiusKey[] = u"Gauge Radius";
    static constexpr char16_t bevelOffsetKey[] = u"Casing Bevel Offset";
    static constexpr char16_t numberSideKey[] = u"Casing Offset Number Side";
    static constexpr char16_t besselSideKey[] = u"Casing Offset Bessel Side";
    static constexpr char16_t labelBeginKey[] = u"Casing Text Label Begin";
    static constexpr char16_t labelEndKey[] = u"Casing Text Label End";
    static constexpr char16_t baseTemperatureKey[] = u"Base temperature";
    static constexpr char16_t calibratedValuesKey[] = u"Calibrated Values";
    // The number of built-in data sets: 0 to 6 certified gauges, 7 to 11 simulated ones.
    static constexpr std::int32_t builtInTypeCount = 12;

    StepGauge() = default;
    StepGauge(const StepGauge& source, base::CloneOptions& options) : Element(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGauge"; }
    std::u16string getDisplayTypeText() const override { return u"Step Gauge"; }

    // Appends every member with its default silently: brand Custom, one distance with
    // the calibrated value 0, the base temperature 0 degrees Celsius, all else 0.
    void initializeDefaults();

    // The nested identity record; one of another class: "Incompatible types.".
    StepGaugeInfo getStepGaugeInfo() const;
    // Replaces the nested identity record by a new one.
    void setStepGaugeInfo(const StepGaugeInfo& info, const Iid& originator);
    StepGaugeBrand::Enum getBrand() const { return getStepGaugeInfo().getBrand(); }
    std::u16string getSerialNumber() const { return getStepGaugeInfo().getSerialNumber(); }
    void setBrand(StepGaugeBrand::Enum brand, const Iid& originator);
    void setSerialNumber(const std::u16string& serialNumber, const Iid& originator);
    void setCertificateNumber(const std::u16string& certificateNumber, const Iid& originator);

    std::uint32_t getNumberOfDistances() const;
    // Millimetres.
    double getGaugeIncrementalDistance() const;
    // The calibrated values, millimetres, in face order.
    std::vector<double> getCalibratedValues() const;

    // Keeps the calibrated values below the new count, gives new positions their
    // nominal values and removes those from the end.
    void setNumberOfDistances(std::uint32_t count, const Iid& originator);
    // Lengths in millimetres; a value equal to the stored one is not stored again.
    void setXOffset(double value, const Iid& originator) { storeLength(xOffsetKey, value, originator); }
    void setYOffset(double value, const Iid& originator) { storeLength(yOffsetKey, value, originator); }
    void setZOffset(double value, const Iid& originator) { storeLength(zOffsetKey, value, originator); }
    void setGaugeIncrementalDistance(double value, const Iid& originator) { storeLength(incrementKey, value, originator); }
    void setMinimumRadius(double value, const Iid& originator) { storeLength(minimumRadiusKey, value, originator); }
    void setMaximumRadius(double value, const Iid& originator) { storeLength(maximumRadiusKey, value, originator); }
    void setGaugeRadius(double value, const Iid& originator) { storeLength(gaugeRadiusKey, value, originator); }
    void setCasingBevelOffset(double value, const Iid& originator) { storeLength(bevelOffsetKey, value, originator); }
    void setCasingOffsetNumberSide(double value, const Iid& originator) { storeLength(numberSideKey, value, originator); }
    void setCasingOffsetBesselSide(double value, const Iid& originator) { storeLength(besselSideKey, value, originator); }
    void setCasingTextLabelBegin(double value, const Iid& originator) { storeLength(labelBeginKey, value, originator); }
    void setCasingTextLabelEnd(double value, const Iid& originator) { storeLength(labelEndKey, value, originator); }
    // Per kelvin.
    void setLinearThermalExpansionCoefficient(double value, const Iid& originator);
    // Kelvin.
    void setBaseTemperature(double value, const Iid& originator);
    // An index outside the list: "Index ... is out of range ...", and the list unchanged.
    void setCalibratedValue(std::uint32_t index, double value, const Iid& originator);

    // The probing offsets 30, 27.5, 30 and the spacing 20 or 10 millimetres.
    void applyOffsetPreset20();
    void applyOffsetPreset10();
    // Built-in data set 0 to 11; any other type changes nothing.
    void applyBuiltInData(std::int32_t type);
    // The settings of the simulated gauges, then fillSimulatedValues.
    void applySimulatedData();
    // Face positions from 0 in steps of the spacing, each step off by a fresh random
    // amount within 0.01 millimetres.
    void fillSimulatedValues();

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;

private:
    void storeLength(const char16_t* key, double value, const Iid& originator);
    void storeQuantity(const char16_t* key, std::uint16_t quantityId, double value, const Iid& originator);
    // Step 2 and 3 of the resizing, under the caller's exclusive lock.
    void resizeCalibratedValues(std::uint32_t count, const Iid& originator);
};

// May be empty and supports a default element.
class StepGaugeCollection : public base::Collection {
public:
    static constexpr Uid uid = 0x1D002B;

    StepGaugeCollection() : Collection(true, true, StepGauge::uid, 0) {}
    StepGaugeCollection(const StepGaugeCollection& source, base::CloneOptions& options) : Collection(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Collection::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeCollection"; }

    // A new gauge with its defaults, not yet in the collection.
    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override { return u"Step Gauge"; }
    // A new gauge with the built-in data of the type (a default gauge for a type above
    // 11), not yet in the collection; `name` receives its display name, the brand and
    // the serial number in parentheses.
    virtual base::SmartPointer<StepGauge> createBuiltInStepGauge(std::int32_t type, std::u16string& name);

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// Stored classes of the step-gauge family that hold what stored data gives them.
class StepGaugeData : public base::Structured {
public:
    static constexpr Uid uid = 0x1D002E;

    StepGaugeData() = default;
    StepGaugeData(const StepGaugeData& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeData"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

class StepGaugeAlignment : public base::Structured {
public:
    static constexpr Uid uid = 0x1D0030;

    StepGaugeAlignment() = default;
    StepGaugeAlignment(const StepGaugeAlignment& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeAlignment"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

class StepGaugeAlignmentCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x1D0031;

    StepGaugeAlignmentCtm() = default;
    StepGaugeAlignmentCtm(const StepGaugeAlignmentCtm& source, base::CloneOptions& options)
        : Customizable(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeAlignmentCtm"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::dev::calib
