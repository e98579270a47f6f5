/*
 * Moves the shared facts of a measurement run, and the common values of one row, between members
 * and two outside forms: TAB-separated header text and a keyed array. The text path goes through
 * HeaderLine, which checks a line's keyword before giving out its fields, so reading and writing
 * must keep the same line and field order. The array path finds members by key and nests records
 * for the compound values. Writing the header and loading from an array do the steps that can fail
 * first; reading the header sets members as it goes.
 */
#include "kvr/dev/calib/stepgauge/StepGaugeBaseData.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/stream/Tokenizer.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/base/data/ValueConverter.h"
#include "kvr/dev/calib/KeywordText_p.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/StoredMembers_p.h"
#include "kvr/dev/calib/stepgauge/StepGaugeStorage_p.h"
#include "kvr/math/GeometrySettings.h"

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

namespace {

// Array keys. All but the gauge and environment keys also serve as header keywords, so changing
// one of those alters both stored forms.
constexpr char16_t serialNumberKey[] = u"SerialNumber";
constexpr char16_t gaugeInfoKey[] = u"StepGauge Info";
constexpr char16_t measurementTypeKey[] = u"MeasurementType";
constexpr char16_t environmentKey[] = u"Calibrating Environment Info";
constexpr char16_t staticTimeKey[] = u"StaticCalibrationTableTime";
constexpr char16_t dynamicTimeKey[] = u"DynamicCalibrationTableTime";
constexpr char16_t alignmentKey[] = u"AlignmentXDirInKcs";
constexpr char16_t measurementCountKey[] = u"NrOfMeasurements";

// Keywords of the header text only. In the array the same values sit inside the nested gauge and
// environment records.
constexpr char16_t gaugeSerialLine[] = u"StepGaugeSerialNumber";
constexpr char16_t certificateLine[] = u"StepGaugeCertificateNumber";
constexpr char16_t temperatureLine[] = u"Temperature";
constexpr char16_t locationLine[] = u"Location";
constexpr char16_t operatorLine[] = u"Operator";
constexpr char16_t measurementTimeLine[] = u"MeasurementTime";

// Array keys of a row. The text columns are left to the derived rows, through readRow and
// writeColumnNames.
constexpr char16_t startPlaneKey[] = u"StartPlane";
constexpr char16_t endPlaneKey[] = u"EndPlane";
constexpr char16_t nominalLengthKey[] = u"NominalLength";
constexpr char16_t deviationKey[] = u"Deviation";

// One header line split at TAB; the keyword must be the expected one.
class HeaderLine {
public:
    // Starts with an empty text, so read has to come before the first next.
    HeaderLine() : fields_(u"", detail::tab, 0) {}

    void read(base::TextReader& reader, const char16_t* keyword)
    {
        fields_.setText(detail::readLine(reader));
        // The comparison is exact and uses up the keyword field, so the first next after read
        // gives the first value.
        if (fields_.next() != keyword)
            throw Exception(LogTextBase(&cat::MSG_CorruptMeasurementFile),
                            KVR_SITE(cat::FNC_readHeader, cat::CLS_StepGaugeBaseData));
    }
    std::u16string next() { return fields_.next(); }
    double nextDouble() { return detail::toDouble(fields_.next()); }
    // Takes one integer field. The readable time that a written line also carries is left unread,
    // and the next read replaces it.
    AnsiTime nextTime() { return AnsiTime(StringConverter::wstringToInt(fields_.next())); }

private:
    base::Tokenizer fields_;
};

// A text field ends at the next TAB or line end, so a text holding one would come back
// split or cut short: the record is refused before anything of it is written.
void checkFieldText(const char16_t* keyword, const std::u16string& text)
{
    // For example, a location "Hall 3", TAB, "Bay 2" would be read back as "Hall 3", because
    // readHeader takes just one field from that line.
    if (text.find_first_of(u"\t\r\n") != std::u16string::npos)
        throw Exception(LogText(&cat::MSG_FieldHoldsSeparator, markDeveloperText(keyword)),
                        KVR_SITE(cat::FNC_writeHeader, cat::CLS_StepGaugeBaseData));
}

// The nested record under the key; a record of another class, or none, is unreadable.
template <class Target>
SmartPointer<Target> nested(const Array& array, const char16_t* key)
{
    // fromArray dereferences most results without a test, so this has to throw for an absent
    // record and not return null.
    return detail::requiredMember<Target>(array, key, KVR_SITE(cat::FNC_read, cat::CLS_StepGaugeBaseData));
}

} // namespace

// --- the shared facts of a run -------------------------------------------------------------

StepGaugeBaseData::StepGaugeBaseData() : measurementType_(new StepGaugeMeasurementType) {}

