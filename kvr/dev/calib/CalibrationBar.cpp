/*
 * Keeps a calibration bar as a keyed record of a serial number, an environment and three lines,
 * and writes it out as labelled text. initializeDefaults adds the elements that the environment
 * getter and dump look up later, so a bar has to be initialized or filled from stored data before
 * either is used. The collection runs the same initialization on each bar it creates.
 */
#include "kvr/dev/calib/CalibrationBar.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/dev/calib/KeywordText_p.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/StoredMembers_p.h"

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

namespace {

constexpr std::int16_t celsiusUnit = 21;
// Used both to add the lines and to write them, so dump looks for exactly the lines that
// initializeDefaults added, in the same order.
constexpr const char16_t* lineKeys[] = {CalibrationBar::topLeftKey, CalibrationBar::topRightKey,
                                        CalibrationBar::sideRightKey};

SmartPointer<BarLine> newLine()
{
    auto line = base::makeSmartPointer<BarLine>();
    line->initializeDefaults();
    return line;
}

// The nested array as the class; one of another class, or none, is unreadable data.
template <class Target>
SmartPointer<Target> nestedAs(const SmartPointer<Array>& stored)
{
    return detail::requiredArrayAs<Target>(stored, KVR_SITE(cat::FNC_read, cat::CLS_CalibrationBar));
}

} // namespace

void CalibrationBar::initializeDefaults()
{
    const Iid silent = Iid::silent();
    CalibratingEnvironmentInfo environment;
    environment.setTemperature(0.0, celsiusUnit);
    // Held across all five additions and the modified mark, so a reader under the shared lock does
    // not meet a bar that has its serial number but not yet its lines.
    base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    addWString(serialNumberKey, std::u16string(), silent);
    addArray(environmentKey, CalibratingEnvironmentInfoCtm::create(environment), silent);
    for (const char16_t* key : lineKeys)
        addArray(key, newLine(), silent);
    setModified(true);
}

CalibratingEnvironmentInfo CalibrationBar::getCalibratingEnvironmentInfo() const
{
    SmartPointer<Array> stored;
    {
        // Only the lookup needs the lock. The smart pointer keeps the nested record alive after
        // the guard is released, so the conversion runs without holding this bar's lock.
        base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        stored = getArray(std::u16string_view(environmentKey));
    }
    return nestedAs<CalibratingEnvironmentInfoCtm>(stored)->toCalibratingEnvironmentInfo();
}

void CalibrationBar::dump(base::Writer& writer) const
{
    using detail::lineEnd;
    using detail::tabText;
    // Fetched before the guard below because the getter takes the same shared lock itself; inside
    // the guard, one thread would take it twice. The environment and the remaining values thus
    // come from two separate locked reads.
    const CalibratingEnvironmentInfo environment = getCalibratingEnvironmentInfo();
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    writer << serialNumberKey << tabText << getWString(std::u16string_view(serialNumberKey)) << lineEnd;
    writer << u"Temperature" << tabText << environment.getTemperature() << lineEnd;
    writer << u"Location" << tabText << environment.getLocation() << lineEnd;
    writer << u"Operator" << tabText << environment.getOperator() << lineEnd;
    detail::TimeLine(u"MeasurementTime", environment.getTime()).write(writer);
    for (const char16_t* key : lineKeys) {
        const SmartPointer<BarLine> line = nestedAs<BarLine>(getArray(std::u16string_view(key)));
        writer << key << lineEnd;
        line->dump(writer);
    }
}

void CalibrationBar::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<CalibrationBar>(copy, context);
}

SmartPointer<base::Element> CalibrationBarCollection::createElement()
{
    auto bar = base::makeSmartPointer<CalibrationBar>();
    // Without this step the new bar would lack the elements that dump and the environment getter
    // look up.
    bar->initializeDefaults();
    return bar;
}

void CalibrationBarCollection::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<CalibrationBarCollection>(copy, context);
}

void CalibrationBars::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<CalibrationBars>(copy, context);
}

} // namespace kvr::dev::calib
