/*
 * Moves the conditions of a calibration between a plain value and a settings record, offers them
 * as editable parameters, and fills, prints and copies the stored classes of the calibration bars.
 * A record starts empty: create lets fromCalibratingEnvironmentInfo append the members, and
 * toCalibratingEnvironmentInfo reads them back, keeping defaults from the point where reading
 * stops. Temperatures are kelvin in both forms, so degrees Celsius are converted before they are
 * stored. New objects receive their members silently and are marked changed once at the end.
 */
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"

#include "kvr/Exception.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/base/textparam/WStringParameter.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/calib/KeywordText_p.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/stepgauge/StepGaugeStorage_p.h"

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

// --- the record ------------------------------------------------------------------------------

CalibratingEnvironmentInfo::CalibratingEnvironmentInfo() : temperature_(detail::celsiusToKelvin(0.0)) {}

// The temperature is taken as kelvin and stored unconverted; a value in another unit has to go
// through the setTemperature overload that takes a unit number.
CalibratingEnvironmentInfo::CalibratingEnvironmentInfo(const AnsiTime& time, double temperature,
                                                       const std::u16string& operatorName,
                                                       const std::u16string& location)
    : time_(time), temperature_(temperature), operator_(operatorName), location_(location)
{
}

void CalibratingEnvironmentInfo::setTemperature(double value, std::int16_t unitId)
{
    // The unit number is looked up within the temperature quantity, and the value is converted
    // before it is stored. With the number for degrees Celsius, 20.0 is stored as 293.15.
    temperature_ = base::UnitManager::toDefaultUnit(
        value, *base::UnitDefinition::get(unitId, base::QuantityThermodynamicTemperature, 255, 255));
}

// --- its settings form -----------------------------------------------------------------------

SmartPointer<CalibratingEnvironmentInfoCtm> CalibratingEnvironmentInfoCtm::create(const CalibratingEnvironmentInfo& info)
{
    SmartPointer<CalibratingEnvironmentInfoCtm> record(new CalibratingEnvironmentInfoCtm);
    // The record must still be empty here, because the members are appended and not replaced.
    record->fromCalibratingEnvironmentInfo(info);
    return record;
}

void CalibratingEnvironmentInfoCtm::fromCalibratingEnvironmentInfo(const CalibratingEnvironmentInfo& info)
{
    const Iid silent = Iid::silent();
    // The time is stored as a record of its own class, which is why reading it back needs a class
    // check that the plain members do not.
    addArray(measurementTimeKey, base::AnsiTimeCustomizable::create(info.getTime()), silent);
    setQuantityValue(temperatureKey, base::QuantityThermodynamicTemperature, info.getTemperature(), silent);
    addWString(operatorKey, info.getOperator(), silent);
    addWString(locationKey, info.getLocation(), silent);
    markChanged();
}

CalibratingEnvironmentInfo CalibratingEnvironmentInfoCtm::toCalibratingEnvironmentInfo() const
{
    // A member that is missing keeps the value of a new record, so that a record
    // without "Temperature" reads as 0 degrees Celsius, not as 0 kelvin.
    CalibratingEnvironmentInfo info;
    // Declared outside the locked block so that the nested record can be converted after the
    // shared lock is released. It stays null when the reading ends before the time is fetched.
    SmartPointer<Array> time;
    {
        base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        // Each value is set as soon as it is read, so what was read before a failure is kept. For
        // example, a record with "Operator" and "Location" but no "Temperature" yields both texts,
        // 273.15 kelvin and the current time, even if it has a "MeasurementTime".
        try {
            info.setOperator(getWString(std::u16string_view(operatorKey)));
            info.setLocation(getWString(std::u16string_view(locationKey)));
            info.setTemperature(getDouble(std::u16string_view(temperatureKey)));
            time = getArray(std::u16string_view(measurementTimeKey));
        } catch (const Exception&) {
        }
    }
    // This conversion is outside the try block, so a time record of the wrong class is reported to
    // the caller instead of being treated as missing.
    if (time)
        info.setTime(detail::timeOf(
            *base::storedArrayAs<base::AnsiTimeCustomizable>(time, KVR_SITE(cat::FNC_read, cat::CLS_CalibratingEnvironmentInfoCtm))));
    return info;
}

