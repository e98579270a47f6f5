/*
 * Keeps eight coded fields consistent whenever one of them is edited. afterSet either spreads a
 * region's preset row over the other fields or looks for the row that the edited fields now match,
 * and then applies the ISO 8601 rules. Its own writes carry getIid() as originator, which is the
 * sign for it to stop. The tables of keys, presets and texts are static and shared by all objects.
 */
#include "kvr/base/settings/RegionalOptions.h"

#include "kvr/base/numberparam/IntParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"

#include "kvr/Translation.h"
#include "kvr/base/custom/SummaryFormat.h"

#include <algorithm>
#include <vector>

namespace kvr::base {

namespace {

// One selectable value of a field: the stored code and the text shown for it.
struct CodeText {
    std::int32_t code;
    const char16_t* text;
    // Symbols are shown as they are, never translated.
    bool symbol;
};

struct Field {
    const char16_t* key;
    const char16_t* parameterName;
    const char16_t* description;
    // In value-list order; "Take from OS" (-1) is not part of it.
    std::vector<CodeText> codes;
    // Whether -1 has the text "Take from OS" for this field; the date-time separator is the one
    // field without it.
    bool osChoice;
};

// Lookups go by key, so the order of the entries here decides only the order in which
// createParameterSet adds the parameters.
const std::array<Field, RegionalOptions::fieldCount>& fields()
{
    static const std::array<Field, RegionalOptions::fieldCount> table{{
        {RegionalOptions::regionNumberKey, u"Locale", u"Predefined regional options.",
         {{0, u"Custom", false}, {33, u"France", false}, {49, u"Germany", false}, {31, u"The Netherlands", false},
          {1, u"USA", false}},
         true},
        {RegionalOptions::dateFormatKey, u"Date Order", u"The order within a date.",
         {{0, u"ISO 8601", false}, {1, u"yyyy mm dd", false}, {2, u"dd mm yyyy", false}, {3, u"mm dd yyyy", false}},
         true},
        {RegionalOptions::dateSeparatorKey, u"Date Separator", u"The symbol within a date.",
         {{0, u"-", true}, {1, u"/", true}, {2, u".", true}},
         true},
        {RegionalOptions::timeFormatKey, u"Time Format", u"Time format.",
         {{0, u"hh mm ss AM/PM", false}, {1, u"h mmss AM/PM", false}, {2, u"hh mm ss", false}, {3, u"h mm ss", false}},
         true},
        {RegionalOptions::timeSeparatorKey, u"Time Separator", u"Time separator.",
         {{0, u":", true}, {1, u".", true}},
         true},
        {RegionalOptions::dateTimeSeparatorKey, u"Date Time Separator", u"Separator for date and time in one line.",
         {{0, u"T", true}, {1, u"space", false}},
         false},
        {RegionalOptions::decimalSeparatorKey, u"Decimal Separator",
         u"Separates integer and fractional parts in a number.",
         {{0, u".", true}, {1, u",", true}},
         true},
        {RegionalOptions::listSeparatorKey, u"List Separator", u"Separates items in a list.",
         {{0, u",", true}, {1, u";", true}},
         true},
    }};
    return table;
}

// Gives null for an unknown key. The result points into the static table and stays valid.
const Field* findField(std::u16string_view key)
{
    for (const Field& field : fields()) {
        if (key == field.key)
            return &field;
    }
    return nullptr;
}

// The four fields that ISO 8601 fixes.
bool isIsoDependent(std::u16string_view key)
{
    return key == RegionalOptions::dateSeparatorKey || key == RegionalOptions::timeFormatKey ||
           key == RegionalOptions::timeSeparatorKey || key == RegionalOptions::dateTimeSeparatorKey;
}

} // namespace

const std::array<const char16_t*, RegionalOptions::fieldCount>& RegionalOptions::getFieldKeys()
{
    static const std::array<const char16_t*, fieldCount> keys{regionNumberKey,      dateFormatKey,
                                                              dateSeparatorKey,     timeFormatKey,
                                                              timeSeparatorKey,     dateTimeSeparatorKey,
                                                              decimalSeparatorKey,  listSeparatorKey};
    return keys;
}

// Columns follow getFieldKeys, with the region number first. The first row leaves everything to
// the operating system except the date-time separator, which has no such choice and is set to 1, a
// space.
const std::array<RegionalOptions::Row, 5>& RegionalOptions::getPresets()
{
    static const std::array<Row, 5> presets{{
        {-1, -1, -1, -1, -1, 1, -1, -1},
        {33, 2, 1, 2, 0, 1, 1, 1},
        {49, 2, 2, 2, 0, 1, 1, 1},
        {31, 2, 0, 3, 0, 1, 1, 1},
        {1, 3, 1, 1, 0, 1, 0, 0},
    }};
    return presets;
}

std::u16string RegionalOptions::getCodeText(std::u16string_view key, std::int32_t code)
{
    const Field* field = findField(key);
    if (field) {
        // For the date-time separator -1 falls through to the loop, finds no entry and ends as the
        // bare marker.
        if (code == takeFromOs && field->osChoice)
            return u"Take from OS";
        for (const CodeText& entry : field->codes) {
            if (entry.code == code)
                return entry.symbol ? markDeveloperText(entry.text) : std::u16string(entry.text);
        }
    }
    return markDeveloperText(std::u16string());
}

SmartPointer<SummaryFormat> RegionalOptions::getSummary() const
{
    // A format of the caller's own: callers may add to it.
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(u"%1"));
    format->addParameter(regionNumberKey, 0);
    return format;
}

