/*
 * Creates values from a type id and converts one value into another type. The converting make
 * builds an empty target with the first make, reads the source in the source's own type, and hands
 * the result to the target's matching from- operation. The quantity id follows as a separate last
 * step, since the from- calls for numbers carry only the bare number.
 */
#include "kvr/base/data/ValueTypeFactory.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Bool.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Float.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Long.h"
#include "kvr/base/data/Nil.h"
#include "kvr/base/data/Short.h"
#include "kvr/base/data/String.h"
#include "kvr/base/data/UChar.h"
#include "kvr/base/data/UInt.h"
#include "kvr/base/data/ULong.h"
#include "kvr/base/data/ValueErrors.h"
#include "kvr/base/data/WChar.h"
#include "kvr/base/data/WString.h"

namespace kvr::base {

namespace {

// Shared by both make functions, for an unsupported target as well as an unsupported source. Being
// noreturn, it lets the first switch end without a return after it.
[[noreturn]] void refuseType()
{
    detail::raiseValueError(cat::MSG_TypeNotSupported, cat::FNC_make, cat::CLS_ValueTypeFactory);
}

} // namespace

std::unique_ptr<ValueType> ValueTypeFactory::make(ValueTypeId type)
{
    switch (type) {
    case ValueTypeIds::Nil: return std::make_unique<Nil>();
    case ValueTypeIds::Bool: return std::make_unique<Bool>();
    case ValueTypeIds::Char: return std::make_unique<Char>();
    case ValueTypeIds::UChar: return std::make_unique<UChar>();
    case ValueTypeIds::WChar: return std::make_unique<WChar>();
    case ValueTypeIds::Short: return std::make_unique<Short>();
    case ValueTypeIds::Long: return std::make_unique<Long>();
    case ValueTypeIds::ULong: return std::make_unique<ULong>();
    case ValueTypeIds::Float: return std::make_unique<Float>();
    case ValueTypeIds::Int: return std::make_unique<Int>();
    case ValueTypeIds::UInt: return std::make_unique<UInt>();
    case ValueTypeIds::Double: return std::make_unique<Double>();
    case ValueTypeIds::String: return std::make_unique<String>();
    case ValueTypeIds::WString: return std::make_unique<WString>();
    case ValueTypeIds::Array: return std::make_unique<ArrayValue>();
    // Besides 0, Storable (161) and Reference (171), this catches gaps between the ids, such as
    // 61.
    default: refuseType();
    }
}

std::unique_ptr<ValueType> ValueTypeFactory::make(ValueTypeId type, const ValueType& source, bool force)
{
    // An unsupported target type raises here, before the source is read. If a later conversion
    // raises, the unique_ptr releases the half-made target.
    std::unique_ptr<ValueType> target = make(type);
    switch (source.getType()) {
    case ValueTypeIds::Nil: break;
    // Reading a source as its own type needs no forced cast, hence the fixed false. The caller's
    // force decides only what the target accepts: a Double of 2.5 going to Int raises without
    // force and becomes 2 with it.
    case ValueTypeIds::Bool: target->fromBool(source.toBool(false), force); break;
    case ValueTypeIds::Char: target->fromChar(source.toChar(false), force); break;
    case ValueTypeIds::UChar: target->fromUChar(source.toUChar(false), force); break;
    case ValueTypeIds::WChar: target->fromWChar(source.toWChar(false), force); break;
    case ValueTypeIds::Short: target->fromShort(source.toShort(false), force); break;
    case ValueTypeIds::Int: target->fromInt(source.toInt(false), force); break;
    case ValueTypeIds::UInt: target->fromUInt(source.toUInt(false), force); break;
    case ValueTypeIds::Long: target->fromLong(source.toLong(false), force); break;
    case ValueTypeIds::ULong: target->fromULong(source.toULong(false), force); break;
    case ValueTypeIds::Float: target->fromFloat(source.toFloat(false), force); break;
    case ValueTypeIds::Double: target->fromDouble(source.toDouble(false), force); break;
    // The temporary text lives until the end of the statement, so the pointer stays valid while
    // the target parses it.
    case ValueTypeIds::String: target->fromString(source.toString().c_str(), force); break;
    case ValueTypeIds::WString: target->fromWString(source.toWString().c_str(), force); break;
    case ValueTypeIds::Array: target->fromArray(source.toArray(false), force); break;
    default: refuseType();
    }
    // Only a source that carries a quantity passes one on: an array source shares its
    // array with an Array target, and a number target has read its quantity from it.
    if (!source.isQuantifiable())
        return target;
    if (target->getType() == ValueTypeIds::Array) {
        // toArray answers the array that the target itself holds, not a copy, so setting the
        // quantity on it changes the target. The size is tested first because element 0 must exist
        // before it can be asked.
        const SmartPointer<Array> array = target->toArray(false);
        if (array->getSize() != 0 && array->isQuantifiable(0))
            array->setQuantityId(0, source.getQuantityId(), Iid::silent());
    } else if (target->isQuantifiable()) {
        // An Int of 5 with quantity id 3 thus becomes a Double of 5 with quantity id 3. The id is
        // stored without a check, and a target that is not quantifiable simply goes without it.
        target->setQuantityId(source.getQuantityId());
    }
    return target;
}

} // namespace kvr::base
