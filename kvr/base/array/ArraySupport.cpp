/*
 * Gives an object's data as a new Array, which addToArray fills in.
 */
#include "kvr/base/array/ArraySupport.h"

#include "kvr/base/array/Array.h"

namespace kvr::base {

SmartPointer<Array> ArraySupport::toArray() const
{
    SmartPointer<Array> array = makeSmartPointer<Array>();
    addToArray(*array);
    return array;
}

} // namespace kvr::base
