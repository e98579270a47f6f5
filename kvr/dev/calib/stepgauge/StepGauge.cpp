/*
 * Keeps the description of a step gauge as a stored record, with its identity in a nested record
 * and one calibrated position per face, and fills it from built-in tables or simulated values. A
 * new gauge needs initializeDefaults first, because the setters work on members that already
 * exist. The stored number of distances and the length of the value array are changed together
 * under the exclusive lock. Setters write under that lock and send the change notice after
 * releasing it. Built-in data is applied through these same setters, with the number of distances
 * set before the single values.
 */
#include "kvr/dev/calib/stepgauge/StepGauge.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/stepgauge/StepGaugeStorage_p.h"
#include "kvr/math/MathUtilities.h"

#include <span>

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

namespace {

// Calibrated values are given in millimetres with five decimals.
const base::Unit& millimetres()
{
    // Looked up once, on the first call, and then kept by the static pointer, so the returned
    // reference stays valid for later calls.
    static const SmartPointer<base::UnitDefinition> unit =
        base::UnitDefinition::get(detail::millimetreUnit, base::QuantityLength, 5, base::Unit::none);
    return *unit;
}

// --- built-in data ---------------------------------------------------------------------------

// Face positions of the certificates, millimetres from face 0.
constexpr double certificate0[] = {0.0, 20.01374, 39.99252, 59.99699, 80.0039, 100.01024, 120.01093, 140.01371, 160.00888, 180.00545, 200.00224, 219.99861, 240.00239, 260.01059, 280.0187, 300.02017, 320.02236, 340.0243, 360.02729, 380.0214, 400.02664, 420.0413};
// Entry j belongs to the nominal position 20 * j, so the difference is the certified deviation:
// entry 1 here is 19.99756, which is 0.00244 below 20. The 22 entries reach the nominal 420
// because face 0 is included.
constexpr double certificate1[] = {0.0, 19.99756, 39.99397, 59.99764, 79.99912, 100.00469, 120.01039, 140.01684, 160.01713, 180.01791, 200.01918, 220.0206, 240.01618, 260.01844, 280.01609, 300.01016, 320.01089, 340.00988, 360.00447, 380.01089, 400.0183, 420.02238};
constexpr double certificate2[] = {0.0, 20.00508, 40.0057, 60.00399, 80.01156, 100.00904, 120.01154, 140.00882, 160.01264, 180.00696, 200.01442, 220.02128, 240.02486, 260.0321, 280.03973, 300.03731, 320.04457, 340.04953, 360.04732, 380.04874, 400.05571, 420.04979};
// The long gauge: 52 entries up to the nominal 1020, which is why its label range in
// certifiedGauges differs from that of the other gauges.
constexpr double certificate3[] = {0.0, 20.00501, 40.00531, 59.99965, 79.99396, 99.99599, 119.99858, 140.00281, 159.9995, 180.00696, 200.00936, 220.00674, 240.00418, 260.00186, 280.0063, 300.00776, 320.01218, 340.01287, 360.01422, 380.0089, 400.01631, 420.01266, 440.01941, 460.01936, 480.01944, 500.02162, 520.02566, 540.03289, 560.03003, 580.03454, 600.03465, 620.02888, 640.03568, 660.03934, 680.03527, 700.03629, 720.03376, 740.02821, 760.03297, 780.04137, 800.04541, 820.04013, 840.03681, 860.03992, 880.04361, 900.04899, 920.04542, 940.04086, 960.03778, 980.03813, 1000.03852, 1020.04545};
constexpr double certificate4[] = {0.0, 20.00276, 39.99908, 59.99982, 80.00518, 100.00577, 120.00789, 140.00229, 159.99917, 180.00234, 199.99914, 219.99694, 239.99259, 259.99322, 280.00101, 300.00712, 320.00246, 339.99722, 360.00264, 380.00518, 400.00614, 420.00128};
constexpr double certificate5[] = {0.0, 20.0023, 39.99872, 60.00179, 80.00137, 100.00816, 120.0111, 140.00938, 160.01252, 180.00763, 200.00585, 220.00372, 240.00151, 259.99934, 279.99689, 300.00005, 319.99741, 340.00232, 360.00942, 380.00526, 400.01304, 420.00824};
constexpr double certificate6[] = {0.0, 20.00047, 40.00136, 60.00865, 80.00861, 100.01462, 120.00995, 140.01328, 160.0183, 180.02668, 200.02735, 220.03631, 240.0315, 260.02869, 280.03526, 300.0407, 320.03492, 340.03313, 360.04101, 380.04048, 400.03872, 420.04205};
// One row of built-in data. The span refers to a static table without copying it, and its size is
// the number of distances given to the gauge.
struct CertifiedGauge {
    const char16_t* serialNumber;
    const char16_t* certificateNumber;
    std::span<const double> positions;
    double labelBegin;
    double labelEnd;
};

// The row index is the type number that applyBuiltInData takes. The simulated types are numbered
// directly after the last row, so inserting or appending a row shifts their numbers.
const CertifiedGauge certifiedGauges[] = {
    {u"512304 KB017", u"KLM 20091147 (ACR-K-0417)", certificate0, 195.0, 285.0},
    {u"512311 K104", u"20100318 (ACR-K-0417)", certificate1, 195.0, 285.0},
    {u"512318 K22", u"0413 (ACR-K-0417)", certificate2, 195.0, 285.0},
    {u"512402 K51", u"20110722 (ACR-K-0417)", certificate3, 500.0, 590.0},
    {u"7311A204", u"20120105 (ACR-K-0417)", certificate4, 195.0, 285.0},
    {u"7311A205", u"20120106 (ACR-K-0417)", certificate5, 195.0, 285.0},
    {u"7311B118", u"KLM 20130214 (ACR-K-0417)", certificate6, 195.0, 285.0},
};

// The simulated gauges: their number of distances; the serial number is the nominal
// length followed by "-0001".
constexpr std::uint32_t simulatedDistances[] = {24, 32, 42, 60, 76};
// Shared by the simulated types, which differ in their number of distances and their serial
// number.
constexpr char16_t simulatedCertificate[] = u"SIM 000000";

} // namespace

