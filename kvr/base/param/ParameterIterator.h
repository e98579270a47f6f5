#pragma once
// Walks the parameters of a set in order.

#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>

namespace kvr::base {

class Array;
class Parameter;

class ParameterIterator {
public:
    // Positioned on the first parameter of the array of parameters.
    explicit ParameterIterator(const SmartPointer<Array>& parameters);
    virtual ~ParameterIterator();

    bool isAtEnd() const;
    ParameterIterator& operator++();
    // The current parameter; empty for an element without stored object, the fatal
    // "Pointer downcast fails." for a stored object that is no parameter.
    SmartPointer<Parameter> getParameter() const;

private:
    SmartPointer<Array> parameters_;
    std::uint32_t position_ = 0;
};

} // namespace kvr::base
