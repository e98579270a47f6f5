#pragma once
// What the reader of a stored array document records of one reference element: where the
// reference starts, its path, its usage and the type it demands, and which element of which
// array holds it. The dependency list links the references from these records.

#include "kvr/base/data/ItemPath.h"
#include "kvr/base/data/TypeInfo.h"

#include <cstdint>
#include <string>

namespace kvr::base {

class ReferenceInfo {
public:
    ReferenceInfo() = default;
    ReferenceInfo(const ReferenceInfo&) = default;
    ReferenceInfo& operator=(const ReferenceInfo&) = default;
    virtual ~ReferenceInfo() = default;

    // Every field back to its default.
    void reset() { *this = ReferenceInfo(); }

    // The path text split at the separator; an empty text is the empty path.
    ItemPath getItemPath() const { return path.empty() ? ItemPath() : ItemPath(path, separator); }
    // The demanded value type and quantity; a stored object's class when storableUid is set.
    TypeInfo getTypeInfo() const
    {
        return storableUid == 0 ? TypeInfo(static_cast<std::int32_t>(typeId), quantityId)
                                : TypeInfo::forClass(storableUid, static_cast<std::int32_t>(typeId));
    }

    // The key of the array the path starts from.
    std::uint32_t baseKey = 0;
    std::u16string separator = u".";
    std::u16string path;
    // Whether the document marked the reference linked; not used when linking.
    bool linked = false;
    std::int32_t usage = 1;
    // The array that holds the reference element, and the element's index.
    std::uint32_t containerKey = 0;
    std::int32_t index = 0;
    std::uint32_t typeId = 0;
    std::uint16_t quantityId = 0;
    std::uint32_t storableUid = 0;
};

} // namespace kvr::base
