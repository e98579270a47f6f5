/*
 * Maps a value type id at compile time to the getter and adder of Array for that scalar type, so
 * that generic code can call ArrayAccess<Id>::get or add without a switch over types. A macro
 * stamps out the specializations and is undefined again behind them.
 */
#pragma once
// The array's typed getter and adder of each scalar type, for the array forms of the
// values; for the value and array classes of this library, not for its users.

#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ValueConverter.h"

namespace kvr::base::detail {

// Declared without a body, so using an id that has no specialization below is a compile error.
template <ValueTypeId Id>
struct ArrayAccess;

// The argument serves as the enumerator of ValueTypeIds and is pasted onto get and add: Int yields
// getInt and addInt, so the spellings have to agree.
#define KVR_ARRAY_ACCESS(Id)                                                                                   \
    template <>                                                                                                \
    struct ArrayAccess<ValueTypeIds::Id> {                                                                     \
        static ScalarType<ValueTypeIds::Id> get(const Array& array, std::uint32_t index)                       \
        {                                                                                                      \
            return array.get##Id(index);                                                                       \
        }                                                                                                      \
        static void add(Array& array, ScalarType<ValueTypeIds::Id> value)                                      \
        {                                                                                                      \
            array.add##Id(value, Iid::silent());                                                               \
        }                                                                                                      \
    }

KVR_ARRAY_ACCESS(Bool);
KVR_ARRAY_ACCESS(Char);
KVR_ARRAY_ACCESS(UChar);
KVR_ARRAY_ACCESS(WChar);
KVR_ARRAY_ACCESS(Short);
KVR_ARRAY_ACCESS(Int);
KVR_ARRAY_ACCESS(UInt);
KVR_ARRAY_ACCESS(Long);
KVR_ARRAY_ACCESS(ULong);
KVR_ARRAY_ACCESS(Float);
KVR_ARRAY_ACCESS(Double);
#undef KVR_ARRAY_ACCESS

} // namespace kvr::base::detail