// --- identity --------------------------------------------------------------------------------

SmartPointer<StepGaugeInfoCtm> StepGaugeInfoCtm::create(const StepGaugeInfo& info)
{
    SmartPointer<StepGaugeInfoCtm> record(new StepGaugeInfoCtm);
    // The record is new and therefore empty, as the appending in fromStepGaugeInfo requires.
    record->fromStepGaugeInfo(info);
    return record;
}

void StepGaugeInfoCtm::fromStepGaugeInfo(const StepGaugeInfo& info)
{
    const Iid silent = Iid::silent();
    // The brand is stored as its internal text and not as a number; toStepGaugeInfo turns the same
    // text back into the enum value.
    const std::u16string brand = StepGaugeBrand::toInternalWString(info.getBrand());
    addWString(brandKey, brand, silent);
    addWString(serialNumberKey, info.getSerialNumber(), silent);
    addWString(certificateNumberKey, info.getCertificateNumber(), silent);
    markChanged();
}

StepGaugeInfo StepGaugeInfoCtm::toStepGaugeInfo() const
{
    // One shared lock covers the three reads, so the parts of the identity belong together.
    // Nothing is caught here: unlike the environment record, an identity with a missing member is
    // not completed with defaults.
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    const std::u16string certificateNumber = getWString(std::u16string_view(certificateNumberKey));
    const std::u16string serialNumber = getWString(std::u16string_view(serialNumberKey));
    const std::u16string brand = getWString(std::u16string_view(brandKey));
    return StepGaugeInfo(StepGaugeBrand::fromInternalWString(brand), serialNumber, certificateNumber);
}

void StepGaugeInfoCtm::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<StepGaugeInfoCtm>(copy, context);
}

// --- the gauge -------------------------------------------------------------------------------