// Custom (0) has no row, so it gives -1 and afterSet then leaves the other fields as they are.
std::int32_t RegionalOptions::findPreset(std::int32_t regionNumber)
{
    const auto& presets = getPresets();
    for (std::size_t row = 0; row < presets.size(); ++row) {
        if (presets[row][0] == regionNumber)
            return static_cast<std::int32_t>(row);
    }
    return -1;
}

std::int32_t RegionalOptions::matchPreset() const
{
    const auto& keys = getFieldKeys();
    Row current{};
    // Starts at 1 because the region number is the answer sought, not part of the comparison;
    // current[0] stays 0 and is never compared.
    for (std::size_t field = 1; field < fieldCount; ++field)
        current[field] = getInt(std::u16string_view(keys[field]));
    const auto& presets = getPresets();
    for (std::size_t row = 0; row < presets.size(); ++row) {
        if (std::equal(presets[row].begin() + 1, presets[row].end(), current.begin() + 1))
            return static_cast<std::int32_t>(row);
    }
    return -1;
}

void RegionalOptions::applyPreset(std::int32_t row, const Iid& originator)
{
    // The row has to be a valid index: at() throws for the -1 that findPreset and matchPreset
    // return when they find nothing.
    const Row& values = getPresets().at(static_cast<std::size_t>(row));
    const auto& keys = getFieldKeys();
    for (std::size_t field = 0; field < fieldCount; ++field)
        setInt(std::u16string_view(keys[field]), values[field], originator);
}

void RegionalOptions::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<RegionalOptions>(copy, context);
}

// Writes in the object's own name, so that afterSet records the change but does not react to it
// again.
void RegionalOptions::setField(const char16_t* key, std::int32_t value)
{
    setInt(std::u16string_view(key), value, getIid());
}

// Runs while the old value is still stored, which is the last moment to see that the date order
// was ISO 8601. The new value is not looked at, so setting ISO 8601 again sends the change too.
void RegionalOptions::beforeSet(std::uint32_t index, const ValueType&, const std::u16string*, const Iid&)
{
    // The date order leaves ISO 8601, and the editability of the fields it fixes with it.
    if (hasId(index) && getId(index) == dateFormatKey && getInt(index) == isoDateOrder)
        sendChange(getIid(), 2);
}

void RegionalOptions::afterSet(std::uint32_t index, const Iid& originator)
{
    // Comes before the early return, so the object's own follow-up writes are recorded as well.
    recordElementChange(index, originator);
    if (originator == getIid() || !hasId(index))
        return;
    const std::u16string key = getId(index);
    if (key == regionNumberKey) {
        // Region 49 finds the row for Germany and sets date order 2, date separator 2 (a dot),
        // time format 2 and so on.
        const std::int32_t row = findPreset(getInt(index));
        if (row >= 0)
            applyPreset(row, getIid());
        return;
    }
    // An edited field can move the region to another country: Germany with its date separator
    // changed to 1 has exactly the values of France, so the region becomes 33. If no row fits, the
    // region becomes custom.
    const std::int32_t row = matchPreset();
    if (row >= 0)
        applyPreset(row, getIid());
    else if (getInt(std::u16string_view(regionNumberKey)) != custom)
        setField(regionNumberKey, custom);

    // No preset row has date order 0, so the ISO 8601 rules below apply only where no preset
    // matched.
    if (getInt(std::u16string_view(dateFormatKey)) != isoDateOrder)
        return;
    // Choosing ISO 8601 forces the fields it fixes: "-" within dates, "hh mm ss", ":" within times
    // and "T" between date and time.
    if (key == dateFormatKey) {
        setField(dateSeparatorKey, 0);
        setField(timeFormatKey, 2);
        setField(timeSeparatorKey, 0);
        setField(dateTimeSeparatorKey, 0);
        sendChange(getIid(), 2);
    } else if (isIsoDependent(key)) {
        // Changing a fixed field gives up ISO 8601 instead of undoing the edit: the date order
        // becomes "yyyy mm dd", which keeps the sequence of year, month and day.
        setField(dateFormatKey, 1);
        sendChange(getIid(), 2);
    }
}

void RegionalOptions::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                         const Iid& originator)
{
    // Under ISO 8601 the four fields it fixes are locked, while the region, the date order and the
    // decimal and list separators stay editable if the options allow it.
    const bool iso = getInt(std::u16string_view(dateFormatKey)) == isoDateOrder;
    for (const Field& field : fields()) {
        auto valueList = makeSmartPointer<Array>();
        // The value list pairs each text with its code. It holds the table's codes alone, so -1 is
        // not among them.
        for (const CodeText& entry : field.codes)
            valueList->addInt(getCodeText(field.key, entry.code), entry.code, Iid::silent());
        const bool editable = options.isEditable() && !(iso && isIsoDependent(field.key));
        parameterSet.addParameter(makeSmartPointer<IntParameter>(field.key, field.parameterName, editable,
                                                                 options.isVisible(), field.description, u"", u"",
                                                                 SmartPointer<Unit>(), 0, 0, IntParameter::lowest,
                                                                 IntParameter::highest, valueList),
                                  originator);
    }
}

} // namespace kvr::base
