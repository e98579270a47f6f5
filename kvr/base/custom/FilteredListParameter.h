#pragma once
// The parameter of a filtered list. It cannot be copied, and offers no nested set for
// editing.

#include "kvr/base/custom/ContainerParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"

namespace kvr::base {

class FilteredList;

class FilteredListParameter : public ContainerParameter {
public:
    static constexpr Uid uid = 0x20046;

    // With a list: an empty nested set and the list's accepted types. Detail option 1
    // and transferable data behaviour 6.
    FilteredListParameter(const std::u16string& identifier, const std::u16string& name,
                          const ParameterCreationOptions& options, const std::u16string& description,
                          const std::u16string& help, const std::u16string& owner,
                          const SmartPointer<FilteredList>& filteredList);
    FilteredListParameter();

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ContainerParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"FilteredListParameter"; }
    // Empty.
    SmartPointer<Storable> duplicate() const override { return {}; }

    bool isParameterSetAvailable() const override { return false; }
    // The summary of the filtered list that the element holds.
    SmartPointer<SummaryFormat> getSummaryFormat(const Array& data) const override;
};

} // namespace kvr::base
