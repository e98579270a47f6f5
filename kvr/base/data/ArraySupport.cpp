/*
 * Makes a new array and lets the derived class's addToArray fill it.
 */
#include "kvr/base/data/ArraySupport.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

SmartPointer<Array> ArraySupport::toArray() const
{
    SmartPointer<Array> array = makeSmartPointer<Array>();
    addToArray(*array);
    return array;
}

} // namespace kvr::base
