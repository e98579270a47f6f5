/*
 * Keeps a correction as separate parts, static and hysteresis and for the mixed table a dynamic
 * offset, and moves them between property arrays, binary records, text and columns for export. A
 * derived table calls its base first and then handles its own part, so the stored sequences grow
 * at the end; the rotation's text form is the exception and puts its offsets in front. Readers and
 * writers mirror each other in order and separator lines. The translation tables can also be
 * filled from the older table type, either from one table or from a touch and video pair.
 */
#include "kvr/dev/calib/tables/BaseTable2.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/Tokenizer.h"
#include "kvr/dev/calib/tables/BaseTable.h"
#include "kvr/dev/calib/KeywordText_p.h"
#include "kvr/dev/calib/Messages.h"

#include <algorithm>
#include <limits>

namespace kvr::dev::calib {

namespace {

// These names serve both as item names in arrays and as keywords in text and headers, so changing
// one changes several stored forms.
constexpr char16_t staticKey[] = u"Static";
constexpr char16_t hysteresisKey[] = u"Hysteresis";
constexpr char16_t dynamicOffsetKey[] = u"DynamicOffset";
constexpr char16_t positionKey[] = u"Position";
constexpr char16_t lineKey[] = u"Line";
constexpr char16_t offsetsKeyword[] = u"RotationOffsets";
constexpr char16_t notSet[] = u"NotSet";
// The index matches that of offsets_, so the order decides which stored number becomes which
// offset.
constexpr const char16_t* offsetKeys[] = {u"RotationOffset0", u"RotationOffset1"};

// Start value of the searches for extremes, and their result when no part has samples.
constexpr double infinity = std::numeric_limits<double>::infinity();

[[noreturn]] void throwCorrupt(const LogNameEntry& function, const LogNameEntry& cls)
{
    throw Exception(LogTextBase(&cat::MSG_CorruptCalibrationFile),
                    LogLocation(LogNames{&function, &cls}, SourceLocation(__FILE__, __LINE__)));
}

// Writes the fields of a table line: each followed by TAB, the last by CR LF when the
// line ends there.
template <class Field>
void writeFields(base::TextWriter& writer, const std::vector<Field>& fields, bool endOfLine)
{
    // With endOfLine false the last field is followed by TAB as well, so a further table can
    // continue the same line. An empty list writes nothing, not even the line end.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        writer.write(fields[i]);
        writer.write(endOfLine && i + 1 == fields.size() ? detail::lineEnd : detail::tabText);
    }
}

// Complete when the part describes anything, else empty.
CompletionState rating(const LineTable2& part) { return part.isZero() ? StateEmpty : StateComplete; }

// Only records the message under the import function; the caller carries on and decides on its own
// result.
void logged(const MessageEntry& message, const LogNameEntry& cls, std::int32_t type)
{
    Log::write(LogItem(LogTextBase(&message), LogLocation(LogNames{&cat::FNC_import, &cls},
                                                          SourceLocation(__FILE__, __LINE__)),
                       type, nullptr, LogImportanceNormal));
}

} // namespace

// Equal states are kept and a mixture becomes partial: complete with empty gives partial, and so
// does a partial state among others. An empty list counts as empty, since all_of holds for no
// elements and that test comes first.
CompletionState combineStates(std::initializer_list<std::int32_t> states)
{
    const bool allEmpty = std::all_of(states.begin(), states.end(), [](std::int32_t s) { return s == StateEmpty; });
    if (allEmpty)
        return StateEmpty;
    const bool allComplete =
        std::all_of(states.begin(), states.end(), [](std::int32_t s) { return s == StateComplete; });
    return allComplete ? StateComplete : StatePartial;
}

// --- the base table ----------------------------------------------------------------------

std::vector<BaseTable2::Part> BaseTable2::parts() const { return {{staticKey, &static_}, {hysteresisKey, &hysteresis_}}; }

// Both parts are stored even when they are zero, because fromArray asks for both.
void BaseTable2::addToArray(base::Array& array) const
{
    array.addArray(staticKey, static_.toArray(), Iid::silent());
    array.addArray(hysteresisKey, hysteresis_.toArray(), Iid::silent());
}

