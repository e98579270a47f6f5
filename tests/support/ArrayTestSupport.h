#pragma once

#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/unit/Unit.h"
#include "support/Originators.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvr::test {

// The identifiers of an array's elements in order, as they are and as UTF-8.
inline std::vector<std::u16string> idsOf(const kvr::base::Array& array)
{
    std::vector<std::u16string> ids;
    for (std::uint32_t i = 0; i < array.getSize(); ++i)
        ids.push_back(array.getId(i));
    return ids;
}
inline std::vector<std::string> keysOf(const kvr::base::Array& array)
{
    std::vector<std::string> keys;
    for (std::uint32_t index = 0; index < array.getSize(); ++index)
        keys.push_back(utf8(array.getId(index)));
    return keys;
}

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

// The centimetre as a unit of quantity 1.
inline kvr::base::SmartPointer<kvr::base::Unit> centimetre() { return unitWithFactor(1, 0.01); }

} // namespace kvr::test
