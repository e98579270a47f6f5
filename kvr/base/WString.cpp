/*
 * Holds wide text as the one stored form and converts it on demand, with StringConverter doing the
 * parsing and formatting. The parsing conversions go through parsed, so that a refusal names this
 * class and the method called. The from methods overwrite the text, and arrays are exchanged as a
 * single wide string element.
 */
#include "kvr/base/WString.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Array.h"
#include "kvr/base/ValueErrors_p.h"

namespace kvr::base {

namespace {

using SC = StringConverter;

// Adds the class name for the error report and passes the callable on unrun, so that
// convertOrRefuse itself runs it and sees its exception.
template <class Conversion>
auto parsed(const LogNameEntry& function, Conversion&& conversion)
{
    return detail::convertOrRefuse(function, cat::CLS_WString, std::forward<Conversion>(conversion));
}

} // namespace

// Widening needs no refusal handling, as each byte has a wide character of the same code; byte
// 0xE9 becomes U+00E9. A null text counts as empty.
void WString::fromString(const char* text, bool) { text_ = SC::toWString(std::string(text ? text : "")); }

// Copies up to the first null character.
void WString::fromWString(const char16_t* text, bool) { text_ = text ? text : u""; }

bool WString::toBool(bool force) const
{
    return parsed(cat::FNC_toBool, [&] { return SC::wstringToBool(text_, force); });
}
char WString::toChar(bool force) const
{
    return parsed(cat::FNC_toChar, [&] { return SC::wstringToChar(text_, force); });
}
std::uint8_t WString::toUChar(bool force) const
{
    return parsed(cat::FNC_toUChar, [&] { return SC::wstringToUChar(text_, force); });
}
char16_t WString::toWChar(bool force) const
{
    return parsed(cat::FNC_toWChar, [&] { return SC::wstringToWChar(text_, force); });
}
std::int16_t WString::toShort(bool force) const
{
    return parsed(cat::FNC_toShort, [&] { return SC::wstringToShort(text_, force); });
}
std::uint32_t WString::toULong(bool force) const
{
    return parsed(cat::FNC_toULong, [&] { return SC::wstringToULong(text_, force); });
}
std::int32_t WString::toInt(bool force) const
{
    return parsed(cat::FNC_toInt, [&] { return SC::wstringToInt(text_, force); });
}
std::uint32_t WString::toUInt(bool force) const
{
    return parsed(cat::FNC_toUInt, [&] { return SC::wstringToUInt(text_, force); });
}
std::int32_t WString::toLong(bool force) const
{
    return parsed(cat::FNC_toLong, [&] { return SC::wstringToLong(text_, force); });
}
double WString::toDouble(bool force) const
{
    // The separator is a fixed point, the same as in String, so both classes read "1.5" alike.
    return parsed(cat::FNC_toDouble, [&] { return SC::wstringToDouble(text_, force, u'.'); });
}
float WString::toFloat(bool force) const
{
    return parsed(cat::FNC_toFloat, [&] { return SC::wstringToFloat(text_, force, u'.'); });
}

// Calls the converter outside parsed, so a character of 256 or more surfaces as the converter's
// own error, without the "Can not convert." around it.
std::string WString::toString() const { return SC::wstringToSingleByteString(text_); }

void WString::fromBool(bool value, bool) { text_ = SC::boolToWString(value); }
void WString::fromChar(char value, bool) { text_ = SC::charToWString(value); }
void WString::fromShort(std::int16_t value, bool) { text_ = SC::shortToWString(value); }
void WString::fromULong(std::uint32_t value, bool) { text_ = SC::ulongToWString(value); }
void WString::fromInt(std::int32_t value, bool) { text_ = SC::intToWString(value); }
void WString::fromLong(std::int32_t value, bool) { text_ = SC::longToWString(value); }
// No digit count is passed here, whereas String::fromDouble asks for 40 digits, so the two classes
// need not give the same text for one number.
void WString::fromDouble(double value, bool) { text_ = SC::doubleToWString(value); }
void WString::fromFloat(float value, bool) { text_ = SC::floatToWString(value); }
void WString::fromUChar(std::uint8_t value, bool) { text_ = SC::ucharToWString(value); }
void WString::fromUInt(std::uint32_t value, bool) { text_ = SC::uintToWString(value); }
void WString::fromWChar(char16_t value, bool) { text_ = SC::wcharToWString(value); }

SmartPointer<Array> WString::toArray(bool) const
{
    auto array = makeSmartPointer<Array>();
    array->addWString(text_, Iid::silent());
    return array;
}

void WString::fromArray(const SmartPointer<Array>& array, bool force)
{
    const Array& source = *array;
    // An empty array has no element 0 to read, so with force it is answered before the read below.
    if (force && source.getSize() == 0) {
        text_.clear();
        return;
    }
    // Testing the size first keeps getType(0) away from an empty array. Without force, a single
    // narrow String element is refused too, since its type differs from typeId.
    if (!force && (source.getSize() != 1 || source.getType(0) != typeId))
        detail::raiseValueError(cat::MSG_CanNotConvert, cat::FNC_fromArray, cat::CLS_WString);
    text_ = source.getWString(0);
}

std::unique_ptr<ValueType> WString::duplicate() const { return std::make_unique<WString>(*this); }
std::unique_ptr<ValueType> WString::newInstance() const { return std::make_unique<WString>(); }

int WString::compare(const ValueType& other) const
{
    const int order = text_.compare(downcast<const WString>(&other)->text_);
    // Orders by UTF-16 code units, not by the rules of a language: "Z" (90) against "a" (97) gives
    // -2. The result is reduced to -2, 0 or 2 because compare promises just a sign.
    return order == 0 ? 0 : (order < 0 ? -2 : 2);
}

} // namespace kvr::base
