// The keyword text form of the calibration table, as earlier generations of the machine
// software wrote it: sections of machine parameters, main settings, rotation offsets,
// straight lines and sampled tables. Older files number their tables and offsets and
// derive offsets from machine parameters; from table type 4 on tables are named.

#include "kvr/StringConverter.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/dev/calib/tables/CalibrationTable.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/tables/StrToken.h"

#include <optional>

namespace kvr::dev::calib {

namespace {

using Tokenizer = TokenizerTmpl<char>;

// Failures raised through here name the read of CalibrationTable as their site, whichever helper
// found them.
[[noreturn]] void throwMessage(const MessageEntry& message)
{
    throw Exception(LogTextBase(&message), KVR_SITE(cat::FNC_read, cat::CLS_CalibrationTable));
}

// The component comes first and the machine axis second: rot(0, 2) is the rotation about X over
// the position along Z. Both have the same type, so swapped arguments still compile.
constexpr CalibrationTableId rot(std::uint8_t component, std::uint8_t axis)
{
    return {CalibrationTableId::rotation, component, axis};
}
constexpr CalibrationTableId trans(std::uint8_t component, std::uint8_t axis)
{
    return {CalibrationTableId::translation, component, axis};
}

// The tables of the numbered (older) files, numbers 1 to 18.
constexpr std::array<CalibrationTableId, 18> legacyTables{
    rot(0, 0),   rot(0, 2),   rot(0, 1),   rot(1, 0),   rot(1, 2),   rot(1, 1),
    trans(0, 2), rot(2, 2),   trans(1, 2), rot(2, 0),   trans(1, 0), trans(2, 0),
    trans(0, 1), rot(2, 1),   trans(2, 1), trans(0, 0), trans(1, 1), trans(2, 2),
};

// File numbers start at 1: number 7 is entry 6, trans(0, 2). For 0 or 19 there is no table, and
// callers then skip the line or the rows that belong to it.
std::optional<CalibrationTableId> legacyTable(std::int64_t number)
{
    if (number < 1 || number > 18)
        return std::nullopt;
    return legacyTables[static_cast<std::size_t>(number - 1)];
}

std::optional<std::uint8_t> axisLetter(char letter)
{
    switch (letter) {
    case 'X': case 'x': return 0;
    case 'Y': case 'y': return 1;
    case 'Z': case 'z': return 2;
    default: return std::nullopt;
    }
}

// Tests the prefix only. The length and the two letters are checked by tableFromName.
bool isRotationName(const std::string& name) { return name.starts_with("Rot"); }

// "Rot" or "Trans", the component letter and the axis-record letter. Anything else
// names no table and is refused rather than read into a table it does not name.
CalibrationTableId tableFromName(const std::string& name)
{
    const bool rotation = isRotationName(name);
    const std::string_view prefix = rotation ? "Rot" : "Trans";
    // The exact length is needed before the two letters are indexed. "TransXZ" has 5 + 2
    // characters and gives component 0 and axis 2.
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 2)
        throwMessage(cat::MSG_CorruptCalibrationFile);
    const std::optional<std::uint8_t> component = axisLetter(name[prefix.size()]);
    const std::optional<std::uint8_t> axis = axisLetter(name[prefix.size() + 1]);
    if (!component || !axis)
        throwMessage(cat::MSG_CorruptCalibrationFile);
    return rotation ? rot(*component, *axis) : trans(*component, *axis);
}

// The pair entry of legacy offset n (1..18): six per axis record, in the order
// about Z for x, about Z for y, about Y for z, about Y for x, about X for y, about X for z.
double& legacyOffset(CalibrationTable& table, int number)
{
    // Number 9 gives record 1 and slot 2, which is the first entry of rot(1, 1). The number has to
    // be 1 to 18: 0 would give slot -1, outside the arrays.
    const int record = (number - 1) / 6;
    const int slot = (number - 1) % 6;
    static constexpr std::array<std::uint8_t, 6> component{2, 2, 1, 1, 0, 0};
    static constexpr std::array<bool, 6> first{false, true, true, false, false, true};
    RotationTable::Offsets& offsets = table.getRotationOffsets(
        rot(component[static_cast<std::size_t>(slot)], static_cast<std::uint8_t>(record)));
    return first[static_cast<std::size_t>(slot)] ? offsets.first : offsets.second;
}

// How a row of a sampled table is converted: the position becomes (position - offset) * sign, and
// value and hysteresis are multiplied by factor. The defaults change nothing.
struct RowTransform {
    double sign = 1.0;
    double offset = 0.0;
    double factor = 1.0;
};

// Rotation values are kept at a thousandth of the number in the text, so 2.5 becomes 0.0025;
// translations are taken as they are.
double defaultFactor(const CalibrationTableId& id) { return id.kind == CalibrationTableId::rotation ? 0.001 : 1.0; }

// Reads one text line by line. A heading selects the section, and the lines after it go to that
// section's method. Some values are written to the table at once; rows are collected until the
// next table heading or the end, and settings that act on the whole table wait for finish. The
// table type decides how later lines are understood, so it has to come before the offsets, lines
// and tables.
class TextForm {
public:
    explicit TextForm(CalibrationTable& table) : table_(table) {}

