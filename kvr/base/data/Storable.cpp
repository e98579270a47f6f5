/*
 * Gives stored objects their default identity order, a class-checked copy and an array view
 * stamped with their UID.
 */
#include "kvr/base/data/Storable.h"

#include "kvr/base/data/ValueErrors.h"
#include "kvr/base/data/Array.h"

#include <functional>

namespace kvr::base {

int Storable::compare(const Storable& other) const
{
    if (&other == this)
        return 0;
    // std::less orders even unrelated pointers consistently, which the built-in < does not
    // promise.
    return std::less<const Storable*>()(this, &other) ? -2 : 2;
}

SmartPointer<Storable> Storable::clone(CheckedCopy) const
{
    SmartPointer<Storable> copy = duplicate();
    // Comparing UIDs catches a class with its own UID that inherited duplicate() from its base.
    if (!copy || copy->getUid() != getUid())
        detail::raiseValueError(cat::MSG_CloneNotImplemented, cat::FNC_clone, cat::CLS_Storable);
    return copy;
}

SmartPointer<Array> Storable::toArray() const
{
    SmartPointer<Array> array = ArraySupport::toArray();
    array->setTypeUid(getUid());
    return array;
}

} // namespace kvr::base
