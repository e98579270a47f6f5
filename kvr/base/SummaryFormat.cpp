/*
 * Builds a summary format as a list of arguments in the order they were added, plus a table of
 * groups, and produces the texts of its unit and time arguments. While values are gone through,
 * the group data remembers the first unit and whether a later one disagreed; the unit argument
 * then uses this to decide whether one common unit may be shown.
 */
#include "kvr/base/SummaryFormat.h"

#include "kvr/AnsiTime.h"
#include "kvr/Translation.h"
#include "kvr/base/Unit.h"

namespace kvr::base {

void SummaryFormatGroupData::recordUnit(const Unit& unit)
{
    // The first unit with a nonzero id becomes the common one. After unit 10 of quantity 5, unit
    // 11 of quantity 5 sets valuesCarryUnits_, while a unit of quantity 7 changes nothing.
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
    // With mixed units, a common unit is still allowed when the group exists and its unit mode is
    // 1.
    return group_ && group_->getUnitMode() == 1;
}

SmartPointer<Unit> SummaryFormatGroupData::getUnitDefinition() const
{
    return UnitDefinition::get(unitId_, quantityId_, 255, 255);
}

std::u16string SummaryFormatUnit::getUnitText(const SummaryFormatGroupData& groupData) const
{
    // Kind 1 shows the unit even when the values' units differ; kind 0 asks the group data first;
    // other kinds give empty text.
    if (unitKind_ == 1 || (unitKind_ == 0 && groupData.canShowCommonUnit()))
        return kvr::tr(groupData.getUnitDefinition()->getSymbol(true));
    return {};
}

std::u16string SummaryFormatTimeStamp::getTimeText() const { return kvr::tr(AnsiTime().format(pattern_)); }

SummaryFormat::~SummaryFormat() = default;

SummaryFormat& SummaryFormat::addParameter(const std::u16string& key, std::int32_t groupId)
{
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
    // try_emplace keeps an existing entry, so adding the same group id again does not change its
    // unit mode.
    groups_.try_emplace(groupId, groupId, unitMode);
    return *this;
}

const SummaryFormatGroup* SummaryFormat::findGroup(std::uint32_t groupId) const
{
    // The result points into groups_, so it must not be used after the format is gone.
    auto found = groups_.find(groupId);
    return found == groups_.end() ? nullptr : &found->second;
}

} // namespace kvr::base
