#include "kvr/base/ArraySupport.h"

// Compiled once the array class is part of the library.
#if __has_include("kvr/base/Array.h")
#include "kvr/base/Array.h"

namespace kvr::base {

SmartPointer<Array> ArraySupport::toArray() const
{
    SmartPointer<Array> array = makeSmartPointer<Array>();
    addToArray(*array);
    return array;
}

} // namespace kvr::base
#endif
