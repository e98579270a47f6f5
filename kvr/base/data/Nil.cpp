/*
 * Decides what may be turned into nil and makes nil copies and arrays. Each scalar or text method
 * reduces its input to one test and hands the result to requireZero or requireNilText, which raise
 * an error when the test fails without force. A conversion that passes has nothing to store, so it
 * leaves the object as it was.
 */
#include "kvr/base/data/Nil.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ValueErrors.h"

namespace kvr::base {

namespace {

// The caller makes the zero test in its own type, so one helper serves all scalars; function names
// the caller in the error.
void requireZero(bool isZero, bool force, const LogNameEntry& function)
{
    if (!isZero && !force)
        detail::raiseValueError(cat::MSG_CanNotConvert, function, cat::CLS_Nil);
}

// Takes the result of a string comparison, where 0 means equal, not a truth value.
void requireNilText(int comparison, bool force, const LogNameEntry& function)
{
    if (comparison != 0 && !force)
        detail::raiseValueError(cat::MSG_StringDoesNotContainNil, function, cat::CLS_Nil);
}

} // namespace

void Nil::fromString(const char* text, bool force)
{
    // The false asks for a comparison that ignores case, so "NIL" passes too.
    requireNilText(StringConverter::compareStrings(text, "nil", false), force, cat::FNC_fromString);
}

void Nil::fromWString(const char16_t* text, bool force)
{
    requireNilText(StringConverter::compareWStrings(text, u"nil", false), force, cat::FNC_fromWString);
}

void Nil::fromBool(bool value, bool force) { requireZero(!value, force, cat::FNC_fromBool); }
// The character code is tested: '\0' passes, while the digit '0' has code 48 and raises.
void Nil::fromChar(char value, bool force) { requireZero(value == 0, force, cat::FNC_fromChar); }
void Nil::fromShort(std::int16_t value, bool force) { requireZero(value == 0, force, cat::FNC_fromShort); }
void Nil::fromULong(std::uint32_t value, bool force) { requireZero(value == 0, force, cat::FNC_fromULong); }
void Nil::fromInt(std::int32_t value, bool force) { requireZero(value == 0, force, cat::FNC_fromInt); }
void Nil::fromLong(std::int32_t value, bool force) { requireZero(value == 0, force, cat::FNC_fromLong); }
// Nothing is rounded, so 0.3 raises, and so does NaN, which equals no number. Negative zero passes
// because it compares equal to 0.
void Nil::fromDouble(double value, bool force) { requireZero(value == 0, force, cat::FNC_fromDouble); }
void Nil::fromFloat(float value, bool force) { requireZero(value == 0, force, cat::FNC_fromFloat); }
void Nil::fromUChar(std::uint8_t value, bool force) { requireZero(value == 0, force, cat::FNC_fromUChar); }
void Nil::fromUInt(std::uint32_t value, bool force) { requireZero(value == 0, force, cat::FNC_fromUInt); }
void Nil::fromWChar(char16_t value, bool force) { requireZero(value == 0, force, cat::FNC_fromWChar); }

SmartPointer<Array> Nil::toArray(bool) const
{
    auto array = makeSmartPointer<Array>();
    array->addNil(Iid::silent());
    return array;
}

void Nil::fromArray(const SmartPointer<Array>& array, bool force)
{
    // With force the array is not looked at. Otherwise the size is tested first, so getType(0) is
    // asked only of an array with exactly one element.
    if (!force && (array->getSize() != 1 || array->getType(0) != typeId))
        detail::raiseValueError(cat::MSG_CanNotConvert, cat::FNC_fromArray, cat::CLS_Nil);
}

// The copy constructor carries the ValueType part along, while newInstance starts from the
// defaults.
std::unique_ptr<ValueType> Nil::duplicate() const { return std::make_unique<Nil>(*this); }
std::unique_ptr<ValueType> Nil::newInstance() const { return std::make_unique<Nil>(); }

int Nil::compare(const ValueType& other) const
{
    // The other value is expected to be a Nil too; after that there is no content left to compare.
    downcast<const Nil>(&other);
    return 0;
}

} // namespace kvr::base
