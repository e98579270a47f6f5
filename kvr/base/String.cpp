/*
 * Holds narrow text as the one stored form and turns it into numbers, characters, wide text or a
 * one-element array on demand, leaving the parsing and formatting to StringConverter. The parsing
 * conversions run inside parsed, which ties a refusal to the name of the calling method, while the
 * from methods replace the text with the number's text form. Arrays are the exception: they are
 * read and filled directly through the Array interface.
 */
#include "kvr/base/String.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Array.h"
#include "kvr/base/ValueErrors_p.h"

namespace kvr::base {

namespace {

using SC = StringConverter;

// The conversion comes as a callable rather than as a finished value, so that it runs inside
// convertOrRefuse and its exception can be caught there and reported under the given function
// name.
template <class Conversion>
auto parsed(const LogNameEntry& function, Conversion&& conversion)
{
    return detail::convertOrRefuse(function, cat::CLS_String, std::forward<Conversion>(conversion));
}

} // namespace

// Reads up to the first null character, so text_ gets no embedded nulls this way, though setText
// can store them.
void String::fromString(const char* text, bool) { text_ = text ? text : ""; }

void String::fromWString(const char16_t* text, bool)
{
    // The assignment happens after the narrowing has returned, so a refused text leaves the old
    // value in place.
    text_ = parsed(cat::FNC_fromWString, [&] { return SC::wstringToSingleByteString(text ? text : u""); });
}

bool String::toBool(bool force) const { return parsed(cat::FNC_toBool, [&] { return SC::stringToBool(text_, force); }); }
char String::toChar(bool force) const { return parsed(cat::FNC_toChar, [&] { return SC::stringToChar(text_, force); }); }
std::uint8_t String::toUChar(bool force) const
{
    return parsed(cat::FNC_toUChar, [&] { return SC::stringToUChar(text_, force); });
}
char16_t String::toWChar(bool force) const
{
    return parsed(cat::FNC_toWChar, [&] { return SC::stringToWChar(text_, force); });
}
std::int16_t String::toShort(bool force) const
{
    return parsed(cat::FNC_toShort, [&] { return SC::stringToShort(text_, force); });
}
std::uint32_t String::toULong(bool force) const
{
    return parsed(cat::FNC_toULong, [&] { return SC::stringToULong(text_, force); });
}
std::int32_t String::toInt(bool force) const { return parsed(cat::FNC_toInt, [&] { return SC::stringToInt(text_, force); }); }
std::uint32_t String::toUInt(bool force) const
{
    return parsed(cat::FNC_toUInt, [&] { return SC::stringToUInt(text_, force); });
}
std::int32_t String::toLong(bool force) const
{
    return parsed(cat::FNC_toLong, [&] { return SC::stringToLong(text_, force); });
}
double String::toDouble(bool force) const
{
    // The decimal separator is fixed to a point here, so "1.5" does not depend on a separator
    // chosen elsewhere.
    return parsed(cat::FNC_toDouble, [&] { return SC::stringToDouble(text_, force, '.'); });
}
float String::toFloat(bool force) const
{
    return parsed(cat::FNC_toFloat, [&] { return SC::stringToFloat(text_, force, '.'); });
}

std::u16string String::toWString() const { return SC::toWString(text_); }

void String::fromBool(bool value, bool) { text_ = SC::boolToString(value); }
void String::fromChar(char value, bool) { text_ = SC::charToString(value); }
void String::fromShort(std::int16_t value, bool) { text_ = SC::shortToString(value); }
void String::fromULong(std::uint32_t value, bool) { text_ = SC::ulongToString(value); }
void String::fromInt(std::int32_t value, bool) { text_ = SC::intToString(value); }
void String::fromLong(std::int32_t value, bool) { text_ = SC::longToString(value); }
void String::fromDouble(double value, bool) { text_ = SC::doubleToString(value, 40); }
void String::fromFloat(float value, bool) { text_ = SC::floatToString(value); }
void String::fromUChar(std::uint8_t value, bool) { text_ = SC::ucharToString(value); }
void String::fromUInt(std::uint32_t value, bool) { text_ = SC::uintToString(value); }
void String::fromWChar(char16_t value, bool) { text_ = SC::wcharToString(value); }

SmartPointer<Array> String::toArray(bool) const
{
    auto array = makeSmartPointer<Array>();
    array->addString(text_, Iid::silent());
    return array;
}

void String::fromArray(const SmartPointer<Array>& array, bool force)
{
    const Array& source = *array;
    // With force an empty array must be caught here, because the read at the end needs an element
    // 0.
    if (force && source.getSize() == 0) {
        text_.clear();
        return;
    }
    // The size is tested first, so getType(0) is not asked of an empty array. Two String elements
    // are refused without force; with force the first one is taken and the second ignored.
    if (!force && (source.getSize() != 1 || source.getType(0) != typeId))
        detail::raiseValueError(cat::MSG_CanNotConvert, cat::FNC_fromArray, cat::CLS_String);
    text_ = source.getString(0);
}

std::unique_ptr<ValueType> String::duplicate() const { return std::make_unique<String>(*this); }
std::unique_ptr<ValueType> String::newInstance() const { return std::make_unique<String>(); }

int String::compare(const ValueType& other) const
{
    // char_traits<char> orders bytes as unsigned numbers.
    const int order = text_.compare(downcast<const String>(&other)->text_);
    // std::string::compare promises just the sign of its result, so it is reduced to -2, 0 or 2.
    // For example, "ab" against "abc" gives -2, and a byte of 233 against "z" (122) gives 2.
    return order == 0 ? 0 : (order < 0 ? -2 : 2);
}

} // namespace kvr::base