void CalibratingEnvironmentInfoCtm::createParameterSet(const base::ParameterCreationOptions& options,
                                                       base::ParameterSet& parameterSet, const Iid& originator)
{
    const SmartPointer<Array> time = getArray(std::u16string_view(measurementTimeKey));
    const SmartPointer<base::AnsiTimeCustomizable> timeRecord =
        base::storedArrayAs<base::AnsiTimeCustomizable>(time, KVR_SITE(cat::FNC_read, cat::CLS_CalibratingEnvironmentInfoCtm));
    SmartPointer<base::Parameter> timeParameter;
    addCustomizableParameter(timeParameter, *timeRecord, measurementTimeKey, u"Measurement Time", options,
                             u"The date and time when the calibration was done.", parameterSet, originator);

    // The range is given in degrees Celsius and handed over in kelvin; the default stays
    // the plain 0 of the stored unit.
    const auto shownIn =
        base::UnitDefinition::get(detail::celsiusUnit, base::QuantityThermodynamicTemperature, 1, base::Unit::none);
    // The limits must be in the unit of the stored number: 17 and 35 degrees Celsius become 290.15
    // and 308.15 kelvin, while shownIn only governs how the value is displayed.
    parameterSet.addParameter(
        base::makeSmartPointer<base::DoubleParameter>(temperatureKey, u"Temperature", options.isEditable(),
                                                      options.isVisible(), u"The temperature during the measurement.",
                                                      u"", u"", shownIn, 0.0, detail::celsiusToKelvin(17.0),
                                                      detail::celsiusToKelvin(35.0), SmartPointer<Array>(), u'.'),
        Iid::silent());

    struct TextRow {
        const char16_t* key;
        const char16_t* description;
    };
    // A further optional text member needs just a row here; its key must match the one used for
    // storing.
    static constexpr TextRow textRows[] = {
        {operatorKey, u"The name of the operator performing the calibration."},
        {locationKey, u"The location where the calibration is done."},
    };
    for (const TextRow& row : textRows) {
        if (!Array::contains(row.key))
            continue;
        // The key is passed twice because it also serves as the visible label.
        parameterSet.addParameter(base::makeSmartPointer<base::WStringParameter>(
                                      row.key, row.key, options.isEditable(), options.isVisible(), row.description,
                                      u"", u"", u""),
                                  originator);
    }
}

void CalibratingEnvironmentInfoCtm::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    // The template argument names this class, so the copy has the same type; a derived class needs
    // its own override.
    cloneUnderSharedLock<CalibratingEnvironmentInfoCtm>(copy, context);
}

// --- bar lines -------------------------------------------------------------------------------

void BarLine::initializeDefaults()
{
    const Iid silent = Iid::silent();
    setQuantityValue(startPositionKey, base::QuantityPositiveLength, 0.0, silent);
    setQuantityValue(positionIncrementKey, base::QuantityPositiveLength, 1.0, silent);
    // Duplicate ids are allowed before the array is stored, so deviations appended later do not
    // need distinct ids.
    auto deviations = base::makeSmartPointer<Array>();
    deviations->allowDuplicateIds();
    addArray(deviationsKey, deviations, silent);
    markChanged();
}

void BarLine::dump(base::Writer& writer) const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // The three members are fetched before the first write, so a missing one fails without leaving
    // partial output.
    const double start = getDouble(std::u16string_view(startPositionKey));
    const double increment = getDouble(std::u16string_view(positionIncrementKey));
    const SmartPointer<Array> deviations = getArray(std::u16string_view(deviationsKey));
    const std::uint32_t count = deviations->getSize();
    writer << startPositionKey << detail::tabText << start << detail::lineEnd;
    writer << positionIncrementKey << detail::tabText << increment << detail::lineEnd;
    writer << u"NrOfPositions" << detail::tabText << count << detail::lineEnd;
    writer << u"Positions" << detail::tabText << deviationsKey << detail::lineEnd;
    // Each position is computed from its index and not summed up, so rounding errors do not
    // accumulate. With start 5 and increment 20, deviation 3 is printed at 65. Without deviations
    // the output ends after the column header.
    for (std::uint32_t i = 0; i < count; ++i)
        writer << start + increment * i << detail::tabText << deviations->getDouble(i) << detail::lineEnd;
}

void BarLine::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<BarLine>(copy, context);
}

// --- bar configurations ----------------------------------------------------------------------

void BarConfiguration::initializeDefaults()
{
    // The keys are added with Nil values so that they exist in the configuration from the start.
    for (const char16_t* key : {u"barX", u"barY", u"barZ"})
        addNil(key, Iid::silent());
    markChanged();
}

void BarConfiguration::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<BarConfiguration>(copy, context);
}

SmartPointer<base::Element> BarConfigurationCollection::createElement()
{
    auto element = base::makeSmartPointer<BarConfiguration>();
    // The constructor leaves the configuration without members, so the defaults must be filled in
    // before it is handed out.
    element->initializeDefaults();
    return element;
}

void BarConfigurationCollection::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<BarConfigurationCollection>(copy, context);
}

} // namespace kvr::dev::calib
