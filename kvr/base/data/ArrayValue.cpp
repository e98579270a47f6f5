/*
 * Lets a shared array stand as one value among the scalar ones. Reading a scalar takes element 0;
 * writing one empties the array and stores the value as its sole element. Questions about class,
 * path and parent are passed on to the array, so no owner is kept here. Copies either share the
 * pointer or clone the array.
 */
#include "kvr/base/data/ArrayValue.h"

#include "kvr/base/data/ArrayAccess.h"
#include "kvr/base/data/ValueErrors.h"

namespace kvr::base {

namespace {

template <ValueTypeId Id>
ScalarType<Id> readElement(const Array& array, bool force, const LogNameEntry& function)
{
    // With force, an array of three elements simply gives its first. Without it, an empty array,
    // one of two elements, or a single Int read through toBool ends in the conversion error.
    if (force) {
        if (array.getSize() == 0)
            return ScalarType<Id>(0);
    } else if (array.getSize() != 1 || array.getType(0) != Id) {
        detail::raiseValueError(cat::MSG_CanNotConvert, function, cat::CLS_ArrayValue);
    }
    return detail::ArrayAccess<Id>::get(array, 0);
}

} // namespace

ArrayValue::ArrayValue() : array_(makeSmartPointer<Array>()) {}
ArrayValue::ArrayValue(const SmartPointer<Array>& array) : array_(array) {}
ArrayValue::ArrayValue(const ArrayValue& other) = default;
ArrayValue::~ArrayValue() = default;

SmartPointer<Array> ArrayValue::getArray() const { return array_; }

Array& ArrayValue::resetArray()
{
    Array& array = *array_;
    // The array is emptied in place and not replaced, so other values sharing it see the new
    // content too.
    array.clear(Iid::silent());
    array.allowDuplicateIds();
    return array;
}

// A null pointer is stored as an empty text, so the array still gets its one element.
void ArrayValue::fromString(const char* text, bool) { resetArray().addString(text ? text : "", Iid::silent()); }

void ArrayValue::fromWString(const char16_t* text, bool)
{
    resetArray().addWString(text ? text : u"", Iid::silent());
}

// Generates one pair of conversions, for example toBool and fromBool. The name passed in must also
// exist in ValueTypeIds and, with FNC_to in front, in the catalogue.
#define KVR_ARRAY_VALUE_TYPE(Type)                                                                             \
    ScalarType<ValueTypeIds::Type> ArrayValue::to##Type(bool force) const                                      \
    {                                                                                                          \
        return readElement<ValueTypeIds::Type>(*array_, force, cat::FNC_to##Type);                             \
    }                                                                                                          \
    void ArrayValue::from##Type(ScalarType<ValueTypeIds::Type> value, bool)                                    \
    {                                                                                                          \
        detail::ArrayAccess<ValueTypeIds::Type>::add(resetArray(), value);                                     \
    }

KVR_ARRAY_VALUE_TYPE(Bool)
KVR_ARRAY_VALUE_TYPE(Char)
KVR_ARRAY_VALUE_TYPE(UChar)
KVR_ARRAY_VALUE_TYPE(WChar)
KVR_ARRAY_VALUE_TYPE(Short)
KVR_ARRAY_VALUE_TYPE(ULong)
KVR_ARRAY_VALUE_TYPE(Int)
KVR_ARRAY_VALUE_TYPE(UInt)
KVR_ARRAY_VALUE_TYPE(Long)
KVR_ARRAY_VALUE_TYPE(Double)
KVR_ARRAY_VALUE_TYPE(Float)
#undef KVR_ARRAY_VALUE_TYPE

std::string ArrayValue::toString() const { return array_->getSize() == 0 ? std::string() : array_->getString(0); }

std::u16string ArrayValue::toWString() const
{
    return array_->getSize() == 0 ? std::u16string() : array_->getWString(0);
}

SmartPointer<Array> ArrayValue::toArray(bool) const { return array_; }

// Only this value changes over; others that shared the former array keep it.
void ArrayValue::fromArray(const SmartPointer<Array>& array, bool) { array_ = array; }

Uid ArrayValue::getUid() const { return array_->getTypeUid(); }

bool ArrayValue::replaceBackwardPointer(PathNode* newOwner, PathNode* oldOwner)
{
    // The parent changes only if the array still names oldOwner. Several values may share one
    // array, so a node that lets go with (nullptr, this) cannot wipe out another node's claim. The
    // result tells whether the pointer was changed.
    if (newOwner == oldOwner || array_->getBackwardPointer() != oldOwner)
        return false;
    array_->setBackwardPointer(newOwner);
    return true;
}

bool ArrayValue::setBackwardPointer(PathNode* owner)
{
    if (array_->getBackwardPointer() == owner)
        return false;
    array_->setBackwardPointer(owner);
    return true;
}

PathNode* ArrayValue::resolvePathNode(const ItemPath& path, std::uint32_t level) const
{
    return array_->resolvePathFrom(path, level);
}

std::unique_ptr<ValueType> ArrayValue::duplicate() const { return deepClone(true, false); }

std::unique_ptr<ValueType> ArrayValue::shallowClone() const { return std::make_unique<ArrayValue>(*this); }

std::unique_ptr<ValueType> ArrayValue::deepClone(bool collectExternal, bool allowOutsideBase) const
{
    auto copy = std::make_unique<ArrayValue>(array_->cloneWithReferences(collectExternal, allowOutsideBase));
    // The constructor takes only the array, so the flags have to be carried over separately.
    copy->setFlags(getFlags());
    return copy;
}

std::unique_ptr<ArrayValue> ArrayValue::cloneWithOptions(CloneContext& options) const
{
    auto copy = std::make_unique<ArrayValue>(array_->clone(options));
    copy->setFlags(getFlags());
    return copy;
}

std::unique_ptr<ValueType> ArrayValue::newInstance() const { return std::make_unique<ArrayValue>(); }

int ArrayValue::compare(const ValueType& other) const
{
    // The other value must itself be an ArrayValue; a scalar is not converted for the comparison.
    return array_->compare(*downcast<const ArrayValue>(&other)->array_, false, true,
                           ArrayCompareMode::ByPositionAndIdentifier);
}

bool ArrayValue::isOfType(Uid uid) const { return array_->isOfType(uid); }

} // namespace kvr::base
