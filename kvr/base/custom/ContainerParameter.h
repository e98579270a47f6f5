#pragma once
// Parameters of elements whose value is itself a group of values (a nested array, a
// stored object or a settings object): they carry the types the element accepts and a
// nested parameter set that describes the nested values, and show the element as a
// one-line summary.

#include "kvr/base/param/Parameter.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/data/TypeInfoList.h"

namespace kvr::base {

class ContainerParameter : public Parameter {
public:
    static constexpr Uid uid = 0x20048;

    // The default value is a new empty array; the list is shared, the set may be empty.
    ContainerParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                       const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                       const TypeInfoList& typeInfoList, const SmartPointer<ParameterSet>& parameterSet);
    // The nested set is copied deeply.
    ContainerParameter(const ContainerParameter& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Parameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"ContainerParameter"; }

    // With `recursive` the nested set's parameters take the behaviour too.
    void setTransferableDataBehavior(std::int32_t value, bool recursive, const Iid& originator) override;
    bool isParameterSetAvailable() const override { return parameterSet_.isValid(); }
    SmartPointer<ParameterSet> getParameterSet() override { return parameterSet_; }
    SmartPointer<const ParameterSet> getParameterSet() const override { return parameterSet_; }
    bool hasVisibleParameters() const override;
    // Refused: "Function not implemented.".
    void setValueList(const SmartPointer<Array>& valueList, const Iid& originator) override;
    // An existing element is left alone. Otherwise a Nil without nested set, or a copy
    // of the default array filled with the nested defaults.
    void createValues(Array& data, const Iid& originator) override;
    // Binds the nested set to the element and checks it there; an element that holds
    // no array or stored object is replaced by the set's own values.
    void checkValues(Array& data, const Iid& originator) override;
    TypeInfoList getTypeInfo() const override { return typeInfoList_; }

    // The element is edited through its nested parameters, never as text.
    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override { return {}; }
    std::int32_t validateEditValue(const std::u16string& text) const override { return EditInvalidFileName; }
    // "Invalid argument." for every code.
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override
    {
        return EditAccepted;
    }

    virtual SmartPointer<SummaryFormat> getSummaryFormat(const Array& data) const = 0;
    // The summary of the nested set's values (or display data); empty without a set
    // or a format.
    virtual std::u16string getSummaryText(const Array& data) const;
    // Announced as "parameterSet", also for the current set.
    virtual void setParameterSet(const SmartPointer<ParameterSet>& parameterSet, const Iid& originator);
    // Announced as "parameterSet" when there was a set.
    virtual void resetParameterSet(const Iid& originator);

    // After the parameter's keys, "typeInfoList" and "parameterSet" (a Nil without set).
    void addToArray(Array& array) const override;
    // A missing "typeInfoList" empties the list; a "parameterSet" that is not a stored
    // parameter set leaves the parameter without one.
    void fromArray(const Array& array, bool notify) override;

protected:
    // The summary that a format renders for the nested set, with its own values.
    std::u16string renderSummary(const SmartPointer<SummaryFormat>& format) const;

private:
    TypeInfoList typeInfoList_;
    SmartPointer<ParameterSet> parameterSet_;
};

} // namespace kvr::base