    void read(base::TextReader& reader);

private:
    enum class Section { none, machine, main, offsets, lines, table };

    // A parameter that the text does not give counts as 0.0.
    double parameter(std::int32_t number) const
    {
        const auto found = legacy_.find(number);
        return found == legacy_.end() ? 0.0 : found->second;
    }
    RowTransform rowTransform(const CalibrationTableId& id) const;
    void header(const std::string& line);
    void storePending();
    void machineLine(Tokenizer& tokens);
    void mainLine(Tokenizer& tokens);
    void offsetsLine(Tokenizer& tokens);
    void linesLine(Tokenizer& tokens);
    void tableRow(Tokenizer& tokens);
    void finish();

    CalibrationTable& table_;
    Section section_ = Section::none;
    // Set by machine parameter 1 or by "Version", whichever comes last. Without either, 0.0
    // selects the numbered form.
    double tableType_ = 0.0;
    AnsiTime time_;
    // Factors for the hysteresis; all ones means that finish leaves the hysteresis as read.
    math::Vector3DBase strength_{1.0, 1.0, 1.0};
    math::Vector3DBase compensation_;
    // The machine parameters that have no member of their own, by number. rowTransform and
    // mapLegacyParameters look them up.
    std::map<std::int32_t, double> legacy_;
    // True while rows are collected for a known table. It stays false after a table number outside
    // 1 to 18, whose rows are then dropped.
    bool pending_ = false;
    CalibrationTableId pendingId_;
    RowTransform transform_;
    // This and the next two vectors run in parallel: entry i of each comes from the same row.
    std::vector<double> positions_;
    std::vector<double> staticValues_;
    std::vector<double> hysteresisValues_;
};

// Each call takes the next token, so the calls have to follow the order of the columns.
std::int32_t nextInt(Tokenizer& tokens) { return StringConverter::stringToInt(tokens.nextToken()); }
double nextReal(Tokenizer& tokens) { return StringConverter::stringToDouble(tokens.nextToken(), false, '.'); }

std::string narrow(const std::u16string& line)
{
    std::string result(line.size(), '\0');
    // Characters outside ASCII become '?' instead of being cut to one byte: U+0123 would be cut to
    // 0x23, which is '#', and would start a comment.
    for (std::size_t i = 0; i < line.size(); ++i)
        result[i] = line[i] < 0x80 ? static_cast<char>(line[i]) : '?';
    return result;
}

// Headings are recognised before the current section sees a line, so a section needs no end mark.
// Switching away from a table does not store it yet; the next table heading or finish does.
void TextForm::read(base::TextReader& reader)
{
    bool blankSeen = false;
    while (!reader.isAtEnd()) {
        const std::u16string wide = reader.readLine();
        if (wide.empty()) {
            // Once a file ends in blank lines; a blank line before more content means the
            // file was damaged, and reading on or stopping there would both lose tables.
            blankSeen = true;
            continue;
        }
        std::string line = narrow(wide);
        // A comment runs from '#' to the end of the line and may follow content, as in "Main #
        // text".
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        // A line with nothing but blanks or a comment is skipped without counting as an empty
        // line, so it may also stand after the empty lines at the end.
        const std::size_t last = line.find_last_not_of(" \t");
        if (last == std::string::npos)
            continue;
        // Headings are compared as whole lines, so trailing blanks would hide them. Leading blanks
        // stay, which means a heading has to start in the first column.
        line.erase(last + 1);
        if (blankSeen)
            throwMessage(cat::MSG_CorruptCalibrationFile);

        if (line == "Machine")
            section_ = Section::machine;
        else if (line == "Main")
            section_ = Section::main;
        else if (line == "Offsets")
            section_ = Section::offsets;
        else if (line == "Lines")
            section_ = Section::lines;
        else if (line.size() > 5 && line.starts_with("Table"))
            header(line);
        else {
            Tokenizer tokens(line, " \t");
            switch (section_) {
            case Section::none: break;
            case Section::machine: machineLine(tokens); break;
            case Section::main: mainLine(tokens); break;
            case Section::offsets: offsetsLine(tokens); break;
            case Section::lines: linesLine(tokens); break;
            case Section::table: tableRow(tokens); break;
            }
        }
    }
    // Lines before the first section are ignored, so a text in which no section
    // begins (one whose line ends are not CR LF reads as a single line) would give
    // an empty table instead of the tables it holds.
    if (section_ == Section::none)
        throwMessage(cat::MSG_CorruptCalibrationFile);
    // Strength and compensation may come after the tables they concern, so they are applied once
    // the whole text has been read.
    finish();
}

// The conversion for one table, chosen by table type: below 0, from 0 to below 2, from 2 to below
// 4, and from 4 on, where only the default factor applies.
RowTransform TextForm::rowTransform(const CalibrationTableId& id) const
{
    RowTransform result{1.0, 0.0, defaultFactor(id)};
    const double t = tableType_;
    // The translation along the axis itself. Only these three tables have their positions shifted
    // by a machine reference.
    const bool diagonal = id.kind == CalibrationTableId::translation && id.component == id.axis;
    // m[7], m[8], m[9]: the machine's reference positions of X, Y and Z.
    const double reference = diagonal ? parameter(7 + id.axis) : 0.0;
    // The factors set here replace the default one, so a rotation gets -0.001 and not a product of
    // both. Tables not listed keep the default.
    if (t < 0.0) {
        if (id == rot(0, 0) || id == rot(0, 1))
            result.factor = -0.001;
        else if (id == trans(0, 2) || id == trans(1, 2) || id == trans(1, 0) || id == trans(0, 1))
            result.factor = -1.0;
        else if (diagonal)
            result = {id.axis == 0 ? 1.0 : -1.0, -reference, -1.0};
    } else if (t < 2.0) {
        // For type 1, table Y and a reference of 500, position 120 becomes (120 - 500) * -1 = 380
        // and a value of 0.02 becomes -0.02. For X the same position becomes 120 + 500 = 620.
        if (diagonal)
            result = id.axis == 0 ? RowTransform{1.0, -reference, -1.0} : RowTransform{-1.0, reference, -1.0};
    } else if (t < 4.0) {
        if (diagonal)
            result = {1.0, -reference, 1.0};
    }
    return result;
}

void TextForm::storePending()
{
    // The rows are passed on in file order. A sign of -1 in the transform therefore turns
    // ascending positions into descending ones.
    table_.setTableData(pendingId_, positions_, staticValues_, hysteresisValues_);
}

void TextForm::header(const std::string& line)
{
    // The previous table has to be stored before its rows are cleared and pendingId_ is
    // overwritten.
    if (pending_)
        storePending();
    positions_.clear();
    staticValues_.clear();
    hysteresisValues_.clear();
    section_ = Section::table;
    if (tableType_ >= 4.0) {
        // Skips "Table" and one separator, so "Table RotXY" gives "RotXY". The caller lets through
        // only lines longer than 5 characters, which keeps this offset within the text.
        pendingId_ = tableFromName(line.substr(6));
        pending_ = true;
    } else {
        // The number may follow directly: "Table7" gives 7, which is trans(0, 2).
        const std::optional<CalibrationTableId> id = legacyTable(StringConverter::stringToUInt(line.substr(5)));
        pending_ = id.has_value();
        if (id)
            pendingId_ = *id;
    }
    // Fixed here for all rows of the table, so the reference parameters 7 to 9 have to be read
    // before the heading.
    if (pending_)
        transform_ = rowTransform(pendingId_);
}

// A line is a parameter number and its value. If a number is repeated, the last value counts.
void TextForm::machineLine(Tokenizer& tokens)
{
    const std::int32_t number = nextInt(tokens);
    const double value = nextReal(tokens);
    // 51 to 53 are the hysteresis strengths of X, Y and Z, 54 and 55 are dropped, and 101 to 103
    // set squareness angles 0 to 2, so 102 sets angle 1. The rest is kept for later lookup.
    if (number == 1)
        tableType_ = value;
    else if (number >= 51 && number <= 53)
        (number == 51 ? strength_.x : number == 52 ? strength_.y : strength_.z) = value;
    else if (number == 54 || number == 55)
        return;
    else if (number >= 101 && number <= 103)
        table_.getSquareness().setAngle(static_cast<std::uint32_t>(number - 101), value);
    else
        legacy_[number] = value;
}

void TextForm::mainLine(Tokenizer& tokens)
{
    const std::string key = tokens.nextToken();
    // Handles keys that end in an axis letter: "HystStrengthY" sets y. A missing letter, or more
    // than one character after the prefix, is refused as corrupt.
    const auto component = [&](std::string_view prefix, math::Vector3DBase& target) {
        const std::optional<std::uint8_t> index =
            key.size() == prefix.size() + 1 ? axisLetter(key.back()) : std::nullopt;
        if (!index)
            throwMessage(cat::MSG_CorruptCalibrationFile);
        const double value = nextReal(tokens);
        (*index == 0 ? target.x : *index == 1 ? target.y : target.z) = value;
    };
    // Keys that match none of the branches are ignored. "Stdvel" and "Stdaccel" are known, but
    // their value is parsed and dropped.
    if (key == "Version")
        tableType_ = nextReal(tokens);
    else if (key == "Time")
        time_ = AnsiTime(nextInt(tokens));
    else if (key == "Stdvel" || key == "Stdaccel")
        nextReal(tokens);
    else if (key == "UseYcoord")
        table_.setUseY(nextInt(tokens) == 1);
    else if (key == "SquareXy")
        table_.getSquareness().setAngle(0, nextReal(tokens));
    else if (key == "SquareXz")
        table_.getSquareness().setAngle(1, nextReal(tokens));
    else if (key == "SquareYz")
        table_.getSquareness().setAngle(2, nextReal(tokens));
    else if (key.starts_with("HystStrength"))
        component("HystStrength", strength_);
    else if (key.starts_with("Linearcomp"))
        component("Linearcomp", compensation_);
}

void TextForm::offsetsLine(Tokenizer& tokens)
{
    // The numbered form gives one offset per line; numbers outside 1 to 18 are ignored. The named
    // form below gives both offsets of a rotation at once.
    if (tableType_ < 4.0) {
        const std::int32_t number = nextInt(tokens);
        const double value = nextReal(tokens);
        if (number >= 1 && number <= 18)
            legacyOffset(table_, number) = value;
        return;
    }
    const std::string name = tokens.nextToken();
    // Tested before tableFromName, which would accept a translation name, so that this case gets
    // its own message.
    if (!isRotationName(name))
        throwMessage(cat::MSG_TranslationInOffsetTable);
    const CalibrationTableId id = tableFromName(name);
    std::array<double, 2> values{};
    std::size_t next = 0;
    // The columns are X, Y and Z, and the rotation's own column has to be "*". "RotYX 10 * 30"
    // gives first 10 and second 30. One column is always skipped, so `next` stays within the two
    // values.
    for (std::uint8_t column = 0; column < 3; ++column) {
        const std::string token = tokens.nextToken();
        if (column == id.component) {
            if (token != "*")
                throwMessage(cat::MSG_CorruptCalibrationFile);
        } else {
            values[next++] = StringConverter::stringToDouble(token, false, '.');
        }
    }
    // Reached only when the whole row was valid, so a refused row leaves both offsets alone.
    RotationTable::Offsets& offsets = table_.getRotationOffsets(id);
    offsets.first = values[0];
    offsets.second = values[1];
}

void TextForm::linesLine(Tokenizer& tokens)
{
    std::optional<CalibrationTableId> id;
    if (tableType_ >= 4.0)
        id = tableFromName(tokens.nextToken());
    else
        id = legacyTable(nextInt(tokens));
    if (!id)
        return;
    // Lines take the plain factor, not the sign changes and shifts that rowTransform applies to
    // sampled rows of older types.
    const double factor = defaultFactor(*id);
    // Read in separate statements because C++ does not fix the order in which function arguments
    // are evaluated; inside the call the four columns could be mixed up.
    const double staticSlope = nextReal(tokens) * factor;
    const double staticIntercept = nextReal(tokens) * factor;
    const double hysteresisSlope = nextReal(tokens) * factor;
    const double hysteresisIntercept = nextReal(tokens) * factor;
    table_.getTable(*id).setLines(staticSlope, staticIntercept, hysteresisSlope, hysteresisIntercept);
}

void TextForm::tableRow(Tokenizer& tokens)
{
    if (!pending_)
        return;
    const double position = nextReal(tokens);
    const double value = nextReal(tokens);
    // The third column is optional. A missing hysteresis is stored as 0.0, which keeps the three
    // vectors equally long.
    const double hysteresis = tokens.next() ? StringConverter::stringToDouble(tokens.getToken(), false, '.') : 0.0;
    positions_.push_back((position - transform_.offset) * transform_.sign);
    staticValues_.push_back(value * transform_.factor);
    hysteresisValues_.push_back(hysteresis * transform_.factor);
}

void TextForm::finish()
{
    // The last table has no heading after it to store it. This has to come before scaleHysteresis,
    // or its hysteresis would stay unscaled. A last heading without rows stores nothing.
    if (pending_ && !positions_.empty())
        storePending();
    // Below type 4 the type alone decides, and a "UseYcoord" line is overridden.
    if (tableType_ < 4.0)
        table_.setUseY(tableType_ == 1.0 || tableType_ == 3.0);
    // Rewrites all 18 offsets from the machine parameters, so numbered lines of the Offsets
    // section last only for types from 2 to below 4.
    if (tableType_ < 2.0)
        table_.mapLegacyParameters(legacy_, tableType_);
    if (strength_ != math::Vector3DBase(1.0, 1.0, 1.0))
        table_.scaleHysteresis(strength_);
    // A linear compensation other than zero is not applied but refused, so its values are never
    // silently lost.
    if (compensation_ != math::Vector3DBase())
        throwMessage(cat::MSG_UnexpectedValue);
    table_.setTime(time_);
}

} // namespace

