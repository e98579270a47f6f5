/*
 * Wraps removing an element and adding an array or reference in the object's exclusive lock, then
 * leaves the work to the base classes.
 */
#include "kvr/base/custom/FilteredListData.h"

namespace kvr::base {

// Runs while this class's overrides still apply; in a base destructor they no longer would.
FilteredListData::~FilteredListData() { clear(Iid::null()); }

void FilteredListData::remove(std::uint32_t index, const Iid& originator)
{
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    Customizable::remove(index, originator);
}

std::int32_t FilteredListData::addArray(std::u16string_view id, const SmartPointer<Array>& array,
                                        const Iid& originator)
{
    // While this guard is held isReporting answers false, so the element hooks send no
    // CustomizableChange.
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    return Array::addArray(id, array, originator);
}

std::int32_t FilteredListData::addReference(std::u16string_view id, const ReferenceBase& reference,
                                            const Iid& originator)
{
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    return Array::addReference(id, reference, originator);
}

void FilteredListData::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<FilteredListData>(copy, context);
}

} // namespace kvr::base
