/*
 * Implements the scalar value classes once, as a template over the derived class, its type id and
 * its base. Conversions between scalars run through convert, and text through TextForm; both go by
 * way of wrapped, which attaches the called function and the value's class for error reports.
 * Results are assigned to value_ only after the conversion has succeeded, so a refused one leaves
 * the old value. The base decides at compile time whether a quantity id is carried along and
 * compared.
 */
#include "kvr/base/data/ScalarValue.h"

#include "kvr/Exception.h"
#include "kvr/base/data/ArrayAccess.h"
#include "kvr/base/data/Bool.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Float.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Long.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/ScalarText_p.h"
#include "kvr/base/data/Short.h"
#include "kvr/base/data/UChar.h"
#include "kvr/base/data/UInt.h"
#include "kvr/base/data/ULong.h"
#include "kvr/base/data/ValueConverter_p.h"
#include "kvr/base/data/ValueErrors.h"
#include "kvr/base/data/WChar.h"

#include <type_traits>

namespace kvr::base {

namespace {

// The default branch serves Double and gives every path a return. An id added without its own case
// would be reported as Double.
constexpr const LogNameEntry& classEntry(ValueTypeId id)
{
    switch (id) {
    case ValueTypeIds::Bool: return cat::CLS_Bool;
    case ValueTypeIds::Char: return cat::CLS_Char;
    case ValueTypeIds::UChar: return cat::CLS_UChar;
    case ValueTypeIds::WChar: return cat::CLS_WChar;
    case ValueTypeIds::Short: return cat::CLS_Short;
    case ValueTypeIds::Int: return cat::CLS_Int;
    case ValueTypeIds::UInt: return cat::CLS_UInt;
    case ValueTypeIds::Long: return cat::CLS_Long;
    case ValueTypeIds::ULong: return cat::CLS_ULong;
    case ValueTypeIds::Float: return cat::CLS_Float;
    default: return cat::CLS_Double;
    }
}

template <class Conversion>
auto wrapped(const LogNameEntry& function, ValueTypeId id, Conversion&& conversion)
{
    return detail::convertOrRefuse(function, classEntry(id), std::forward<Conversion>(conversion));
}

// ownId is the class to name in an error, which the template arguments alone do not tell: Int's
// toShort converts from its own type, while its fromDouble converts to it, yet both must report
// Int.
template <ValueTypeId From, ValueTypeId To>
ScalarType<To> convert(ScalarType<From> value, bool force, const LogNameEntry& function, ValueTypeId ownId)
{
    return wrapped(function, ownId, [&] { return detail::convertScalar<From, To>(value, force); });
}

} // namespace

#define KVR_SCALAR_VALUE template <class Derived, ValueTypeId Id, class Base>
#define KVR_SCALAR_CLASS ScalarValue<Derived, Id, Base>

KVR_SCALAR_VALUE
void KVR_SCALAR_CLASS::fromString(const char* text, bool force)
{
    // `force` becomes the converter's tolerant flag. Only the number is replaced; a quantity id
    // stays as it was.
    value_ = wrapped(cat::FNC_fromString, Id, [&] { return detail::TextForm<Id>::read(text, force); });
}

KVR_SCALAR_VALUE
void KVR_SCALAR_CLASS::fromWString(const char16_t* text, bool force)
{
    value_ = wrapped(cat::FNC_fromWString, Id, [&] { return detail::TextForm<Id>::readWide(text, force); });
}

KVR_SCALAR_VALUE
std::string KVR_SCALAR_CLASS::toString() const
{
    return detail::TextForm<Id>::write(value_);
}

KVR_SCALAR_VALUE
std::u16string KVR_SCALAR_CLASS::toWString() const
{
    return detail::TextForm<Id>::writeWide(value_);
}

KVR_SCALAR_VALUE
SmartPointer<Array> KVR_SCALAR_CLASS::toArray(bool) const
{
    auto array = makeSmartPointer<Array>();
    // The branch is chosen at compile time, so classes without a quantity need no constructor that
    // takes one.
    if constexpr (std::is_same_v<Base, QuantifiedValue>)
        array->addElement(std::make_unique<Derived>(value_, this->getQuantityId()), Iid::silent());
    else
        array->addElement(std::make_unique<Derived>(value_), Iid::silent());
    return array;
}

// Without force the array must hold exactly one element of this very type. With force neither is
// checked: of three elements the first is taken, and an empty array gives the default value with
// quantity 0. Value and quantity are collected in locals first, so that an exception while reading
// the array leaves this object unchanged.
KVR_SCALAR_VALUE
void KVR_SCALAR_CLASS::fromArray(const SmartPointer<Array>& array, bool force)
{
    const Array& source = *array;
    // A forced read of an empty array gives the reset value.
    Scalar value = Derived::defaultValue;
    std::uint16_t quantityId = 0;
    if (!force || source.getSize() != 0) {
        if (!force && (source.getSize() != 1 || source.getType(0) != Id))
            detail::raiseValueError(cat::MSG_CanNotConvert, cat::FNC_fromArray, classEntry(Id));
        value = detail::ArrayAccess<Id>::get(source, 0);
        quantityId = source.getQuantityId(0);
    }
    value_ = value;
    // Unlike the other from functions, this one replaces the quantity too, even with 0.
    if constexpr (std::is_same_v<Base, QuantifiedValue>)
        this->setQuantityId(quantityId);
}

// The own type is the source here and the target in KVR_FROM; the last argument stays Id in both.
#define KVR_TO(Target)                                                                                         \
    KVR_SCALAR_VALUE                                                                                           \
    ScalarType<ValueTypeIds::Target> KVR_SCALAR_CLASS::to##Target(bool force) const                            \
    {                                                                                                          \
        return convert<Id, ValueTypeIds::Target>(value_, force, cat::FNC_to##Target, Id);                      \
    }
#define KVR_FROM(Source)                                                                                       \
    KVR_SCALAR_VALUE                                                                                           \
    void KVR_SCALAR_CLASS::from##Source(ScalarType<ValueTypeIds::Source> value, bool force)                    \
    {                                                                                                          \
        value_ = convert<ValueTypeIds::Source, Id>(value, force, cat::FNC_from##Source, Id);                   \
    }

KVR_TO(Bool)
KVR_TO(Char)
KVR_TO(UChar)
KVR_TO(WChar)
KVR_TO(Short)
KVR_TO(ULong)
KVR_TO(Int)
KVR_TO(UInt)
KVR_TO(Long)
KVR_TO(Double)
KVR_TO(Float)
KVR_FROM(Bool)
KVR_FROM(Char)
KVR_FROM(Short)
KVR_FROM(ULong)
KVR_FROM(Int)
KVR_FROM(Long)
KVR_FROM(Double)
KVR_FROM(Float)
KVR_FROM(UChar)
KVR_FROM(UInt)
KVR_FROM(WChar)
#undef KVR_TO
#undef KVR_FROM

KVR_SCALAR_VALUE
std::unique_ptr<ValueType> KVR_SCALAR_CLASS::duplicate() const
{
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
}

KVR_SCALAR_VALUE
std::unique_ptr<ValueType> KVR_SCALAR_CLASS::newInstance() const
{
    return std::make_unique<Derived>();
}

KVR_SCALAR_VALUE
int KVR_SCALAR_CLASS::compare(const ValueType& other) const
{
    // A difference in quantity decides before the numbers are looked at. With equal quantities, 3
    // against 5 gives -2, and 5 against 3 gives 2. The other value must be of the same derived
    // class.
    if constexpr (std::is_same_v<Base, QuantifiedValue>) {
        if (const int byQuantity = QuantifiedValue::compare(other))
            return byQuantity;
    }
    using Number = detail::Numeric<Scalar>;
    const auto mine = static_cast<Number>(value_);
    const auto theirs = static_cast<Number>(downcast<const Derived>(&other)->getValue());
    if (mine == theirs)
        return 0;
    return mine < theirs ? -2 : 2; // false for a NaN on either side: +2
}

#undef KVR_SCALAR_VALUE
#undef KVR_SCALAR_CLASS

// The member definitions are visible only in this source file, so each class has to be
// instantiated here for other sources to link. The first three have no quantity; the remaining
// eight do. A further scalar type also needs a TextForm and a case in classEntry.
template class ScalarValue<Bool, ValueTypeIds::Bool, ValueType>;
template class ScalarValue<Char, ValueTypeIds::Char, ValueType>;
template class ScalarValue<WChar, ValueTypeIds::WChar, ValueType>;
template class ScalarValue<UChar, ValueTypeIds::UChar, QuantifiedValue>;
template class ScalarValue<Short, ValueTypeIds::Short, QuantifiedValue>;
template class ScalarValue<Int, ValueTypeIds::Int, QuantifiedValue>;
template class ScalarValue<UInt, ValueTypeIds::UInt, QuantifiedValue>;
template class ScalarValue<Long, ValueTypeIds::Long, QuantifiedValue>;
template class ScalarValue<ULong, ValueTypeIds::ULong, QuantifiedValue>;
template class ScalarValue<Float, ValueTypeIds::Float, QuantifiedValue>;
template class ScalarValue<Double, ValueTypeIds::Double, QuantifiedValue>;

} // namespace kvr::base
