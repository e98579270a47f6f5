#pragma once
// What the conversion functions of the calibration table share: the silent originator,
// the units in which they give lengths, new arrays of a class, removal of a member
// whatever it holds, and the log item of an unexpected stored number.

#include "kvr/Catalogue.h"
#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/unit/Unit.h"
#include "kvr/base/version/VersionTransitionContext.h"

#include <cstdint>
#include <string>

namespace kvr::dev::calib::transitions {

inline constexpr std::int16_t millimetreUnit = 13;

inline const Iid& silent()
{
    static const Iid originator = Iid::silent();
    return originator;
}

// The millimetre of the quantity (Length or Positive Length); precision and rounding are
// left unset, as they only change how a value is shown.
inline const base::Unit& millimetres(std::uint16_t quantity)
{
    return *base::UnitDefinition::get(millimetreUnit, quantity, base::Unit::none, base::Unit::none);
}

// A new empty array that stands for a stored object of the class.
inline base::SmartPointer<base::Array> newArrayOf(std::int32_t uid)
{
    base::SmartPointer<base::Array> array(new base::Array);
    array->setTypeUid(static_cast<std::uint32_t>(uid));
    return array;
}

// The path of a member of a nested member ("Holder.Member"), built name by name so that
// identifiers may hold any character.
inline base::ItemPath pathOf(const std::u16string& holder, const std::u16string& member)
{
    base::ItemPath path;
    path.append(holder);
    path.append(member);
    return path;
}

inline base::ItemPath pathOf(const std::u16string& member)
{
    base::ItemPath path;
    path.append(member);
    return path;
}

// Removes a member of the converted array: a nested array through the context, which
// keeps the conversion's bookkeeping true, a plain value from the array. A missing member
// raises the array's "Item '...' not found.".
void removeMember(base::VersionTransitionContext& context, const std::u16string& id);

// Hands "Unexpected value in calibration file." (an error of normal importance, located
// at the site of the conversion function) to the conversion's log and marks the conversion
// impossible; the caller goes on with its fallback so that every such value is logged.
void reportUnexpectedValue(base::VersionTransitionContext& context, const LogLocation& site);

} // namespace kvr::dev::calib::transitions