void CalibrationTable::read(base::TextReader& reader)
{
    // The form writes into this table while it reads and does not clear it first. Values read
    // before an exception stay in the table.
    TextForm form(*this);
    form.read(reader);
}

// Derives the 18 numbered offsets from combinations of machine parameters. Row n - 1 belongs to
// offset n as legacyOffset counts them, so the order of the rows matters.
void CalibrationTable::mapLegacyParameters(const std::map<std::int32_t, double>& parameters, double tableType)
{
    const auto m = [&](std::int32_t number) {
        const auto found = parameters.find(number);
        return found == parameters.end() ? 0.0 : found->second;
    };
    // Columns: table type below 0, from 0 to 2 except 1, exactly 1.
    const std::array<std::array<double, 3>, 18> offsets{{
        {0.0, m(45), m(45)},
        {m(22), -m(22), -m(22)},
        {m(18), m(18), m(18)},
        {0.0, m(45), m(45)},
        {-m(15), -m(22), -m(22)},
        {m(14), m(18), m(18)},
        {m(17) - m(11), m(17) - m(11), -m(11)},
        {0.0, m(47), m(12)},
        {-m(25), -m(24), -m(24)},
        {m(11), m(17) - m(11), -m(11)},
        {-m(12), m(47), m(12)},
        {-m(24), -m(24), -m(24)},
        {0.0, m(19), m(19)},
        {-m(23), -(m(23) + m(20)), -(m(23) + m(20))},
        {m(26), m(26) - m(46), m(26) - m(46)},
        {m(19), m(19), m(19)},
        {m(20) + m(23), -(m(23) + m(20)), -(m(23) + m(20))},
        {-m(26), m(26) - m(46), m(26) - m(46)},
    }};
    // Type 1 is singled out by exact comparison; 0 or 1.5 takes the middle column. With m(11) = 40
    // and m(17) = 100, offset 7 is 60 for type 0 and -40 for type 1.
    const std::size_t column = tableType < 0.0 ? 0 : tableType == 1.0 ? 2 : 1;
    for (int number = 1; number <= 18; ++number)
        legacyOffset(*this, number) = offsets[static_cast<std::size_t>(number - 1)][column];
}

} // namespace kvr::dev::calib
