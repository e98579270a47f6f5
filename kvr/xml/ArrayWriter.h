#pragma once
// Writes a tree of arrays (a root array with its nested arrays, stored objects, settings
// objects and references) as an XML value-array document. A walk first gives every
// array and stored object its address, depth first in element order from the root; the
// document then lists the arrays in address order. Settings objects of the tree stay in
// modification (and so locked) from the moment the walk reaches them until write()
// returns or fails.

#include "kvr/Vrm.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/StreamBase.h"
#include "kvr/base/version/ArrayDependencyItem.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace kvr::base {
class Reference;
class TransactionStack;
class ValueType;
class VersionTransitionRegistry;
} // namespace kvr::base

namespace kvr::xml {

class XmlWriter;

class ArrayWriter {
public:
    struct ArrayInfo {
        virtual ~ArrayInfo() = default;
        std::int32_t kind = base::ArrayDependencyItemType::Array;
        std::uint32_t address = 0;
        base::SmartPointer<base::Array> array;
    };

    // Writes the document and answers the data version written as its STD. The module's
    // short name and version go into the document's comment. The data versions of the
    // classes come from the registry (the process's when none is given).
    static Vrm writeArray(const base::StreamPointer& stream, std::uint16_t moduleId,
                          const base::SmartPointer<base::Array>& array,
                          const base::VersionTransitionRegistry* registry = nullptr);

    explicit ArrayWriter(const base::SmartPointer<base::Array>& array);
    ArrayWriter(const ArrayWriter&) = delete;
    ArrayWriter& operator=(const ArrayWriter&) = delete;
    virtual ~ArrayWriter();

    void setTransitionRegistry(const base::VersionTransitionRegistry* registry) { registry_ = registry; }
    // One document per writer.
    void write(const base::StreamPointer& stream, std::uint16_t moduleId);
    const Vrm& getWrittenDataVersion() const { return writtenDataVersion_; }

    // The address of an array or stored object of the tree; "Object address not found."
    // for any other object, null included.
    template <class Object>
    std::uint32_t getAddress(const Object* object) const
    {
        return addressOf(object ? dynamic_cast<const void*>(object) : nullptr);
    }

private:
    struct Walk;

    std::uint32_t addressOf(const void* identity) const;
    void collectArrays(Walk& walk, std::int32_t kind, const base::SmartPointer<base::Array>& array,
                       const void* identity);
    void writeArrayData(XmlWriter& writer, const ArrayInfo& info);
    void writeBackwardPointer(XmlWriter& writer, const base::Array& array);
    void writeValue(XmlWriter& writer, const base::ValueType& value);
    void writeReference(XmlWriter& writer, const base::Reference& reference);

    ArrayInfo root_;
    std::map<const void*, ArrayInfo> addresses_;
    // The entries of addresses_ in address order.
    std::vector<const ArrayInfo*> byAddress_;
    std::uint32_t nextAddress_ = 1;
    Vrm writtenDataVersion_;
    const base::VersionTransitionRegistry* registry_ = nullptr;
};

} // namespace kvr::xml
