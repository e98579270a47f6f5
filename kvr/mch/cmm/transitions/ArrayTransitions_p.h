#pragma once
// What the conversion functions of the CMM table share: the silent originator, the units
// in which they give lengths, new arrays of a class, and removal of a member whatever it
// holds.

#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/unit/Unit.h"
#include "kvr/base/version/VersionTransitionContext.h"

#include <cstdint>
#include <string>

namespace kvr::mch::cmm::transitions {

inline constexpr std::int16_t millimetreUnit = 13;
inline constexpr std::int16_t micrometreUnit = 14;

inline const Iid& silent()
{
    static const Iid originator = Iid::silent();
    return originator;
}

// The unit of a stored length given in the conversion; the precision only changes how a
// value is shown, never the stored number.
inline const base::Unit& lengthUnit(std::int16_t unit, std::uint16_t quantity, std::uint8_t precision = base::Unit::none)
{
    return *base::UnitDefinition::get(unit, quantity, precision, base::Unit::none);
}

inline const base::Unit& millimetres(std::uint16_t quantity = base::QuantityPositiveLength)
{
    return lengthUnit(millimetreUnit, quantity);
}

// A new empty array that stands for a stored object of the class.
inline base::SmartPointer<base::Array> newArrayOf(std::int32_t uid)
{
    base::SmartPointer<base::Array> array(new base::Array);
    array->setTypeUid(static_cast<std::uint32_t>(uid));
    return array;
}

// The nested array at a path (its names joined by ".") of the converted array.
inline base::SmartPointer<base::Array> arrayAt(base::VersionTransitionContext& context, const std::u16string& path)
{
    return context.getElement(base::ItemPath(path));
}

// Removes the member at the path: a nested array through the context, which keeps the
// conversion's bookkeeping true, a plain value from its array. A missing member raises
// the array's "Item '...' not found.".
void removeMember(base::VersionTransitionContext& context, const std::u16string& path);

} // namespace kvr::mch::cmm::transitions
