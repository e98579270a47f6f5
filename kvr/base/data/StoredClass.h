#pragma once
// Members whose class comes from stored data. A file that holds an object of another
// class where a class is expected is unreadable, not a broken program: the downcast
// fails with the ordinary "Incompatible types." instead of the fatal error of a failed
// downcast. Every class that reads such a member casts it through these.

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"

namespace kvr::base {

// The stored object (a nested array or a stored object) as a Target; empty stays
// empty, one of another class is "Incompatible types." at the location.
template <class Target, class Source>
SmartPointer<Target> storedAs(const SmartPointer<Source>& object, const LogLocation& location)
{
    if (!object)
        return {};
    if (auto* target = dynamic_cast<Target*>(object.get()))
        return SmartPointer<Target>(target);
    throw Exception(LogTextBase(&cat::MSG_IncompatibleTypes), location);
}

// The same for a member that must be there: empty is as unreadable as another class.
template <class Target, class Source>
SmartPointer<Target> requiredStoredAs(const SmartPointer<Source>& object, const LogLocation& location)
{
    SmartPointer<Target> target = storedAs<Target>(object, location);
    if (!target)
        throw Exception(LogTextBase(&cat::MSG_IncompatibleTypes), location);
    return target;
}

// The array as a T; empty stays empty.
template <class Target>
SmartPointer<Target> storedArrayAs(const SmartPointer<Array>& array, const LogLocation& location)
{
    return storedAs<Target>(array, location);
}

} // namespace kvr::base
