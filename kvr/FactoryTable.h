#pragma once
// The class factory of a library as a table: each row names a UID and the maker of a
// new default object of its class.

#include "kvr/Identifiable.h"

#include <memory>
#include <span>
#include <vector>

namespace kvr {

struct FactoryRow {
    Uid uid;
    std::unique_ptr<Identifiable> (*maker)();
};

template <class T>
std::unique_ptr<Identifiable> makeDefault()
{
    return std::make_unique<T>();
}

// A new object of the row of the UID; null when no row has it.
inline std::unique_ptr<Identifiable> makeFromTable(std::span<const FactoryRow> rows, Uid uid)
{
    for (const FactoryRow& row : rows)
        if (row.uid == uid)
            return row.maker();
    return nullptr;
}

// The UIDs of the rows, in table order.
inline std::vector<Uid> uidsOfTable(std::span<const FactoryRow> rows)
{
    std::vector<Uid> uids;
    for (const FactoryRow& row : rows)
        uids.push_back(row.uid);
    return uids;
}

} // namespace kvr
