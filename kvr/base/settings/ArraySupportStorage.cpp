/*
 * Moves an object's state in and out of one array element, with toArray on the way in and
 * fromArray on the way out.
 */
#include "kvr/base/settings/ArraySupportStorage.h"

#include "kvr/base/data/ArraySupport.h"

namespace kvr::base {

void ArraySupportStorage::restoreObject(ArraySupport& object, bool notify) const
{
    const SmartPointer<Array> data = getArray(std::u16string_view(dataKey));
    object.fromArray(*data, notify);
}

void ArraySupportStorage::storeObject(const ArraySupport& object, const Iid& originator)
{
    const SmartPointer<Array> data = object.toArray();
    if (contains(dataKey))
        setArray(std::u16string_view(dataKey), data, originator);
    else
        addArray(dataKey, data, originator);
}

// Names the class of the copy, so a derived holder needs an override of its own.
void ArraySupportStorage::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<ArraySupportStorage>(copy, context);
}

} // namespace kvr::base
