/*
 * Writes a type description to named array elements and rebuilds it from the same names.
 */
#include "kvr/base/data/TypeInfo.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

void TypeInfo::addToArray(Array& array) const
{
    const kvr::Iid silent = kvr::Iid::silent();
    array.addInt(u"type", type_, silent);
    // The casts keep the bits: quantity id 40000 is stored as -25536 and reads back as 40000.
    array.addShort(u"quantityId", static_cast<std::int16_t>(quantityId_), silent);
    array.addInt(u"uid", static_cast<std::int32_t>(uid_), silent);
}

TypeInfo TypeInfo::fromArray(const Array& array)
{
    TypeInfo info(array.getInt(u"type"), static_cast<std::uint16_t>(array.getShort(u"quantityId")));
    info.uid_ = static_cast<std::uint32_t>(array.getInt(u"uid"));
    return info;
}

} // namespace kvr::base
