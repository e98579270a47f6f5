#pragma once
// The one-line summary of a settings object: a pattern whose "%1" to "%9" are replaced
// by the texts of parameter values, list separators and units.

#include "kvr/Identifiable.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvr::base {

class Array;
class Parameter;
class ParameterSet;
class Unit;
class SummaryFormatGroupData;

// How the units of one group of arguments are shown. Mode 0: every number carries
// its own unit and unit arguments of kind 0 show nothing. Mode 1: numbers carry no
// unit until two of one quantity differ, and unit arguments of kind 0 always show
// the group's unit. Any other mode: as 1, but unit arguments of kind 0 show the
// group's unit only while the units agree.
class SummaryFormatGroup {
public:
    SummaryFormatGroup(std::uint32_t groupId, std::int32_t unitMode) : groupId_(groupId), unitMode_(unitMode) {}
    virtual ~SummaryFormatGroup() = default;

    std::uint32_t getGroupId() const { return groupId_; }
    std::int32_t getUnitMode() const { return unitMode_; }

private:
    std::uint32_t groupId_;
    std::int32_t unitMode_;
};

// What one formatting run learns about the units of a group.
class SummaryFormatGroupData {
public:
    // For a group id without a registered group: numbers carry their units.
    SummaryFormatGroupData() = default;
    explicit SummaryFormatGroupData(const SummaryFormatGroup& group)
        : valuesCarryUnits_(group.getUnitMode() == 0), group_(&group)
    {
    }
    virtual ~SummaryFormatGroupData() = default;

    // The first unit recorded becomes the group's; a later one of the same quantity
    // but another unit makes every number carry its own.
    void recordUnit(const Unit& unit);
    bool canShowCommonUnit() const;
    bool valuesCarryUnits() const { return valuesCarryUnits_; }
    std::int16_t getUnitId() const { return unitId_; }
    std::uint16_t getQuantityId() const { return quantityId_; }
    // Precision and rounding 255.
    SmartPointer<Unit> getUnitDefinition() const;

private:
    bool valuesCarryUnits_ = true;
    std::int16_t unitId_ = 0;
    std::uint16_t quantityId_ = 0;
    const SummaryFormatGroup* group_ = nullptr;
};

class SummaryFormatArgument : public Identifiable {
public:
    static constexpr Uid uid = 0x20054;

    explicit SummaryFormatArgument(std::int32_t groupId) : groupId_(groupId) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"SummaryFormatArgument"; }
    virtual bool isParameter() const { return false; }

    std::int32_t getGroupId() const { return groupId_; }

private:
    std::int32_t groupId_;
};

class SummaryFormatParameter : public SummaryFormatArgument {
public:
    static constexpr Uid uid = 0x20056;

    SummaryFormatParameter(const std::u16string& key, std::int32_t groupId) : SummaryFormatArgument(groupId), key_(key)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || SummaryFormatArgument::isOfType(u); }
    std::u16string getTypeName() const override { return u"SummaryFormatParameter"; }
    bool isParameter() const override { return true; }

    // The identifier of the parameter in the set and of its value in the value array.
    const std::u16string& getKey() const { return key_; }
    // The text of the value that the parameter describes in the array.
    std::u16string getValueText(const Parameter& parameter, const Array& values,
                                const SummaryFormatGroupData& groupData) const;

private:
    std::u16string key_;
};

class SummaryFormatListSeparator : public SummaryFormatArgument {
public:
    static constexpr Uid uid = 0x20055;

    explicit SummaryFormatListSeparator(const std::u16string& separator)
        : SummaryFormatArgument(-1), separator_(separator)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || SummaryFormatArgument::isOfType(u); }
    std::u16string getTypeName() const override { return u"SummaryFormatListSeparator"; }

    // The separator untranslated; "," for an empty one.
    std::u16string getSeparatorText() const { return separator_.empty() ? u"," : separator_; }

private:
    std::u16string separator_;
};

class SummaryFormatUnit : public SummaryFormatArgument {
public:
    static constexpr Uid uid = 0x20057;

    SummaryFormatUnit(std::int32_t groupId, std::int32_t unitKind) : SummaryFormatArgument(groupId), unitKind_(unitKind)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || SummaryFormatArgument::isOfType(u); }
    std::u16string getTypeName() const override { return u"SummaryFormatUnit"; }

    // Kind 0: the group's unit when it can be shown; kind 1: the group's unit in any
    // case; any other kind: nothing.
    std::int32_t getUnitKind() const { return unitKind_; }
    std::u16string getUnitText(const SummaryFormatGroupData& groupData) const;

private:
    std::int32_t unitKind_;
};

class SummaryFormatTimeStamp : public SummaryFormatArgument {
public:
    static constexpr Uid uid = 0x20058;

    explicit SummaryFormatTimeStamp(const std::u16string& pattern) : SummaryFormatArgument(-1), pattern_(pattern) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || SummaryFormatArgument::isOfType(u); }
    std::u16string getTypeName() const override { return u"SummaryFormatTimeStamp"; }

    // The current time written through the pattern, translated.
    std::u16string getTimeText() const;

private:
    std::u16string pattern_;
};

// Built once by its settings class and never changed afterwards, so formatting
// takes no lock.
class SummaryFormat : public SmartBodyTmpl<Mutex> {
public:
    // The pattern is translated before use: one that starts with U+E000 stays as it is.
    explicit SummaryFormat(const std::u16string& formatText) : formatText_(formatText) {}
    SummaryFormat(const SummaryFormat&) = delete;
    SummaryFormat& operator=(const SummaryFormat&) = delete;
    ~SummaryFormat() override;

    // One shared format of an empty pattern, kept until the process ends: all
    // argument texts written together.
    static const SmartPointer<SummaryFormat>& getEmpty();

    // The builder: each call appends and answers the format itself.
    SummaryFormat& addParameter(const std::u16string& key, std::int32_t groupId);
    // An empty separator stands for ",".
    SummaryFormat& addListSeparator(const std::u16string& separator);
    SummaryFormat& addUnit(std::int32_t groupId, std::int32_t unitKind);
    SummaryFormat& addTimeStamp(const std::u16string& pattern);
    // A group id registered already keeps its first mode.
    SummaryFormat& addGroup(std::uint32_t groupId, std::int32_t unitMode);

    // The summary of the values: those given, else the set's display data when it has
    // any, else the set's values. The parameters come from the set by key.
    std::u16string format(const ParameterSet& parameterSet, const Array* values) const;

    const std::u16string& getFormatText() const { return formatText_; }
    std::uint32_t getArgumentCount() const { return static_cast<std::uint32_t>(arguments_.size()); }
    const SummaryFormatArgument& getArgument(std::uint32_t index) const { return *arguments_.at(index); }
    // Null for an id without a registered group.
    const SummaryFormatGroup* findGroup(std::uint32_t groupId) const;

private:
    std::u16string formatText_;
    std::vector<std::unique_ptr<SummaryFormatArgument>> arguments_;
    std::map<std::uint32_t, SummaryFormatGroup> groups_;
};

} // namespace kvr::base
