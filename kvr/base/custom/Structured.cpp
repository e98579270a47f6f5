/*
 * Guards the element structure of a settings object when a value is about to be replaced. The
 * present and the new value are compared first, without side effects; the result then decides
 * whether the change passes, goes to a hook of the subclass or is refused with an exception. A new
 * rule therefore needs an entry in the enumeration, a test in the comparison and a case in the
 * switch.
 */
#include "kvr/base/custom/Structured.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

namespace {

using Ids = ValueTypeIds;

// What replacing one value by another means for a fixed structure.
enum class Replacement {
    Accepted,
    NestedArrayClass,
    ReferenceType,
    StorableClass,
    ArrayByReference,
    ReferenceByArray,
    TypeMismatch,
    QuantityMismatch,
};

// The class of the array a value holds; a plain array counts as the Array class.
Uid arrayClassOf(const ValueType& value)
{
    const Uid uid = value.getUid();
    return uid == 0 ? Array::uid : uid;
}

Uid referenceTargetClassOf(const ValueType& value) { return value.getReference()->getTypeInfo().getUid(); }

Replacement classify(const ValueType& current, const ValueType& replacement)
{
    const ValueTypeId oldType = current.getType();
    const ValueTypeId newType = replacement.getType();
    // Nil on either side passes, so an empty element can be filled with any type and a value can
    // be emptied. A number can thus become a string by way of Nil.
    if (oldType == Ids::Nil || newType == Ids::Nil)
        return Replacement::Accepted;
    if (oldType != newType) {
        // An array and a reference may stand in for each other if the array has the class that the
        // reference expects.
        if (oldType == Ids::Array && newType == Ids::Reference)
            return arrayClassOf(current) == referenceTargetClassOf(replacement) ? Replacement::Accepted
                                                                                 : Replacement::ArrayByReference;
        if (oldType == Ids::Reference && newType == Ids::Array)
            return arrayClassOf(replacement) == referenceTargetClassOf(current) ? Replacement::Accepted
                                                                                 : Replacement::ReferenceByArray;
        return Replacement::TypeMismatch;
    }
    // Reached only for equal types, so the exchange of an array for a reference above is not
    // tested for its quantity.
    if (replacement.isQuantifiable() && replacement.getQuantityId() != current.getQuantityId())
        return Replacement::QuantityMismatch;
    switch (newType) {
    case Ids::Array: {
        const Uid oldClass = arrayClassOf(current);
        const Uid newClass = arrayClassOf(replacement);
        // Two plain arrays count as a change as well: the class Array says nothing about the
        // elements inside, so the hook has to judge them.
        return oldClass != newClass || oldClass == Array::uid ? Replacement::NestedArrayClass
                                                               : Replacement::Accepted;
    }
    case Ids::Storable:
        return current.getUid() == replacement.getUid() ? Replacement::Accepted : Replacement::StorableClass;
    case Ids::Reference:
        return referenceTargetClassOf(current) == referenceTargetClassOf(replacement) ? Replacement::Accepted
                                                                                       : Replacement::ReferenceType;
    default:
        // Every other type, the simple ones included, is accepted as it is.
        return Replacement::Accepted;
    }
}

} // namespace

void Structured::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Structured>(copy, context);
}

void Structured::beforeSet(std::uint32_t index, const ValueType& value, const std::u16string* id,
                           const Iid& originator)
{
    if (!isReporting())
        return;
    switch (classify(*getValue(index), value)) {
    case Replacement::Accepted:
        return;
    case Replacement::NestedArrayClass:
        // After a hook returns, the replacement goes ahead; a subclass stops it by throwing.
        onNestedArrayClassChange(index, value, id, originator);
        return;
    case Replacement::ReferenceType:
        onReferenceTypeChange(index, value, id, originator);
        return;
    case Replacement::StorableClass:
        onStorableClassChange(index, value, id, originator);
        return;
    case Replacement::ArrayByReference:
        onArrayReplacedByReference(index, value, id, originator);
        return;
    case Replacement::ReferenceByArray:
        onReferenceReplacedByArray(index, value, id, originator);
        return;
    case Replacement::TypeMismatch:
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_TypesDoNotMatch),
                             KVR_SITE(cat::FNC_beforeSet, cat::CLS_Structured));
    case Replacement::QuantityMismatch:
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_QuantitiesDoNotMatch),
                             KVR_SITE(cat::FNC_beforeSet, cat::CLS_Structured));
    }
}

} // namespace kvr::base
