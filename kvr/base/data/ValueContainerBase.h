#pragma once
// The interface through which an object that holds values (an array) could stand
// for one contained value. Nothing in the value classes calls it; the plain array
// answers that it is no container.

#include "kvr/Iid.h"
#include "kvr/base/data/ValueEnum.h"

#include <memory>

namespace kvr::base {

class Reference;
class ValueType;

class ValueContainerBase {
public:
    virtual ~ValueContainerBase() = default;

    virtual bool isValueContainer() const = 0;
    virtual void setContainerValue(std::unique_ptr<ValueType> value, const Iid& originator) = 0;
    // The contained value (still owned by the container), or null.
    virtual ValueType* getContainerValue() = 0;
    virtual const ValueType* getContainerValue() const = 0;
    // The contained value when it has the type `type`, else null.
    virtual ValueType* findContainerValue(ValueTypeId type) = 0;
    // The type id of the contained value, 0 when there is none.
    virtual ValueTypeId getContainerValueType() const = 0;
    virtual void removeContainerValue(const Iid& originator) = 0;
    // A new reference to the contained value; the caller owns it.
    virtual std::unique_ptr<Reference> getReferenceToContainerValue() = 0;
};

} // namespace kvr::base
