/*
 * Converts step-gauge rows and their run data to and from two forms, tab-separated text and keyed
 * arrays. In the text form readMeasurements() drops the column-name line and lets one row object
 * parse line after line until it reports the end; writeMeasurements() is its mirror. In the array
 * form each class handles its base part and then its own elements under the keys below. Fields in
 * the text have no names, so readRow(), writeRow() and writeColumnNames() of a row class must keep
 * the same column order.
 */
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementData.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/stream/Tokenizer.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/calib/KeywordText_p.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/stepgauge/StepGaugeStorage_p.h"
#include "kvr/dev/calib/StoredMembers_p.h"
#include "kvr/math/GeometrySettings.h"

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

namespace {

// These keys are part of the stored format. The round-trip and trip-count keys serve twice, as
// array keys and as the first field of a header line, so renaming one affects both forms.
constexpr char16_t measurementsKey[] = u"Measurements";
constexpr char16_t roundtripKey[] = u"Roundtrip";
constexpr char16_t tripsKey[] = u"NumberOfTrips";
constexpr char16_t posInScsKey[] = u"PosInScs";
constexpr char16_t referenceLengthKey[] = u"NominalLengthAtReferenceTemperature";

// The fields of one row line, or nothing at the end of the input or at an empty line.
bool readRowLine(base::TextReader& reader, base::Tokenizer& fields)
{
    // Testing for the end first lets the rows stop at the end of the input as well as at an empty
    // line; neither counts as an error.
    if (reader.isAtEnd())
        return false;
    const std::u16string line = reader.readLine();
    // The empty line has been consumed by now, so whatever reads on starts at the line after it.
    if (line.empty())
        return false;
    fields.setText(line);
    return true;
}

// Both helpers take the next field and move on, so the order of the calls is the order of the
// columns.
std::int32_t nextInt(base::Tokenizer& fields) { return StringConverter::wstringToInt(fields.next()); }
double nextDouble(base::Tokenizer& fields) { return detail::toDouble(fields.next()); }

// Every field brings its own TAB, the last one too; writeRowLine() relies on that.
void appendField(std::u16string& line, double value)
{
    line += StringConverter::doubleToWString(value);
    line += detail::tab;
}

void appendField(std::u16string& line, std::int32_t value)
{
    line += StringConverter::intToWString(value);
    line += detail::tab;
}

// The last field's TAB becomes the line end.
void writeRowLine(base::TextWriter& writer, std::u16string& line)
{
    // Needs a line with at least one appended field, since the last character is removed unseen.
    // Fields 3 and 5 arrive as "3 TAB 5 TAB" and leave as "3 TAB 5" plus the line end. The
    // caller's string is changed.
    line.pop_back();
    line += detail::lineEnd;
    writer.write(line);
}

[[noreturn]] void corrupt()
{
    // The site names readHeader() because the header checks are the callers; another use would
    // report the wrong place.
    throw Exception(LogTextBase(&cat::MSG_CorruptMeasurementFile),
                    KVR_SITE(cat::FNC_readHeader, cat::CLS_StepGaugeMeasurementData));
}

} // namespace

// --- measurement rows ------------------------------------------------------------------------

SmartPointer<base::Storable> StepGaugeMeasurement::duplicate() const
{
    // The copy constructor carries over all members, so the new row shares nothing with this one
    // through its own fields.
    return SmartPointer<base::Storable>(new StepGaugeMeasurement(*this));
}

bool StepGaugeMeasurement::readRow(base::TextReader& reader)
{
    base::Tokenizer fields(u"", detail::tab, 0);
    if (!readRowLine(reader, fields))
        return false;
    // Only the end plane is in the text, so the start plane stays what it was in this object.
    // Values are stored as they are parsed: when a later field fails, the earlier ones are already
    // set.
    setEndPlane(nextInt(fields));
    posInScs_.x = nextDouble(fields);
    posInScs_.y = nextDouble(fields);
    posInScs_.z = nextDouble(fields);
    setNominalLength(nextDouble(fields));
    setDeviation(nextDouble(fields));
    return true;
}

void StepGaugeMeasurement::writeRow(base::TextWriter& writer) const
{
    std::u16string line;
    // A row with start plane 2 comes back from readMeasurements() with start plane 0, as the text
    // does not hold it; the array form is separate from this.
    appendField(line, getEndPlane());
    appendField(line, posInScs_.x);
    appendField(line, posInScs_.y);
    appendField(line, posInScs_.z);
    appendField(line, getNominalLength());
    appendField(line, getDeviation());
    writeRowLine(writer, line);
}

void StepGaugeMeasurement::writeColumnNames(base::TextWriter& writer) const
{
    // The names are for readers of the text only; reading skips this line without comparing it.
    detail::writeLine(writer, u"EndPlane\tPosInScs.X\tPosInScs.Y\tPosInScs.Z\tNominalLength\tDeviation");
}

