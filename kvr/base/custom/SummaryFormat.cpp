/*
 * Writes the summary line of a parameter set by filling the places of a pattern with argument
 * texts. Formatting goes over the arguments twice: the first pass collects the units of the number
 * parameters by group, the second asks each argument for its text. One pass would not do, because
 * whether the first number of a group carries its unit can depend on the last one. What is learned
 * about units lives for one call, so the format object stays unchanged.
 */
#include "kvr/base/custom/SummaryFormat.h"

#include "kvr/AnsiTime.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/custom/ContainerParameter.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/numberparam/IntegerNumberParameter.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Unit.h"

#include <array>

namespace kvr::base {

void SummaryFormatGroupData::recordUnit(const Unit& unit)
{
    // Both ids at 0 mean that nothing is recorded yet. After unit 5 of quantity 2, a unit 7 of
    // quantity 2 sets the flag, while a unit of quantity 3 is passed over.
    if (unitId_ != 0 || quantityId_ != 0) {
        if (unit.getQuantityId() == quantityId_ && unit.getUnitId() != unitId_)
            valuesCarryUnits_ = true;
        return;
    }
    unitId_ = unit.getUnitId();
    quantityId_ = unit.getQuantityId();
}

bool SummaryFormatGroupData::canShowCommonUnit() const
{
    if (!valuesCarryUnits_)
        return true;
    // Once the numbers carry their own units, only mode 1 still shows a common one. An id without
    // a registered group has a null group and so answers false.
    return group_ && group_->getUnitMode() == 1;
}

SmartPointer<Unit> SummaryFormatGroupData::getUnitDefinition() const
{
    return UnitDefinition::get(unitId_, quantityId_, 255, 255);
}

std::u16string SummaryFormatUnit::getUnitText(const SummaryFormatGroupData& groupData) const
{
    if (unitKind_ == 1 || (unitKind_ == 0 && groupData.canShowCommonUnit()))
        return kvr::tr(groupData.getUnitDefinition()->getSymbol(true));
    return {};
}

std::u16string SummaryFormatTimeStamp::getTimeText() const { return kvr::tr(AnsiTime().format(pattern_)); }

std::u16string SummaryFormatParameter::getValueText(const Parameter& parameter, const Array& values,
                                                    const SummaryFormatGroupData& groupData) const
{
    // The value list goes first: a number parameter that has one shows the text of the list entry,
    // without a unit even if the numbers of its group carry theirs.
    if (parameter.hasValueList())
        return kvr::tr(parameter.valueToWString(values, -1));
    if (parameter.isOfType(ContainerParameter::uid))
        return static_cast<const ContainerParameter&>(parameter).getSummaryText(values);
    const bool appendUnit = groupData.valuesCarryUnits();
    if (parameter.isOfType(DoubleParameter::uid)) {
        const ValueType& value = *values.getValue(static_cast<std::uint32_t>(parameter.getIndex(values)));
        return static_cast<const DoubleParameter&>(parameter).formatEditValue(value, appendUnit);
    }
    if (parameter.isOfType(IntegerNumberParameter::uid)) {
        const auto& integer = static_cast<const IntegerNumberParameter&>(parameter);
        const ValueType& value = *values.getValue(static_cast<std::uint32_t>(parameter.getIndex(values)));
        return integer.formatValue(value, integer.getFormat(), appendUnit, true);
    }
    return parameter.valueToWString(values, -1);
}

SummaryFormat::~SummaryFormat() = default;

const SmartPointer<SummaryFormat>& SummaryFormat::getEmpty()
{
    // The pointer is allocated and not deleted, so the format can still be used while other static
    // objects are destroyed at the end of the process.
    static const auto* empty = new SmartPointer<SummaryFormat>(new SummaryFormat(std::u16string()));
    return *empty;
}

std::u16string SummaryFormat::format(const ParameterSet& parameterSet, const Array* values) const
{
    // Keeps the array taken from the set alive until the text is finished.
    SmartPointer<const Array> held;
    if (!values)
        held = parameterSet.hasDisplayData() ? SmartPointer<const Array>(parameterSet.getDisplayData())
                                             : parameterSet.getValues();
    // Without values of either kind, the first parameter rendered raises the fatal
    // error of an empty pointer.
    auto chosen = [&]() -> const Array& { return values ? *values : *held; };

    std::map<std::uint32_t, SummaryFormatGroupData> groupData;
    for (const auto& [id, group] : groups_)
        groupData.emplace(id, SummaryFormatGroupData(group));
    auto dataOf = [&](const SummaryFormatArgument& argument) -> SummaryFormatGroupData& {
        // An id without a registered group gets default data here on first use, whose numbers
        // carry their units.
        return groupData[static_cast<std::uint32_t>(argument.getGroupId())];
    };
    auto parameterOf = [&](const SummaryFormatArgument& argument) {
        return parameterSet.getParameter(static_cast<const SummaryFormatParameter&>(argument).getKey());
    };

    for (const auto& argument : arguments_) {
        if (!argument->isParameter())
            continue;
        SummaryFormatGroupData& data = dataOf(*argument);
        // Skips groups of mode 0 altogether, and groups of modes other than 1 as soon as two units
        // have differed, since a common unit is no longer shown for them.
        if (!data.canShowCommonUnit())
            continue;
        const SmartPointer<const Parameter> parameter = parameterOf(*argument);
        if (parameter->isOfType(NumberParameter::uid))
            data.recordUnit(*static_cast<const NumberParameter&>(*parameter).getUnit());
    }

    std::vector<std::u16string> texts;
    // The text at position n belongs to the place numbered n + 1, so each argument has to add
    // exactly one text.
    texts.reserve(std::max<std::size_t>(9, arguments_.size()));
    for (const auto& argument : arguments_) {
        if (argument->isOfType(SummaryFormatParameter::uid)) {
            const SmartPointer<const Parameter> parameter = parameterOf(*argument);
            texts.push_back(static_cast<const SummaryFormatParameter&>(*argument)
                                .getValueText(*parameter, chosen(), dataOf(*argument)));
        } else if (argument->isOfType(SummaryFormatUnit::uid)) {
            texts.push_back(static_cast<const SummaryFormatUnit&>(*argument).getUnitText(dataOf(*argument)));
        } else if (argument->isOfType(SummaryFormatListSeparator::uid)) {
            texts.push_back(static_cast<const SummaryFormatListSeparator&>(*argument).getSeparatorText());
        } else if (argument->isOfType(SummaryFormatTimeStamp::uid)) {
            texts.push_back(static_cast<const SummaryFormatTimeStamp&>(*argument).getTimeText());
        } else {
            // An argument of another type adds an empty text, so that the later ones keep their
            // numbers.
            texts.emplace_back();
        }
    }

    // Without a pattern the texts are written one after another: three arguments give "%1%2%3".
    std::u16string pattern = formatText_;
    if (pattern.empty())
        for (std::size_t number = 1; number <= arguments_.size(); ++number)
            pattern += u"%" + StringConverter::uintToWString(static_cast<std::uint32_t>(number));
    // Filled up with empty texts, because the call below reads nine entries however few arguments
    // there are.
    texts.resize(std::max<std::size_t>(9, texts.size()));
    return StringConverter::formatString(kvr::tr(pattern), texts[0], texts[1], texts[2], texts[3], texts[4],
                                         texts[5], texts[6], texts[7], texts[8]);
}

SummaryFormat& SummaryFormat::addParameter(const std::u16string& key, std::int32_t groupId)
{
    // The order of the builder calls fixes the numbers in the pattern: the first argument added is
    // "%1".
    arguments_.push_back(std::make_unique<SummaryFormatParameter>(key, groupId));
    return *this;
}

SummaryFormat& SummaryFormat::addListSeparator(const std::u16string& separator)
{
    arguments_.push_back(std::make_unique<SummaryFormatListSeparator>(separator));
    return *this;
}

SummaryFormat& SummaryFormat::addUnit(std::int32_t groupId, std::int32_t unitKind)
{
    arguments_.push_back(std::make_unique<SummaryFormatUnit>(groupId, unitKind));
    return *this;
}

SummaryFormat& SummaryFormat::addTimeStamp(const std::u16string& pattern)
{
    arguments_.push_back(std::make_unique<SummaryFormatTimeStamp>(pattern));
    return *this;
}

SummaryFormat& SummaryFormat::addGroup(std::uint32_t groupId, std::int32_t unitMode)
{
    groups_.try_emplace(groupId, groupId, unitMode);
    return *this;
}

const SummaryFormatGroup* SummaryFormat::findGroup(std::uint32_t groupId) const
{
    auto found = groups_.find(groupId);
    return found == groups_.end() ? nullptr : &found->second;
}

} // namespace kvr::base
