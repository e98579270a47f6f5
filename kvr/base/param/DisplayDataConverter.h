#pragma once
// Prepares a settings object's values for display (for example in other units). A
// parameter set holds the converter of the options it was built with and drops its
// display data whenever the converter changes.

#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/pointer/SmartBody.h"

namespace kvr::base {

class Array;

class DisplayDataConverter : public SmartBody {
public:
    // A new array of the values as they are to be shown.
    virtual SmartPointer<Array> convert(const Array& values) const = 0;
};

} // namespace kvr::base
