#pragma once

#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/unit/Unit.h"

#include <gtest/gtest.h>

namespace kvr::test {

inline const kvr::Iid silent = kvr::Iid::silent();
inline const kvr::Iid nobody = kvr::Iid::null();
// An ordinary originator that no identity generator hands out in a test run.
inline const kvr::Iid caller(0, 4711);

// An array of Int elements; a null identifier leaves its element without one.
inline kvr::base::SmartPointer<kvr::base::Array>
arrayOf(std::initializer_list<std::pair<const char16_t*, std::int32_t>> elements)
{
    kvr::base::SmartPointer<kvr::base::Array> array(new kvr::base::Array);
    for (const auto& [id, value] : elements) {
        if (id)
            array->addInt(id, value, silent);
        else
            array->addInt(value, silent);
    }
    return array;
}

// The built-in unit of the quantity that is `factor` SI units (0.0254 for the inch).
inline kvr::base::SmartPointer<kvr::base::Unit> unitWithFactor(std::uint16_t quantityId, double factor)
{
    for (std::int16_t id = 0; id < 64; ++id) {
        const auto unit = kvr::base::UnitDefinition::get(id, quantityId, 4, kvr::base::Unit::none);
        if (unit->getFactor() == factor)
            return unit;
    }
    ADD_FAILURE() << "no unit with factor " << factor;
    return {};
}

} // namespace kvr::test