void StepGaugeMeasurement::addToArray(Array& array) const
{
    StepGaugeBaseMeasurement::addToArray(array);
    array.addArray(posInScsKey, detail::positionOf(posInScs_), Iid::silent());
}

void StepGaugeMeasurement::fromArray(const Array& array, bool notify)
{
    // The position is fetched into a local before the base class changes anything, so an element
    // of the wrong class leaves the whole row as it was.
    const math::Vector3DBase position =
        base::storedArrayAs<math::Position3DCtm>(array.getArray(std::u16string_view(posInScsKey)),
                                                 KVR_SITE(cat::FNC_read, cat::CLS_StepGaugeMeasurement))
            .getValidBody()
            ->get();
    StepGaugeBaseMeasurement::fromArray(array, notify);
    posInScs_ = position;
}

bool StepGaugeMeasurement::operator==(const StepGaugeMeasurement& other) const
{
    // Doubles are compared exactly, without a tolerance: 10.0 and 10.0000001 differ, and a row
    // that holds a NaN is not even equal to itself.
    return getStartPlane() == other.getStartPlane() && getEndPlane() == other.getEndPlane() &&
           getNominalLength() == other.getNominalLength() && getDeviation() == other.getDeviation() &&
           posInScs_.x == other.posInScs_.x && posInScs_.y == other.posInScs_.y && posInScs_.z == other.posInScs_.z;
}

// --- verification rows -----------------------------------------------------------------------

SmartPointer<base::Storable> StepGaugeVerification::duplicate() const
{
    return SmartPointer<base::Storable>(new StepGaugeVerification(*this));
}

bool StepGaugeVerification::readRow(base::TextReader& reader)
{
    base::Tokenizer fields(u"", detail::tab, 0);
    if (!readRowLine(reader, fields))
        return false;
    // Unlike a measurement row, this one begins with the start plane, so both planes survive the
    // text form.
    setStartPlane(nextInt(fields));
    setEndPlane(nextInt(fields));
    // The length at reference temperature comes before the nominal length. Swapping the two calls
    // would still parse, but exchange the values silently.
    nominalLengthAtReferenceTemperature_ = nextDouble(fields);
    setNominalLength(nextDouble(fields));
    setDeviation(nextDouble(fields));
    return true;
}

void StepGaugeVerification::writeRow(base::TextWriter& writer) const
{
    std::u16string line;
    appendField(line, getStartPlane());
    appendField(line, getEndPlane());
    appendField(line, nominalLengthAtReferenceTemperature_);
    appendField(line, getNominalLength());
    appendField(line, getDeviation());
    writeRowLine(writer, line);
}

void StepGaugeVerification::writeColumnNames(base::TextWriter& writer) const
{
    detail::writeLine(writer, u"StartPlane\tEndPlane\tNominalLengthAtReferenceTemperature\tNominalLength\tDeviation");
}

void StepGaugeVerification::addToArray(Array& array) const
{
    StepGaugeBaseMeasurement::addToArray(array);
    // The number is stored with the default length unit, and fromArray() asks for the same unit;
    // the two must change together.
    array.addDouble(referenceLengthKey, nominalLengthAtReferenceTemperature_, detail::defaultLength(), Iid::silent());
}

void StepGaugeVerification::fromArray(const Array& array, bool notify)
{
    // Read ahead of the base class for the same reason as the position above: if it throws, no
    // member has changed yet.
    const double referenceLength = array.getDouble(std::u16string_view(referenceLengthKey), detail::defaultLength());
    StepGaugeBaseMeasurement::fromArray(array, notify);
    nominalLengthAtReferenceTemperature_ = referenceLength;
}

bool StepGaugeVerification::operator==(const StepGaugeVerification& other) const
{
    return getStartPlane() == other.getStartPlane() && getEndPlane() == other.getEndPlane() &&
           getNominalLength() == other.getNominalLength() && getDeviation() == other.getDeviation() &&
           nominalLengthAtReferenceTemperature_ == other.nominalLengthAtReferenceTemperature_;
}

// --- the list of rows ------------------------------------------------------------------------

template <class Row>
StepGaugeBaseDataTmpl<Row>::StepGaugeBaseDataTmpl(const StepGaugeBaseDataTmpl& other) : StepGaugeBaseData(other)
{
    // Copying the vector would copy only the pointers, and both objects would then share their
    // rows.
    measurements_.reserve(other.measurements_.size());
    for (const SmartPointer<Row>& row : other.measurements_)
        measurements_.push_back(SmartPointer<Row>(new Row(*row.getValidBody())));
}

template <class Row>
void StepGaugeBaseDataTmpl<Row>::readMeasurements(base::TextReader& reader)
{
    // This comes before the clearing, so an input without a column-name line fails while the old
    // rows are still in place.
    detail::readLine(reader);
    measurements_.clear();
    // One object parses all the lines and a copy of it goes into the list; storing the object
    // itself would make all entries show the last line read. It starts with start plane 0, which
    // measurement rows therefore keep.
    Row row;
    while (row.readRow(reader))
        measurements_.push_back(SmartPointer<Row>(new Row(row)));
}