void BaseTable2::fromArray(const base::Array& array, bool notify)
{
    static_.fromArray(*array.getArray(staticKey), notify);
    hysteresis_.fromArray(*array.getArray(hysteresisKey), notify);
}

// The same formula as in the older table, but each part is evaluated on its own grid.
double BaseTable2::getValue(double position, double hysteresisFactor) const
{
    return static_.getValue(position) + hysteresisFactor * hysteresis_.getValue(position);
}

// The record has no names or markers between the parts, so their order alone identifies them.
// writeBinary must keep to it.
void BaseTable2::readBinary(base::BinaryReader& reader)
{
    static_.readBinary(reader);
    hysteresis_.readBinary(reader);
}

void BaseTable2::writeBinary(base::BinaryWriter& writer) const
{
    static_.writeBinary(writer);
    hysteresis_.writeBinary(writer);
}

// The keyword line must match exactly. It guards against reading the numbers of one part into
// another.
void BaseTable2::readPart(base::TextReader& reader, const char16_t* keyword, LineTable2& part)
{
    if (detail::readLine(reader) != keyword)
        throwCorrupt(cat::FNC_read, cat::CLS_BaseTable2);
    part.read(reader);
}

void BaseTable2::writePart(base::TextWriter& writer, const char16_t* keyword, const LineTable2& part)
{
    detail::writeLine(writer, keyword);
    part.write(writer);
}

void BaseTable2::read(base::TextReader& reader)
{
    readPart(reader, staticKey, static_);
    // Consumes the separator line that write puts between the parts. Its content is not examined.
    detail::readLine(reader);
    readPart(reader, hysteresisKey, hysteresis_);
}

void BaseTable2::write(base::TextWriter& writer) const
{
    writePart(writer, staticKey, static_);
    writer.write(detail::lineEnd);
    writePart(writer, hysteresisKey, hysteresis_);
}

// Writes just the straight lines, without samples, each labelled with its part name and, if given,
// the prefix.
void BaseTable2::writeLines(base::TextWriter& writer, const std::u16string& prefix) const
{
    for (const auto& [key, part] : parts()) {
        if (!prefix.empty()) {
            writer.write(prefix);
            writer.write(detail::tabText);
        }
        writer.write(key);
        writer.write(detail::tabText);
        part->getLine().write(writer);
    }
}

// Columns must come in the same order as in writeRow, so both need the same flags. With prefix A,
// position and lines, the headers start with Position, A:Line:Static, A:Static and go on with the
// next part.
void BaseTable2::writeHeader(base::TextWriter& writer, bool withPosition, bool withLines,
                             const std::u16string& prefix, bool endOfLine) const
{
    // The colon belongs to the prefix, so an empty prefix leaves no stray separator. The position
    // column never gets the prefix.
    const std::u16string start = prefix.empty() ? std::u16string() : prefix + u":";
    std::vector<std::u16string> headers;
    if (withPosition)
        headers.emplace_back(positionKey);
    for (const auto& [key, part] : parts()) {
        if (withLines)
            headers.push_back(start + lineKey + u":" + key);
        headers.push_back(start + key);
    }
    writeFields(writer, headers, endOfLine);
}

// Evaluates the parts at one position. The line value, if wanted, stands directly before the value
// of the same part, as in the header.
void BaseTable2::writeRow(base::TextWriter& writer, double position, bool withPosition, bool withLines,
                          bool endOfLine) const
{
    std::vector<double> values;
    if (withPosition)
        values.push_back(position);
    for (const auto& [key, part] : parts()) {
        if (withLines)
            values.push_back(part->getLine().getValue(position));
        values.push_back(part->getValue(position));
    }
    writeFields(writer, values, endOfLine);
}

