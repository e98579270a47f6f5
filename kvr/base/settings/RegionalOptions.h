#pragma once
// How dates, times and numbers are written: a locale with four predefined countries
// and the fields it fills in. Every field is a small code; -1 leaves the choice to the
// operating system, which whoever formats with these options asks. The object keeps
// its fields consistent with the countries and with the ISO 8601 date order.

#include "kvr/base/custom/Structured.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvr::base {

class RegionalOptions : public Structured {
public:
    static constexpr Uid uid = 0x2006c;

    static constexpr char16_t regionNumberKey[] = u"RegionNumber";
    static constexpr char16_t dateFormatKey[] = u"DateFormat";
    static constexpr char16_t dateSeparatorKey[] = u"DateSeparator";
    static constexpr char16_t timeFormatKey[] = u"TimeFormat";
    static constexpr char16_t timeSeparatorKey[] = u"TimeSeparator";
    static constexpr char16_t dateTimeSeparatorKey[] = u"DateTimeSeparator";
    static constexpr char16_t decimalSeparatorKey[] = u"DecimalSeparator";
    static constexpr char16_t listSeparatorKey[] = u"ListSeparator";

    // The field codes.
    static constexpr std::int32_t takeFromOs = -1;
    static constexpr std::int32_t custom = 0;
    static constexpr std::int32_t isoDateOrder = 0;

    static constexpr std::size_t fieldCount = 8;
    using Row = std::array<std::int32_t, fieldCount>;
    // The fields in the order of the stored form and of a preset row.
    static const std::array<const char16_t*, fieldCount>& getFieldKeys();
    // "Take from OS", France, Germany, The Netherlands, USA.
    static const std::array<Row, 5>& getPresets();

    // No elements: they come from the stored form.
    RegionalOptions() = default;
    RegionalOptions(const RegionalOptions& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"RegionalOptions"; }

    // The text of a field's code: translatable names and words, the separator symbols
    // as developer texts; a code without text gives the bare developer marker.
    static std::u16string getCodeText(std::u16string_view key, std::int32_t code);

    // One format for all regional options: the locale's text.
    SmartPointer<SummaryFormat> getSummary() const override;

    // The first preset row for the region number, or -1.
    static std::int32_t findPreset(std::int32_t regionNumber);
    // The first preset row whose fields after the region number are the current ones,
    // or -1.
    std::int32_t matchPreset() const;
    // Sets all eight fields to the row's values.
    void applyPreset(std::int32_t row, const Iid& originator);

    // One parameter per element, with the options' editable and visible flags.
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
    void beforeSet(std::uint32_t index, const ValueType& value, const std::u16string* id,
                   const Iid& originator) override;
    void afterSet(std::uint32_t index, const Iid& originator) override;

private:
    void setField(const char16_t* key, std::int32_t value);
};

} // namespace kvr::base
