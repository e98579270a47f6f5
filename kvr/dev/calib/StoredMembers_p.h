#pragma once
// Helpers of the library's classes for their nested stored members: a member that must
// hold a record of a class, and the position record of a vector.

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/math/GeometrySettings.h"

namespace kvr::dev::calib::detail {

// The stored array as the class; one of another class, or none, is unreadable data,
// not a broken program: "Incompatible types." at the site.
template <class Target>
base::SmartPointer<Target> requiredArrayAs(const base::SmartPointer<base::Array>& stored, const LogLocation& site)
{
    base::SmartPointer<Target> target = base::storedArrayAs<Target>(stored, site);
    if (!target)
        throw Exception(LogTextBase(&base::cat::MSG_IncompatibleTypes), site);
    return target;
}

// The nested array under the key as the class, as requiredArrayAs.
template <class Target>
base::SmartPointer<Target> requiredMember(const base::Array& array, const char16_t* key, const LogLocation& site)
{
    return requiredArrayAs<Target>(array.getArray(std::u16string_view(key)), site);
}

inline base::SmartPointer<math::Position3DCtm> positionOf(const math::Vector3DBase& vector)
{
    base::SmartPointer<math::Position3DCtm> position(new math::Position3DCtm);
    position->set(vector);
    return position;
}

} // namespace kvr::dev::calib::detail
