#pragma once
// The verified downcast of a counted pointer as the collections and settings objects
// report it.

#include "kvr/Identifiable.h"
#include "kvr/base/SmartPointer.h"

namespace kvr::base::detail {

// Empty stays empty; a body of another class is the fatal "SmartPointer downcast fails.".
template <class Target, class Source>
SmartPointer<Target> smartPointerDowncast(const SmartPointer<Source>& pointer)
{
    Source* body = pointer.get();
    if (!body)
        return {};
    if (auto* target = dynamic_cast<Target*>(body))
        return SmartPointer<Target>(target);
    throwFatalExecptionForInvalidDowncast(body, typeid(*body), typeid(Target*), "SmartPointer downcast fails.");
}

} // namespace kvr::base::detail