void StepGauge::initializeDefaults()
{
    const Iid silent = Iid::silent();
    {
        // The lock is held for the whole setup, including the call of resizeCalibratedValues,
        // which takes no lock itself and relies on its caller for it.
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        addArray(infoKey, StepGaugeInfoCtm::create(StepGaugeInfo(StepGaugeBrand::Custom, u"", u"")), silent);
        addUInt(numberOfDistancesKey, 1, silent);
        setQuantityValue(expansionKey, base::QuantityUnknown, 0.0, silent);
        for (const char16_t* key : {xOffsetKey, yOffsetKey, zOffsetKey, incrementKey, minimumRadiusKey,
                                    maximumRadiusKey, gaugeRadiusKey, bevelOffsetKey, numberSideKey, besselSideKey,
                                    labelBeginKey, labelEndKey})
            setQuantityValue(key, base::QuantityLength, 0.0, silent);
        setQuantityValue(baseTemperatureKey, base::QuantityThermodynamicTemperature, detail::celsiusToKelvin(0.0),
                         silent);
        auto values = base::makeSmartPointer<Array>();
        // Must be allowed before values are appended: neighbouring entries are plain numbers
        // without keys of their own.
        values->allowDuplicateIds();
        addArray(calibratedValuesKey, values, silent);
        setModified(true);
        // Gives the array the single entry that the stored count of 1 promises. The increment is
        // still 0 here, so that entry is 0 * 0 = 0.
        resizeCalibratedValues(1, silent);
    }
}

StepGaugeInfo StepGauge::getStepGaugeInfo() const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // The gauge's lock is held until the nested record has been turned into a plain value, so the
    // caller gets a copy that later changes do not affect.
    const SmartPointer<StepGaugeInfoCtm> info = base::storedArrayAs<StepGaugeInfoCtm>(
        getArray(std::u16string_view(infoKey)), KVR_SITE(cat::FNC_getStepGaugeInfo, cat::CLS_StepGauge));
    return info.getValidBody()->toStepGaugeInfo();
}

void StepGauge::setStepGaugeInfo(const StepGaugeInfo& info, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        // The nested record is replaced by a new one as a whole; its members are not edited in
        // place.
        setArray(std::u16string_view(infoKey), StepGaugeInfoCtm::create(info), originator);
    }
    sendChange(originator, 0);
}

void StepGauge::setBrand(StepGaugeBrand::Enum brand, const Iid& originator)
{
    // The identity can only be replaced as a whole, so the other two parts are read first and
    // passed on unchanged. The serial number and certificate number setters work in the same way.
    const StepGaugeInfo info = getStepGaugeInfo();
    setStepGaugeInfo(StepGaugeInfo(brand, info.getSerialNumber(), info.getCertificateNumber()), originator);
}

void StepGauge::setSerialNumber(const std::u16string& serialNumber, const Iid& originator)
{
    const StepGaugeInfo info = getStepGaugeInfo();
    setStepGaugeInfo(StepGaugeInfo(info.getBrand(), serialNumber, info.getCertificateNumber()), originator);
}

void StepGauge::setCertificateNumber(const std::u16string& certificateNumber, const Iid& originator)
{
    const StepGaugeInfo info = getStepGaugeInfo();
    setStepGaugeInfo(StepGaugeInfo(info.getBrand(), info.getSerialNumber(), certificateNumber), originator);
}

std::uint32_t StepGauge::getNumberOfDistances() const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getUInt(std::u16string_view(numberOfDistancesKey));
}

double StepGauge::getGaugeIncrementalDistance() const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getDouble(std::u16string_view(incrementKey));
}

std::vector<double> StepGauge::getCalibratedValues() const
{
    // The values are copied out under the shared lock, so the size and the entries come from the
    // same state of the gauge.
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    const SmartPointer<Array> values = getArray(std::u16string_view(calibratedValuesKey));
    std::vector<double> result;
    result.reserve(values->getSize());
    for (std::uint32_t i = 0; i < values->getSize(); ++i)
        result.push_back(values->getDouble(i));
    return result;
}

// Brings the value array to the given length. Existing entries are kept, and new ones get their
// nominal position: with 1 entry present, an increment of 20 and a count of 3, the values 20 and
// 40 are appended. The caller must hold the exclusive lock and keep the stored number of distances
// in step.
void StepGauge::resizeCalibratedValues(std::uint32_t count, const Iid& originator)
{
    const SmartPointer<Array> values = getArray(std::u16string_view(calibratedValuesKey));
    const std::uint32_t present = values->getSize();
    const double increment = getDouble(std::u16string_view(incrementKey));
    for (std::uint32_t j = present; j < count; ++j)
        values->addDouble(j * increment, millimetres(), Iid::silent());
    // Removal runs from the end, so the indexes still to be removed do not shift. Going from 5
    // entries to 3 removes index 4 and then 3. The index is i - 1, so the unsigned counter also
    // works down to a count of 0.
    for (std::uint32_t i = present; i > count; --i)
        values->remove(i - 1, originator);
}

