#pragma once
// Nested arrays whose class comes from stored data. A file that holds an object of
// another class where a class is expected is unreadable, not a broken program: the
// downcast fails with the ordinary "Incompatible types." instead of the fatal error
// of a failed downcast.

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/array/Array.h"

namespace kvr::base {

// The array as a T; empty stays empty.
template <class Target>
SmartPointer<Target> storedArrayAs(const SmartPointer<Array>& array, const LogLocation& location)
{
    if (!array)
        return {};
    if (auto* target = dynamic_cast<Target*>(array.get()))
        return SmartPointer<Target>(target);
    throw Exception(LogTextBase(&cat::MSG_IncompatibleTypes), location);
}

} // namespace kvr::base