// Expects the twelve lines in the order writeHeader gives them; a swapped or absent line fails at
// the keyword check. On success the reader stands at the column-name line, where readMeasurements
// goes on.
void StepGaugeBaseData::readHeader(base::TextReader& reader)
{
    HeaderLine line;
    line.read(reader, serialNumberKey);
    cmmSerialNumber_ = mch::cmm::SerialNumber(line.next());

    line.read(reader, gaugeSerialLine);
    // Kept in a local because reading the certificate line replaces the text that line holds.
    const std::u16string gaugeSerialNumber = line.next();
    line.read(reader, certificateLine);
    // The file names no brand: the gauges it describes are Koba gauges.
    stepGaugeInfo_ = StepGaugeInfo(StepGaugeBrand::Koba, gaugeSerialNumber, line.next());

    line.read(reader, measurementTypeKey);
    // The fields come as device, category, direction and offset steps, the order in which
    // writeHeader puts them.
    const std::u16string device = line.next();
    const std::u16string category = line.next();
    const std::u16string direction = line.next();
    const std::u16string offsetSteps = line.next();
    // A fresh object, because copies of this record share the old one and would change with it if
    // it were initialized again.
    measurementType_ = SmartPointer<StepGaugeMeasurementType>(new StepGaugeMeasurementType);
    // Conversion runs from the last field to the first, so with several bad fields the step count
    // decides which message is reported.
    const std::uint32_t steps = StringConverter::wstringToUInt(offsetSteps);
    const auto directionValue = StepGaugeMeasurementDirection::fromInternalWString(direction);
    const auto categoryValue = StepGaugeMeasurementCategory::fromInternalWString(category);
    const auto deviceValue = MeasurementDeviceType::fromInternalWString(device);
    measurementType_->initialize(deviceValue, categoryValue, directionValue, steps);

    line.read(reader, temperatureLine);
    environment_.setTemperature(line.nextDouble());
    line.read(reader, locationLine);
    environment_.setLocation(line.next());
    line.read(reader, operatorLine);
    environment_.setOperator(line.next());
    line.read(reader, measurementTimeLine);
    environment_.setTime(line.nextTime());

    line.read(reader, staticTimeKey);
    calibrationTableTimes_[0] = line.nextTime();
    line.read(reader, dynamicTimeKey);
    calibrationTableTimes_[1] = line.nextTime();

    line.read(reader, alignmentKey);
    // Separate statements fix the order x, y, z. As arguments of one call, the three reads could
    // run in any order.
    const double x = line.nextDouble();
    const double y = line.nextDouble();
    const double z = line.nextDouble();
    alignmentXDirInKcs_.set(x, y, z);

    line.read(reader, measurementCountKey);
    numberOfMeasurements_ = StringConverter::wstringToInt(line.next());
}

// The gauge's brand has no line here, so it does not survive a trip through the text; the array
// form keeps it.
void StepGaugeBaseData::writeHeader(base::TextWriter& writer) const
{
    const char16_t* const tab = detail::tabText;
    const char16_t* const end = detail::lineEnd;
    // Every field that can fail is taken first: a record that cannot be written leaves
    // nothing of itself in the text.
    const std::u16string cmmSerialNumber = cmmSerialNumber_.toWString();
    // The five free texts are checked. The device, category and direction come from enumeration
    // texts instead.
    checkFieldText(serialNumberKey, cmmSerialNumber);
    checkFieldText(gaugeSerialLine, stepGaugeInfo_.getSerialNumber());
    checkFieldText(certificateLine, stepGaugeInfo_.getCertificateNumber());
    checkFieldText(locationLine, environment_.getLocation());
    checkFieldText(operatorLine, environment_.getOperator());
    const StepGaugeMeasurementType& type = *measurementType_.getValidBody();
    const std::u16string device = MeasurementDeviceType::toInternalWString(type.getDevice());
    const std::u16string category = StepGaugeMeasurementCategory::toInternalWString(type.getCategory());
    const std::u16string direction = StepGaugeMeasurementDirection::toInternalWString(type.getDirection());
    const std::uint32_t offsetSteps = type.getOffsetSteps();
    const detail::TimeLine times[] = {{measurementTimeLine, environment_.getTime()},
                                      {staticTimeKey, calibrationTableTimes_[0]},
                                      {dynamicTimeKey, calibrationTableTimes_[1]}};

    writer << serialNumberKey << tab << cmmSerialNumber << end;
    writer << gaugeSerialLine << tab << stepGaugeInfo_.getSerialNumber() << end;
    writer << certificateLine << tab << stepGaugeInfo_.getCertificateNumber() << end;
    writer << measurementTypeKey << tab << device << tab << category << tab << direction << tab << offsetSteps << end;
    writer << temperatureLine << tab << environment_.getTemperature() << end;
    writer << locationLine << tab << environment_.getLocation() << end;
    writer << operatorLine << tab << environment_.getOperator() << end;
    // The array's order is the file's order: measurement time, static table, dynamic table, as
    // readHeader expects.
    for (const detail::TimeLine& time : times)
        time.write(writer);
    writer << alignmentKey << tab << alignmentXDirInKcs_.x << tab << alignmentXDirInKcs_.y << tab
           << alignmentXDirInKcs_.z << end;
    // The count is not taken from the rows. It is the value last set by setNumberOfMeasurements,
    // readHeader or fromArray, so it has to be right before the header is written.
    writer << measurementCountKey << tab << numberOfMeasurements_ << end;
}