void StepGauge::setNumberOfDistances(std::uint32_t count, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        setUInt(std::u16string_view(numberOfDistancesKey), count, originator);
        // Done in the same locked section as the count, so a reader holding the shared lock does
        // not see a count that disagrees with the array.
        resizeCalibratedValues(count, originator);
    }
    sendChange(originator, 0);
}

void StepGauge::storeLength(const char16_t* key, double value, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        setLengthIfChanged(key, value, originator);
    }
    // Sent after the exclusive lock is released, so a receiver can call the getters, which take
    // the same lock. It is also sent when the value was equal to the stored one.
    sendChange(originator, 0);
}

void StepGauge::storeQuantity(const char16_t* key, std::uint16_t quantityId, double value, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        // The quantity travels with the value, so members that are not lengths, such as the base
        // temperature, go through this method and not through storeLength.
        setQuantityValueIfChanged(key, quantityId, value, originator);
    }
    sendChange(originator, 0);
}

void StepGauge::setLinearThermalExpansionCoefficient(double value, const Iid& originator)
{
    storeQuantity(expansionKey, base::QuantityUnknown, value, originator);
}

void StepGauge::setBaseTemperature(double value, const Iid& originator)
{
    storeQuantity(baseTemperatureKey, base::QuantityThermodynamicTemperature, value, originator);
}

void StepGauge::setCalibratedValue(std::uint32_t index, double value, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        // Changes an existing entry and does not extend the array; setNumberOfDistances has to
        // create the entry first.
        getArray(std::u16string_view(calibratedValuesKey))->setDouble(index, value, millimetres(), originator);
    }
    sendChange(originator, 0);
}

// Differs from applyOffsetPreset10 only in the increment, 20 instead of 10. The certified gauges
// use this one, matching the nominal spacing of their tables.
void StepGauge::applyOffsetPreset20()
{
    const Iid silent = Iid::silent();
    setXOffset(30.0, silent);
    setYOffset(27.5, silent);
    setZOffset(30.0, silent);
    setGaugeIncrementalDistance(20.0, silent);
}

void StepGauge::applyOffsetPreset10()
{
    const Iid silent = Iid::silent();
    setXOffset(30.0, silent);
    setYOffset(27.5, silent);
    setZOffset(30.0, silent);
    setGaugeIncrementalDistance(10.0, silent);
}

// Fills an initialized gauge with the data of a built-in type: first the certified gauges by their
// row, then the simulated ones. A negative type, or one from builtInTypeCount on, changes nothing.
void StepGauge::applyBuiltInData(std::int32_t type)
{
    const Iid silent = Iid::silent();
    const auto certifiedCount = static_cast<std::int32_t>(std::size(certifiedGauges));
    if (type >= 0 && type < certifiedCount) {
        const CertifiedGauge& gauge = certifiedGauges[type];
        const auto count = static_cast<std::uint32_t>(gauge.positions.size());
        setSerialNumber(gauge.serialNumber, silent);
        setBrand(StepGaugeBrand::Koba, silent);
        // Must come before the loop at the end, which writes to entries that have to exist. What
        // the new entries hold in the meantime does not matter, since the loop overwrites each of
        // them.
        setNumberOfDistances(count, silent);
        setLinearThermalExpansionCoefficient(1.15e-5, silent);
        applyOffsetPreset20();
        setMinimumRadius(0.0, silent);
        setMaximumRadius(3.0, silent);
        setGaugeRadius(5.0, silent);
        setCasingBevelOffset(1.0, silent);
        setCasingOffsetNumberSide(9.2, silent);
        setCasingOffsetBesselSide(8.0, silent);
        setCasingTextLabelBegin(gauge.labelBegin, silent);
        setCasingTextLabelEnd(gauge.labelEnd, silent);
        setCertificateNumber(gauge.certificateNumber, silent);
        setBaseTemperature(detail::celsiusToKelvin(20.0), silent);
        for (std::uint32_t j = 0; j < count; ++j)
            setCalibratedValue(j, gauge.positions[j], silent);
    } else if (type >= certifiedCount && type < builtInTypeCount) {
        // Simulated types count on from the seven certified ones, so type 7 takes the first
        // number, 24. Face 0 is one of the entries, so 24 of them span 23 steps of 10, and the
        // serial number becomes "230-0001".
        const std::uint32_t count = simulatedDistances[type - certifiedCount];
        setSerialNumber(StringConverter::uintToWString((count - 1) * 10) + u"-0001", silent);
        setNumberOfDistances(count, silent);
        setCertificateNumber(simulatedCertificate, silent);
        // Comes last because it reads the number of distances back from the gauge to know how many
        // values to fill.
        applySimulatedData();
    }
}

