/*
 * Gives a value class its behaviour for whatever it does not override: conversions and access to
 * held objects raise an Exception, while queries about quantities, class UIDs and path nodes
 * answer zero, false or null. Cloning, type info and comparison across types are built on top of
 * the virtual operations, so their results follow the overrides of the concrete class.
 */
#include "kvr/base/data/ValueType.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

namespace {

// Being noreturn lets the value-returning operations below end in this call without a return
// statement. The location comes from the caller, so the error names the operation that refused and
// not this helper.
[[noreturn]] void raise(const MessageEntry& message, const LogLocation& location)
{
    throw Exception(LogTextBase(&message), location);
}

#define KVR_CAN_NOT_CONVERT(fnc) raise(cat::MSG_CanNotConvert, KVR_SITE(cat::fnc, cat::CLS_ValueType))

} // namespace

ValueType::~ValueType() = default;

// Goes through the id table, so a class whose getType() answers an id that is missing there must
// override this, or the call raises "Unknown type.".
const char16_t* ValueType::getTypeName() const { return ValueEnum::getTypeName(getType()); }

// The force argument plays no part in these defaults: a forced conversion is refused just like a
// checked one.
bool ValueType::toBool(bool) const { KVR_CAN_NOT_CONVERT(FNC_toBool); }
char ValueType::toChar(bool) const { KVR_CAN_NOT_CONVERT(FNC_toChar); }
std::uint8_t ValueType::toUChar(bool) const { KVR_CAN_NOT_CONVERT(FNC_toUChar); }
char16_t ValueType::toWChar(bool) const { KVR_CAN_NOT_CONVERT(FNC_toWChar); }
std::int16_t ValueType::toShort(bool) const { KVR_CAN_NOT_CONVERT(FNC_toShort); }
std::uint32_t ValueType::toULong(bool) const { KVR_CAN_NOT_CONVERT(FNC_toULong); }
std::int32_t ValueType::toInt(bool) const { KVR_CAN_NOT_CONVERT(FNC_toInt); }
std::uint32_t ValueType::toUInt(bool) const { KVR_CAN_NOT_CONVERT(FNC_toUInt); }
std::int32_t ValueType::toLong(bool) const { KVR_CAN_NOT_CONVERT(FNC_toLong); }
double ValueType::toDouble(bool) const { KVR_CAN_NOT_CONVERT(FNC_toDouble); }
float ValueType::toFloat(bool) const { KVR_CAN_NOT_CONVERT(FNC_toFloat); }
SmartPointer<Array> ValueType::toArray(bool) const { KVR_CAN_NOT_CONVERT(FNC_toArray); }

// Nothing is written before the raise, which keeps the promise that a failed from- operation
// leaves the value unchanged.
void ValueType::fromBool(bool, bool) { KVR_CAN_NOT_CONVERT(FNC_fromBool); }
void ValueType::fromChar(char, bool) { KVR_CAN_NOT_CONVERT(FNC_fromChar); }
void ValueType::fromShort(std::int16_t, bool) { KVR_CAN_NOT_CONVERT(FNC_fromShort); }
void ValueType::fromULong(std::uint32_t, bool) { KVR_CAN_NOT_CONVERT(FNC_fromULong); }
void ValueType::fromInt(std::int32_t, bool) { KVR_CAN_NOT_CONVERT(FNC_fromInt); }
void ValueType::fromLong(std::int32_t, bool) { KVR_CAN_NOT_CONVERT(FNC_fromLong); }
void ValueType::fromDouble(double, bool) { KVR_CAN_NOT_CONVERT(FNC_fromDouble); }
void ValueType::fromFloat(float, bool) { KVR_CAN_NOT_CONVERT(FNC_fromFloat); }
void ValueType::fromUChar(std::uint8_t, bool) { KVR_CAN_NOT_CONVERT(FNC_fromUChar); }
void ValueType::fromUInt(std::uint32_t, bool) { KVR_CAN_NOT_CONVERT(FNC_fromUInt); }
void ValueType::fromWChar(char16_t, bool) { KVR_CAN_NOT_CONVERT(FNC_fromWChar); }
void ValueType::fromArray(const SmartPointer<Array>&, bool) { KVR_CAN_NOT_CONVERT(FNC_fromArray); }

#undef KVR_CAN_NOT_CONVERT

SmartPointer<Storable> ValueType::getStorable() const
{
    raise(cat::MSG_ValueDoesNotContainStorable, KVR_SITE(cat::FNC_getStorable, cat::CLS_ValueType));
}

void ValueType::setStorable(const SmartPointer<Storable>&)
{
    raise(cat::MSG_ValueCanNotHoldStorables, KVR_SITE(cat::FNC_setStorable, cat::CLS_ValueType));
}

Reference* ValueType::getReference() const
{
    raise(cat::MSG_ValueDoesNotContainReference, KVR_SITE(cat::FNC_getReference, cat::CLS_ValueType));
}

std::uint16_t ValueType::getQuantityId() const { return 0; }
// getTypeInfo takes a zero UID as the sign of a plain value, so a class that holds an object has
// to answer a non-zero one.
Uid ValueType::getUid() const { return 0; }

// The getter answers 0 for such a value but the setter raises, so callers ask isQuantifiable()
// first.
std::uint16_t ValueType::setQuantityId(std::uint16_t)
{
    raise(cat::MSG_ValueNotQuantifiable, KVR_SITE(cat::FNC_setQuantityId, cat::CLS_ValueType));
}

bool ValueType::isQuantifiable() const { return false; }
bool ValueType::needsElementNode() const { return false; }
bool ValueType::replaceBackwardPointer(PathNode*, PathNode*) { return false; }
bool ValueType::setBackwardPointer(PathNode*) { return false; }
PathNode* ValueType::resolvePathNode(const ItemPath&, std::uint32_t) const { return nullptr; }

std::unique_ptr<ValueType> ValueType::shallowClone() const { return duplicate(); }
std::unique_ptr<ValueType> ValueType::deepClone(bool, bool) const { return duplicate(); }

std::unique_ptr<ValueType> ValueType::clone(bool deep, bool collectExternal, bool allowOutsideBase) const
{
    std::unique_ptr<ValueType> copy = deep ? deepClone(collectExternal, allowOutsideBase) : shallowClone();
    // The null test comes first because the type test reads the copy. Type ids are compared, not
    // C++ classes: a subclass that inherits duplicate() and keeps its parent's type id passes
    // although the copy is of the parent class.
    if (!copy || copy->getType() != getType())
        raise(cat::MSG_CloneNotImplemented, KVR_SITE(cat::FNC_clone, cat::CLS_ValueType));
    return copy;
}

TypeInfo ValueType::getTypeInfo() const
{
    // The UID takes precedence: when it is non-zero, the quantity id is not asked for and does not
    // appear in the result.
    if (const Uid uid = getUid())
        return TypeInfo::forClass(uid, getType());
    return TypeInfo(getType(), getQuantityId());
}

int ValueType::compareAny(const ValueType& other) const
{
    const ValueTypeId mine = getType();
    const ValueTypeId theirs = other.getType();
    if (mine == theirs)
        return compare(other);
    // The contents play no part once the types differ: an Int of 500 sorts before a Double of 1.5,
    // because 101 is below 121. This also keeps compare() from meeting a value of another class,
    // which it treats as fatal.
    return mine < theirs ? -1 : 1;
}

} // namespace kvr::base