// Hands out copies that the caller may change. The static device gets an emptied hysteresis table;
// a device type other than the two leaves hysteresisCopy as the caller passed it.
void BaseTable2::getTables(std::int32_t deviceType, LineTable2& staticCopy, LineTable2& hysteresisCopy) const
{
    staticCopy = static_;
    if (deviceType == staticDevice)
        hysteresisCopy.clear();
    else if (deviceType == dynamicDevice)
        hysteresisCopy = hysteresis_;
}

// Judges the static part alone and ignores the device type: samples make it complete, a line
// without samples partial, neither of them empty.
CompletionState BaseTable2::getState(std::int32_t) const
{
    if (static_.hasSamples())
        return StateComplete;
    return static_.getLine().isZero() ? StateEmpty : StatePartial;
}

// Parts without samples are skipped, since they have no grid. If none has samples the result is
// plus infinity, which drops out when a caller takes a further minimum.
double BaseTable2::getMinimumPosition() const
{
    double minimum = infinity;
    for (const auto& [key, part] : parts())
        if (part->hasSamples())
            minimum = std::min(minimum, part->getFirstPosition());
    return minimum;
}

// The counterpart yields minus infinity without samples, so a minimum above the maximum tells that
// there is no range.
double BaseTable2::getMaximumPosition() const
{
    double maximum = -infinity;
    for (const auto& [key, part] : parts())
        if (part->hasSamples())
            maximum = std::max(maximum, part->getLastPosition());
    return maximum;
}

// Gives the finest spacing among the parts, since their grids may differ. Plus infinity means that
// there is no grid.
double BaseTable2::getMinimumIncrement() const
{
    double minimum = infinity;
    for (const auto& [key, part] : parts())
        if (part->hasSamples())
            minimum = std::min(minimum, part->getPositionIncrement());
    return minimum;
}

// --- rotation ----------------------------------------------------------------------------

base::SmartPointer<base::Storable> RotationTable2::duplicate() const
{
    return base::SmartPointer<base::Storable>(new RotationTable2(*this));
}

// An offset that is not set leaves no item, which keeps it distinct from an offset set to 0.
void RotationTable2::addToArray(base::Array& array) const
{
    BaseTable2::addToArray(array);
    for (std::size_t i = 0; i < offsets_.size(); ++i)
        if (offsets_[i].set)
            array.addDouble(offsetKeys[i], offsets_[i].value, Iid::silent());
}

void RotationTable2::fromArray(const base::Array& array, bool notify)
{
    BaseTable2::fromArray(array, notify);
    // Reset first, because a missing item means not set and must not leave an earlier value
    // behind.
    offsets_ = {};
    for (std::size_t i = 0; i < offsets_.size(); ++i)
        if (array.contains(offsetKeys[i]))
            offsets_[i] = {true, array.getDouble(offsetKeys[i])};
}

void RotationTable2::readBinary(base::BinaryReader& reader)
{
    BaseTable2::readBinary(reader);
    // Flag and value are present for both offsets even when not set, so the block keeps its
    // layout. writeBinary writes the value unconditionally to match.
    for (Offset& offset : offsets_) {
        reader.read(offset.set);
        reader.read(offset.value);
    }
}

void RotationTable2::writeBinary(base::BinaryWriter& writer) const
{
    BaseTable2::writeBinary(writer);
    base::BinaryEncoder& encoder = writer.getEncoder();
    base::StreamBase& stream = *writer.getStream();
    for (const Offset& offset : offsets_) {
        encoder.write(offset.set, stream);
        encoder.write(offset.value, stream);
    }
}

void RotationTable2::readOffsets(base::TextReader& reader)
{
    // Starting from unset offsets lets the loop below skip a NotSet token without further work.
    offsets_ = {};
    base::Tokenizer tokens(detail::readLine(reader), detail::tab, 0);
    if (tokens.next() != offsetsKeyword)
        throwCorrupt(cat::FNC_readOffsets, cat::CLS_RotationTable2);
    for (Offset& offset : offsets_) {
        const std::u16string token = tokens.next();
        if (token != notSet)
            offset = {true, detail::toDouble(token)};
    }
}