void StepGauge::applySimulatedData()
{
    const Iid silent = Iid::silent();
    setBrand(StepGaugeBrand::Select, silent);
    setLinearThermalExpansionCoefficient(1.06e-5, silent);
    applyOffsetPreset10();
    setMinimumRadius(8.0, silent);
    setMaximumRadius(16.0, silent);
    setGaugeRadius(16.0, silent);
    setCasingBevelOffset(1.0, silent);
    setCasingOffsetNumberSide(9.2, silent);
    setCasingOffsetBesselSide(8.0, silent);
    setCasingTextLabelBegin(195.0, silent);
    setCasingTextLabelEnd(285.0, silent);
    setBaseTemperature(detail::celsiusToKelvin(20.0), silent);
    // Has to follow applyOffsetPreset10, whose increment of 10 is the nominal step of the
    // generated values.
    fillSimulatedValues();
}

// Simulates a measured gauge by summing steps that are each off by up to 0.01. The errors add up
// along the gauge: the first value is exactly 0, the second lies between 9.99 and 10.01, and the
// last of 24 within 0.23 of 230. The values are drawn anew on each call.
void StepGauge::fillSimulatedValues()
{
    const std::uint32_t count = getNumberOfDistances();
    const double increment = getGaugeIncrementalDistance();
    double position = 0.0;
    for (std::uint32_t i = 0; i < count; ++i) {
        setCalibratedValue(i, position, Iid::silent());
        position += increment + math::randomDouble(-0.01, 0.01);
    }
}

void StepGauge::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<StepGauge>(copy, context);
}

// --- the collection --------------------------------------------------------------------------

SmartPointer<base::Element> StepGaugeCollection::createElement()
{
    auto gauge = base::makeSmartPointer<StepGauge>();
    gauge->initializeDefaults();
    return gauge;
}

SmartPointer<StepGauge> StepGaugeCollection::createBuiltInStepGauge(std::int32_t type, std::u16string& name)
{
    auto gauge = base::makeSmartPointer<StepGauge>();
    // Needed before the built-in data, whose setters replace existing members. It also decides
    // what an unknown type returns: a gauge with the brand Custom, an empty serial number and one
    // distance.
    gauge->initializeDefaults();
    gauge->applyBuiltInData(type);
    const StepGaugeInfo info = gauge->getStepGaugeInfo();
    const std::u16string brand = tr(StepGaugeBrand::toDisplayWString(info.getBrand()));
    // The serial number goes into parentheses after the brand, as in "-(7311A204)". When it is
    // empty, as after an unknown type, the other pattern avoids an empty pair of parentheses.
    const std::u16string pattern = markDeveloperText(info.getSerialNumber().empty() ? u"%1 %2" : u"%1-(%2)");
    name = StringConverter::formatString(pattern, brand, info.getSerialNumber());
    return gauge;
}

void StepGaugeCollection::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<StepGaugeCollection>(copy, context);
}

// --- stored classes without members of their own ---------------------------------------------

void StepGaugeData::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    // The class adds no members of its own here, but still needs the override so that a copy keeps
    // its type; the two alignment classes below do the same.
    cloneUnderSharedLock<StepGaugeData>(copy, context);
}

void StepGaugeAlignment::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<StepGaugeAlignment>(copy, context);
}

void StepGaugeAlignmentCtm::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<StepGaugeAlignmentCtm>(copy, context);
}

} // namespace kvr::dev::calib
