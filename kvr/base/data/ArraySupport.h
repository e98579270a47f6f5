#pragma once
// The array view of an object: it writes its members into an array as named elements
// and reads them back from one.

#include "kvr/base/pointer/SmartPointer.h"

namespace kvr::base {

class Array;

class ArraySupport {
public:
    virtual ~ArraySupport() = default;

    // A new array filled by addToArray.
    virtual SmartPointer<Array> toArray() const;
    // Appends the object's members as elements whose identifiers are the member keys.
    virtual void addToArray(Array& array) const = 0;
    // Sets the members from the elements that addToArray writes. With `notify`, a class
    // that announces its changes sends one notice for the whole object afterwards.
    virtual void fromArray(const Array& array, bool notify) = 0;

protected:
    ArraySupport() = default;
    ArraySupport(const ArraySupport&) = default;
    ArraySupport& operator=(const ArraySupport&) = default;
};

} // namespace kvr::base
