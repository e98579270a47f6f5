/*
 * Describes a filtered list by the element types it accepts and takes its summary from the list
 * stored in the data.
 */
#include "kvr/base/custom/FilteredListParameter.h"

#include "kvr/base/custom/FilteredListData.h"

namespace kvr::base {

// The list serves only to supply the accepted types and to decide whether there is a nested set,
// which starts empty; a null list gives neither.
FilteredListParameter::FilteredListParameter(const std::u16string& identifier, const std::u16string& name,
                                             const ParameterCreationOptions& options,
                                             const std::u16string& description, const std::u16string& help,
                                             const std::u16string& owner,
                                             const SmartPointer<FilteredList>& filteredList)
    : ContainerParameter(identifier, name, options.isEditable(), options.isVisible(), description, help, owner,
                         filteredList ? filteredList->getAcceptedTypes() : TypeInfoList(),
                         filteredList ? makeSmartPointer<ParameterSet>() : SmartPointer<ParameterSet>())
{
    setDetailOption(1, Iid::null());
    setTransferableDataBehavior(6, false, Iid::null());
}

// Delegating with a null list still runs the other constructor's body, so both ways of
// construction share the same detail option and transfer behaviour.
FilteredListParameter::FilteredListParameter()
    : FilteredListParameter(u"", u"", ParameterCreationOptions::defaults(), u"", u"", u"", {})
{
}

SmartPointer<SummaryFormat> FilteredListParameter::getSummaryFormat(const Array& data) const
{
    const SmartPointer<Array> nested = data.getArray(getIdentifier());
    const SmartPointer<FilteredList> list = smartDowncast<FilteredList>(nested);
    return list->getSummary();
}

} // namespace kvr::base