// With the first offset unset and the second 1.5 the fields are RotationOffsets, NotSet and 1.5.
// readOffsets expects the keyword first, so a line with a prefix is for other uses than reading
// back.
void RotationTable2::writeOffsets(base::TextWriter& writer, const std::u16string& prefix) const
{
    if (!prefix.empty()) {
        writer.write(prefix);
        writer.write(detail::tabText);
    }
    writer.write(offsetsKeyword);
    for (const Offset& offset : offsets_) {
        writer.write(detail::tabText);
        if (offset.set)
            writer.write(offset.value);
        else
            writer.write(notSet);
    }
    writer.write(detail::lineEnd);
}

void RotationTable2::read(base::TextReader& reader)
{
    readOffsets(reader);
    // Skips the separator line that write puts after the offsets, before the keyword of the first
    // part is expected.
    detail::readLine(reader);
    BaseTable2::read(reader);
}

void RotationTable2::write(base::TextWriter& writer) const
{
    writeOffsets(writer, {});
    writer.write(detail::lineEnd);
    BaseTable2::write(writer);
}

// The offsets count like parts of the table: static samples with both offsets set are complete,
// with one offset missing partial. A table without static data but with an offset is partial too.
CompletionState RotationTable2::getState(std::int32_t deviceType) const
{
    const auto flag = [](const Offset& offset) { return offset.set ? StateComplete : StateEmpty; };
    return combineStates({BaseTable2::getState(deviceType), flag(offsets_[0]), flag(offsets_[1])});
}

// --- translation -------------------------------------------------------------------------

base::SmartPointer<base::Storable> TranslationTable2::duplicate() const
{
    return base::SmartPointer<base::Storable>(new TranslationTable2(*this));
}

// The flag selects which half of the older table is copied; both halves there share one grid.
// Samples are set or cleared first, because the line is then added to what the part holds.
void TranslationTable2::assignPart(LineTable2& part, const BaseTable& table, bool hysteresis)
{
    if (table.hasSamples())
        part.set(table.getFirstPosition(), table.getPositionIncrement(),
                 hysteresis ? table.getHysteresisSamples() : table.getStaticSamples());
    else
        part.clear();
    part += hysteresis ? math::LinearFunction(table.getHysteresisSlope(), table.getHysteresisIntercept())
                       : math::LinearFunction(table.getStaticSlope(), table.getStaticIntercept());
}

// Any table of the older type can be taken over, so the result is always true.
bool TranslationTable2::assign(const BaseTable& table)
{
    assignPart(getStatic(), table, false);
    assignPart(getHysteresis(), table, true);
    return true;
}

// The values of `video` are kept and those of `touch` serve only as a comparison. A difference is
// logged as an error and makes the result false, but the table is filled all the same. Both parts
// are checked, so there can be two messages.
bool TranslationTable2::import(const BaseTable& touch, const BaseTable& video)
{
    bool consistent = true;
    for (const bool hysteresis : {false, true}) {
        // A fresh table on each pass, so the comparison for hysteresis starts without remains of
        // the static part.
        LineTable2 scratch;
        assignPart(scratch, touch, hysteresis);
        LineTable2& part = hysteresis ? getHysteresis() : getStatic();
        assignPart(part, video, hysteresis);
        if (!scratch.isSameFunction(part)) {
            logged(cat::MSG_ImportInconsistent, cat::CLS_TranslationTable2, LogTypeError);
            consistent = false;
        }
    }
    return consistent;
}

// --- mixed translation -------------------------------------------------------------------

base::SmartPointer<base::Storable> MixedTranslationTable2::duplicate() const
{
    return base::SmartPointer<base::Storable>(new MixedTranslationTable2(*this));
}

// The dynamic offset comes last, which makes it the third column or line wherever the parts are
// listed.
std::vector<BaseTable2::Part> MixedTranslationTable2::parts() const
{
    std::vector<Part> all = BaseTable2::parts();
    all.emplace_back(dynamicOffsetKey, &dynamicOffset_);
    return all;
}