template <class Row>
void StepGaugeBaseDataTmpl<Row>::writeMeasurements(base::TextWriter& writer) const
{
    // The column names come from a virtual method, so a temporary row is made to call it. The line
    // is written even when the list is empty, as readMeasurements() expects it.
    Row().writeColumnNames(writer);
    for (const SmartPointer<Row>& row : measurements_)
        row.getValidBody()->writeRow(writer);
}

template <class Row>
void StepGaugeBaseDataTmpl<Row>::addToArray(Array& array) const
{
    StepGaugeBaseData::addToArray(array);
    auto rows = base::makeSmartPointer<Array>();
    // The rows are added without identifiers of their own, so the array has to accept repeated
    // ones.
    rows->allowDuplicateIds();
    rows->reserve(static_cast<std::uint32_t>(measurements_.size()));
    // What is passed on is a pointer to the row held here, not a duplicate made for the array.
    for (const SmartPointer<Row>& row : measurements_)
        rows->addStorable(SmartPointer<base::Storable>(row.getValidBody()), Iid::silent());
    array.addArray(measurementsKey, rows, Iid::silent());
}

template <class Row>
void StepGaugeBaseDataTmpl<Row>::fromArray(const Array& array, bool notify)
{
    StepGaugeBaseData::fromArray(array, notify);
    const SmartPointer<Array> stored = array.getArray(std::u16string_view(measurementsKey));
    // The new list is built aside and moved in at the end, so a wrong element leaves the old rows
    // in place. The base part has been read by then.
    Rows rows;
    rows.reserve(stored->getSize());
    for (std::uint32_t i = 0; i < stored->getSize(); ++i) {
        const SmartPointer<base::Storable> element = stored->getStorable(i);
        // The cast also yields null for an empty pointer, so an element without an object is
        // rejected like one of a foreign class.
        auto* row = dynamic_cast<Row*>(element.get());
        if (!row)
            throw Exception(LogTextBase(&base::cat::MSG_IncompatibleTypes),
                            KVR_SITE(cat::FNC_read, cat::CLS_StepGaugeBaseDataTmpl));
        // The list takes the stored object itself, so a later change to the row is also seen
        // through the array's element.
        rows.push_back(SmartPointer<Row>(row));
    }
    measurements_ = std::move(rows);
}

// The template's members are defined only in this source, and the header declares these two
// instantiations extern. A further row class needs a line in both places.
template class StepGaugeBaseDataTmpl<StepGaugeMeasurement>;
template class StepGaugeBaseDataTmpl<StepGaugeVerification>;

// --- measurement data ------------------------------------------------------------------------

SmartPointer<base::Storable> StepGaugeMeasurementData::duplicate() const
{
    return SmartPointer<base::Storable>(new StepGaugeMeasurementData(*this));
}

void StepGaugeMeasurementData::readHeader(base::TextReader& reader)
{
    // The common header comes first, then exactly two lines in fixed order. For "Roundtrip TAB 1"
    // and "NumberOfTrips TAB 3" the result is true and 3; exchanged lines count as corrupt.
    StepGaugeBaseDataTmpl::readHeader(reader);
    base::Tokenizer fields(detail::readLine(reader), detail::tab, 0);
    if (fields.next() != roundtripKey)
        corrupt();
    // A missing or different second field is not an error here, it reads as false.
    roundtrip_ = fields.next() == u"1";
    fields.setText(detail::readLine(reader));
    if (fields.next() != tripsKey)
        corrupt();
    numberOfTrips_ = StringConverter::wstringToInt(fields.next());
}

void StepGaugeMeasurementData::writeHeader(base::TextWriter& writer) const
{
    StepGaugeBaseDataTmpl::writeHeader(writer);
    // Writes the flag as a digit because readHeader() compares with "1"; a word such as "true"
    // would be read back as false.
    writer << roundtripKey << detail::tabText << (roundtrip_ ? u"1" : u"0") << detail::lineEnd;
    writer << tripsKey << detail::tabText << numberOfTrips_ << detail::lineEnd;
}

void StepGaugeMeasurementData::addToArray(Array& array) const
{
    StepGaugeBaseDataTmpl::addToArray(array);
    array.addBool(roundtripKey, roundtrip_, Iid::silent());
    array.addInt(tripsKey, numberOfTrips_, Iid::silent());
}

void StepGaugeMeasurementData::fromArray(const Array& array, bool notify)
{
    // The rows are replaced before the two run facts are read, in the order in which addToArray()
    // stores them.
    StepGaugeBaseDataTmpl::fromArray(array, notify);
    roundtrip_ = array.getBool(std::u16string_view(roundtripKey));
    numberOfTrips_ = array.getInt(std::u16string_view(tripsKey));
}

SmartPointer<base::Storable> StepGaugeVerificationData::duplicate() const
{
    return SmartPointer<base::Storable>(new StepGaugeVerificationData(*this));
}

} // namespace kvr::dev::calib
