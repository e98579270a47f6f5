#pragma once
// The class factories' maker of a collection class.

#include "kvr/Identifiable.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/Storable.h"

#include <memory>
#include <type_traits>

namespace kvr::base {

// A collection is identifiable through its stored form and through its collection
// interface: a factory hands out the stored form's identity (the collection's array,
// or the facade's storable), as the base library's factory does.
template <class T>
std::unique_ptr<Identifiable> makeCollection()
{
    if constexpr (std::is_base_of_v<Array, T>)
        return std::unique_ptr<Identifiable>(static_cast<Array*>(new T));
    else
        return std::unique_ptr<Identifiable>(static_cast<Storable*>(new T));
}

} // namespace kvr::base
