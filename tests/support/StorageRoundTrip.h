#pragma once
// What a stored file gives back: the arrays of a tree copied element by element and
// every stored object made anew from its class UID and read from its own array, as
// the archive reader does.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/StorableValue.h"

#include <memory>

namespace kvr::base::test {

inline SmartPointer<Array> throughStorage(const Array& source)
{
    auto copy = makeSmartPointer<Array>();
    if (!source.hasUniqueIds())
        copy->allowDuplicateIds();
    copy->setTypeUid(source.getTypeUid());
    for (std::uint32_t index = 0; index < source.getSize(); ++index) {
        const ValueType& value = *source.getValue(index);
        std::unique_ptr<ValueType> stored;
        if (value.getType() == ValueTypeIds::Array) {
            stored = std::make_unique<ArrayValue>(throughStorage(*value.toArray(false)));
        } else if (value.getType() == ValueTypeIds::Storable) {
            const SmartPointer<Array> content = throughStorage(*value.getStorable()->toArray());
            std::unique_ptr<Identifiable> made = GlobalObjectFactory::make(content->getTypeUid(), true);
            SmartPointer<Storable> object(downcast<Storable>(std::move(made)).release());
            object->fromArray(*content, false);
            stored = std::make_unique<StorableValue>(object);
        } else {
            stored = value.duplicate();
        }
        stored->setFlags(value.getFlags());
        if (source.hasId(index))
            copy->addElement(std::move(stored), source.getId(index), Iid::silent());
        else
            copy->addElement(std::move(stored), Iid::silent());
    }
    return copy;
}

} // namespace kvr::base::test