void MixedTranslationTable2::addToArray(base::Array& array) const
{
    TranslationTable2::addToArray(array);
    array.addArray(dynamicOffsetKey, dynamicOffset_.toArray(), Iid::silent());
}

void MixedTranslationTable2::fromArray(const base::Array& array, bool notify)
{
    TranslationTable2::fromArray(array, notify);
    dynamicOffset_.fromArray(*array.getArray(dynamicOffsetKey), notify);
}

// The dynamic offset is added in full whatever the hysteresis factor is, so it acts alike in both
// directions.
double MixedTranslationTable2::getValue(double position, double hysteresisFactor) const
{
    return TranslationTable2::getValue(position, hysteresisFactor) + dynamicOffset_.getValue(position);
}

void MixedTranslationTable2::readBinary(base::BinaryReader& reader)
{
    TranslationTable2::readBinary(reader);
    dynamicOffset_.readBinary(reader);
}

void MixedTranslationTable2::writeBinary(base::BinaryWriter& writer) const
{
    TranslationTable2::writeBinary(writer);
    dynamicOffset_.writeBinary(writer);
}

// The third part follows after one more separator line, as write leaves it.
void MixedTranslationTable2::read(base::TextReader& reader)
{
    TranslationTable2::read(reader);
    detail::readLine(reader);
    readPart(reader, dynamicOffsetKey, dynamicOffset_);
}

void MixedTranslationTable2::write(base::TextWriter& writer) const
{
    TranslationTable2::write(writer);
    writer.write(detail::lineEnd);
    writePart(writer, dynamicOffsetKey, dynamicOffset_);
}

// For the dynamic device the static copy becomes static plus dynamic offset, so the caller need
// not know of the third part. The stored static part does not change, since the sum is formed in
// the copy.
void MixedTranslationTable2::getTables(std::int32_t deviceType, LineTable2& staticCopy,
                                       LineTable2& hysteresisCopy) const
{
    TranslationTable2::getTables(deviceType, staticCopy, hysteresisCopy);
    if (deviceType == dynamicDevice)
        staticCopy.add(dynamicOffset_);
}

CompletionState MixedTranslationTable2::getState(std::int32_t deviceType) const
{
    // The static device uses neither hysteresis nor dynamic offset, so they do not influence its
    // state. Unlike in the base class, a line that is not zero is enough for complete.
    if (deviceType == staticDevice)
        return rating(getStatic());
    if (deviceType != dynamicDevice)
        return StateEmpty;
    // Rates the sum the dynamic device works with, not the parts: an offset on a zero static part
    // counts as data. If hysteresis is zero then, the outcome is partial.
    LineTable2 dynamic = getStatic();
    dynamic.add(dynamicOffset_);
    return combineStates({rating(dynamic), rating(getHysteresis())});
}

bool MixedTranslationTable2::assign(const BaseTable& table)
{
    TranslationTable2::assign(table);
    // A single source holds no difference between the devices, so an offset from earlier data must
    // go.
    dynamicOffset_.clear();
    return true;
}

bool MixedTranslationTable2::import(const BaseTable& touch, const BaseTable& video)
{
    // Fills static and hysteresis from `touch` first, because the next steps need that static part
    // as the reference.
    assign(touch);
    assignPart(dynamicOffset_, video, false);
    // Stores the difference, so that static plus offset restores the static part of `video`: 3
    // from `touch` and 5 from `video` give an offset of 2.
    dynamicOffset_.subtract(getStatic());
    // Copied before the next line overwrites the hysteresis with that of `video`; the comparison
    // needs both.
    const LineTable2 touchHysteresis = getHysteresis();
    assignPart(getHysteresis(), video, true);
    // A zero hysteresis from `video` is accepted without a message. A real difference is only
    // worth an information entry here, and the import still succeeds with the values of `video`.
    if (!getHysteresis().isZero() && !getHysteresis().isSameFunction(touchHysteresis))
        logged(cat::MSG_ImportHysteresisDiffers, cat::CLS_MixedTranslationTable2, LogTypeInfo);
    return true;
}

} // namespace kvr::dev::calib
