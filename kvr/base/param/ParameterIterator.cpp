/*
 * Steps through a shared array of parameters by position; the size is read anew at each isAtEnd,
 * so parameters appended during a walk are still reached.
 */
#include "kvr/base/param/ParameterIterator.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/param/Parameter.h"

namespace kvr::base {

ParameterIterator::ParameterIterator(const SmartPointer<Array>& parameters) : parameters_(parameters) {}

ParameterIterator::~ParameterIterator() = default;

bool ParameterIterator::isAtEnd() const
{
    return position_ >= parameters_->getSize();
}

ParameterIterator& ParameterIterator::operator++()
{
    ++position_;
    return *this;
}

SmartPointer<Parameter> ParameterIterator::getParameter() const
{
    // The position is not tested here, so callers ask isAtEnd first.
    return smartDowncast<Parameter>(parameters_->getStorable(position_));
}

} // namespace kvr::base
