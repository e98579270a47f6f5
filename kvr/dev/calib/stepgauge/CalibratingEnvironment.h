#pragma once
// The conditions a calibration measurement was taken under, as a value and as the
// settings record that calibration data stores it in; and the small stored classes of
// the calibration bars: a measured line of deviations along a bar and the bar
// configurations with their collection.

#include "kvr/AnsiTime.h"
#include "kvr/base/collection/Collection.h"
#include "kvr/base/collection/Element.h"
#include "kvr/base/custom/Customizable.h"

#include <string>

namespace kvr::dev::calib {

// When, at what temperature (kelvin), by whom and where. A new record holds the
// current time and 0 degrees Celsius.
class CalibratingEnvironmentInfo {
public:
    CalibratingEnvironmentInfo();
    CalibratingEnvironmentInfo(const AnsiTime& time, double temperature, const std::u16string& operatorName,
                               const std::u16string& location);

    const AnsiTime& getTime() const { return time_; }
    void setTime(const AnsiTime& time) { time_ = time; }
    double getTemperature() const { return temperature_; }
    void setTemperature(double kelvin) { temperature_ = kelvin; }
    // The value in the unit of that number within the temperature quantity; a unit
    // number the quantity does not have fails as the unit table does.
    void setTemperature(double value, std::int16_t unitId);
    const std::u16string& getOperator() const { return operator_; }
    void setOperator(const std::u16string& operatorName) { operator_ = operatorName; }
    const std::u16string& getLocation() const { return location_; }
    void setLocation(const std::u16string& location) { location_ = location; }

private:
    AnsiTime time_;
    double temperature_;
    std::u16string operator_;
    std::u16string location_;
};

// "MeasurementTime" (a nested AnsiTimeCustomizable), "Temperature" (kelvin),
// "Operator" and "Location". A new record is empty.
class CalibratingEnvironmentInfoCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x1D0033;
    static constexpr char16_t measurementTimeKey[] = u"MeasurementTime";
    static constexpr char16_t temperatureKey[] = u"Temperature";
    static constexpr char16_t operatorKey[] = u"Operator";
    static constexpr char16_t locationKey[] = u"Location";

    CalibratingEnvironmentInfoCtm() = default;
    CalibratingEnvironmentInfoCtm(const CalibratingEnvironmentInfoCtm& source, base::CloneOptions& options)
        : Customizable(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"CalibratingEnvironmentInfoCtm"; }

    static base::SmartPointer<CalibratingEnvironmentInfoCtm> create(const CalibratingEnvironmentInfo& info);
    // Appends the four members silently and marks the record modified: meant for a new
    // record; one that holds a member already fails as the array does.
    void fromCalibratingEnvironmentInfo(const CalibratingEnvironmentInfo& info);
    // Reads "Operator", "Location", "Temperature" and "MeasurementTime" in that order;
    // the first one missing or of the wrong type ends the reading, and it and the
    // members after it keep a new record's values. A "MeasurementTime" of another class
    // than AnsiTimeCustomizable: "Incompatible types.".
    CalibratingEnvironmentInfo toCalibratingEnvironmentInfo() const;

    // The time (the nested record's own parameter), the temperature shown in degrees
    // Celsius from 17 to 35, and the operator and location where the record has them.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// One measured line of a calibration bar: deviation i belongs to the position
// "StartPosition" + "PositionIncrement" * i (millimetres).
class BarLine : public base::Customizable {
public:
    static constexpr Uid uid = 0x1D001E;
    static constexpr char16_t startPositionKey[] = u"StartPosition";
    static constexpr char16_t positionIncrementKey[] = u"PositionIncrement";
    static constexpr char16_t deviationsKey[] = u"Deviations";

    BarLine() = default;
    BarLine(const BarLine& source, base::CloneOptions& options) : Customizable(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"BarLine"; }

    // Start 0, increment 1, no deviations; silently, then marked modified.
    void initializeDefaults();
    // The start, increment and count lines, a column-header line and one line of
    // position and deviation per deviation; TAB between fields, CR LF after each line,
    // under the shared lock. A missing member: "Item '...' not found.".
    void dump(base::Writer& writer) const;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "barX", "barY", "barZ", each Nil: the library only creates them.
class BarConfiguration : public base::Element {
public:
    static constexpr Uid uid = 0x1D0022;

    BarConfiguration() = default;
    BarConfiguration(const BarConfiguration& source, base::CloneOptions& options) : Element(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"BarConfiguration"; }
    std::u16string getDisplayTypeText() const override { return u"Bar Configuration"; }

    void initializeDefaults();

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// May be empty and supports a default element.
class BarConfigurationCollection : public base::Collection {
public:
    static constexpr Uid uid = 0x1D0023;

    BarConfigurationCollection() : Collection(true, true, BarConfiguration::uid, 0) {}
    BarConfigurationCollection(const BarConfigurationCollection& source, base::CloneOptions& options)
        : Collection(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Collection::isOfType(u); }
    std::u16string getTypeName() const override { return u"BarConfigurationCollection"; }

    // A new configuration with its members, not yet in the collection.
    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override { return u"Bar Configuration"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::dev::calib
