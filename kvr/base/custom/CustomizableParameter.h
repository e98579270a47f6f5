#pragma once
// The parameter that describes a nested settings object: its nested set holds the
// parameters that the object makes for its elements, bound to the object itself.

#include "kvr/base/custom/ContainerParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"

namespace kvr::base {

class Customizable;

class CustomizableParameter : public ContainerParameter {
public:
    static constexpr Uid uid = 0x2003c;

    // With a settings object: a nested set named after its class, filled by the
    // object's createParameterSet (a failure there keeps what was added) and bound to
    // the object; the parameter then has no default value.
    CustomizableParameter(const std::u16string& identifier, const std::u16string& name,
                          const ParameterCreationOptions& options, const std::u16string& description,
                          const std::u16string& help, const std::u16string& owner,
                          const SmartPointer<Customizable>& customizable);
    // As the class catalogue makes it: no settings object.
    CustomizableParameter();
    CustomizableParameter(const CustomizableParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ContainerParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"CustomizableParameter"; }
    SmartPointer<Storable> duplicate() const override;

    // With `editableFollowsChildren`, editable only while a nested parameter is.
    bool isEditable() const override;
    // 1: all nested parameters editable (or none there), 0: none, 2: some.
    virtual std::int32_t getEditableState() const;
    // Announced as "parameterSet".
    virtual void setEditableFollowsChildren(bool follows, const Iid& originator);
    bool getEditableFollowsChildren() const { return editableFollowsChildren_; }

    // The summary of the nested set.
    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    // The settings object's own format; the shared empty one for a Nil or reference
    // element. Failures become "Error getting summary format.".
    SmartPointer<SummaryFormat> getSummaryFormat(const Array& data) const override;

    // After the container's keys, "editable follows children".
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

private:
    bool editableFollowsChildren_ = true;
};

} // namespace kvr::base