void StepGaugeBaseData::addToArray(Array& array) const
{
    const Iid silent = Iid::silent();
    // Room for the eight members added below, on top of what the array already holds: with 2
    // present, it reserves 10.
    array.reserve(array.getSize() + 8);
    array.addWString(serialNumberKey, cmmSerialNumber_.toWString(), silent);
    array.addArray(gaugeInfoKey, StepGaugeInfoCtm::create(stepGaugeInfo_), silent);
    // A clone goes in, so a later edit of the array's record does not reach the type that this
    // object and its copies share.
    array.addArray(measurementTypeKey, measurementType_.getValidBody()->cloneWithReferences(false, true), silent);
    array.addArray(environmentKey, CalibratingEnvironmentInfoCtm::create(environment_), silent);
    array.addArray(staticTimeKey, base::AnsiTimeCustomizable::create(calibrationTableTimes_[0]), silent);
    array.addArray(dynamicTimeKey, base::AnsiTimeCustomizable::create(calibrationTableTimes_[1]), silent);
    array.addArray(alignmentKey, math::Direction3DCtm::create(alignmentXDirInKcs_), silent);
    array.addInt(measurementCountKey, numberOfMeasurements_, silent);
}

// Works in two phases: every member is first read and converted into a local, then all are
// assigned. A new member needs a line in both, and one in addToArray. The notify flag is not used.
void StepGaugeBaseData::fromArray(const Array& array, bool)
{
    const mch::cmm::SerialNumber serialNumber(array.getWString(std::u16string_view(serialNumberKey)));
    const StepGaugeInfo info = nested<StepGaugeInfoCtm>(array, gaugeInfoKey)->toStepGaugeInfo();
    const SmartPointer<StepGaugeMeasurementType> type = nested<StepGaugeMeasurementType>(array, measurementTypeKey);
    const CalibratingEnvironmentInfo environment =
        nested<CalibratingEnvironmentInfoCtm>(array, environmentKey)->toCalibratingEnvironmentInfo();
    const AnsiTime staticTime = detail::timeOf(*nested<base::AnsiTimeCustomizable>(array, staticTimeKey));
    const AnsiTime dynamicTime = detail::timeOf(*nested<base::AnsiTimeCustomizable>(array, dynamicTimeKey));
    math::Direction3D alignment;
    alignment.set(nested<math::Direction3DCtm>(array, alignmentKey)->get());
    const std::int32_t count = array.getInt(std::u16string_view(measurementCountKey));

    // The lookups and conversions that can fail are done by here, so a missing or incompatible
    // member cannot leave old and new values mixed.
    cmmSerialNumber_ = serialNumber;
    stepGaugeInfo_ = info;
    measurementType_ = type;
    environment_ = environment;
    // The order matters: index 0 is the static table and index 1 the dynamic one, as in the header
    // functions.
    calibrationTableTimes_ = {staticTime, dynamicTime};
    alignmentXDirInKcs_ = alignment;
    numberOfMeasurements_ = count;
}

// --- the common part of a row --------------------------------------------------------------

void StepGaugeBaseMeasurement::addToArray(Array& array) const
{
    const Iid silent = Iid::silent();
    array.addInt(startPlaneKey, startPlane_, silent);
    array.addInt(endPlaneKey, endPlane_, silent);
    // Both lengths are stored with detail::defaultLength(), and fromArray asks for them with the
    // same; change the two sides together.
    array.addDouble(nominalLengthKey, nominalLength_, detail::defaultLength(), silent);
    array.addDouble(deviationKey, deviation_, detail::defaultLength(), silent);
}

// Reads all four values before assigning, so a row with a missing member keeps its old planes and
// lengths.
void StepGaugeBaseMeasurement::fromArray(const Array& array, bool)
{
    const std::int32_t startPlane = array.getInt(std::u16string_view(startPlaneKey));
    const std::int32_t endPlane = array.getInt(std::u16string_view(endPlaneKey));
    const double nominalLength = array.getDouble(std::u16string_view(nominalLengthKey), detail::defaultLength());
    const double deviation = array.getDouble(std::u16string_view(deviationKey), detail::defaultLength());
    startPlane_ = startPlane;
    endPlane_ = endPlane;
    nominalLength_ = nominalLength;
    deviation_ = deviation;
}

} // namespace kvr::dev::calib
