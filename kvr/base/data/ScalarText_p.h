/*
 * Lets code that knows a scalar type only by its ValueTypeId convert it from and to text through
 * one set of static functions. They keep no state and hand the value or text straight to the
 * StringConverter function for that type. The tolerant flag is passed on unchanged, so the
 * converter decides what becomes of text it cannot read.
 */
#pragma once
// The text forms of the scalar types, narrow and wide, by kvr::StringConverter:
// numbers with a decimal point, floating numbers with 40 significant digits.

#include "kvr/StringConverter.h"
#include "kvr/base/data/ValueConverter.h"

#include <string>

namespace kvr::base::detail {

// Declared without a body, so that using an id that has no text form below fails at compile time.
template <ValueTypeId Id>
struct TextForm;

// `read` takes a narrow text (zero-terminated or std::string), `readWide` a wide one;
// `noThrow` is the converter's tolerant flag. The converter's decimal separator is
// the point unless told otherwise.
#define KVR_TEXT_FORM(Id, word)                                                                                \
    template <>                                                                                                \
    struct TextForm<ValueTypeIds::Id> {                                                                        \
        using Type = ScalarType<ValueTypeIds::Id>;                                                             \
        static std::string write(Type value) { return StringConverter::word##ToString(value); }                \
        static std::u16string writeWide(Type value) { return StringConverter::word##ToWString(value); }        \
        template <class Text>                                                                                  \
        static Type read(const Text& text, bool noThrow)                                                       \
        {                                                                                                      \
            return StringConverter::stringTo##Id(text, noThrow);                                 \
        }                                                                                                      \
        template <class Text>                                                                                  \
        static Type readWide(const Text& text, bool noThrow)                                                   \
        {                                                                                                      \
            return StringConverter::wstringTo##Id(text, noThrow);                                \
        }                                                                                                      \
    }

// The id names the reading functions and the lower-case word the writing ones: Int with int gives
// stringToInt and wstringToInt, intToString and intToWString. The word is only pasted into names,
// so it need not be a type, as wchar shows.
KVR_TEXT_FORM(Bool, bool);
KVR_TEXT_FORM(Char, char);
KVR_TEXT_FORM(WChar, wchar);
KVR_TEXT_FORM(UChar, uchar);
KVR_TEXT_FORM(Short, short);
KVR_TEXT_FORM(Int, int);
KVR_TEXT_FORM(UInt, uint);
KVR_TEXT_FORM(Long, long);
KVR_TEXT_FORM(ULong, ulong);
KVR_TEXT_FORM(Float, float);
#undef KVR_TEXT_FORM

// Written out by hand because its narrow writer passes a digit count, which the one-argument call
// in the macro has no room for.
template <>
struct TextForm<ValueTypeIds::Double> {
    using Type = double;
    static std::string write(double value) { return StringConverter::doubleToString(value, 40); }
    static std::u16string writeWide(double value) { return StringConverter::doubleToWString(value); }
    // A template, so that a character pointer and a std::string each reach the converter in their
    // own type.
    template <class Text>
    static double read(const Text& text, bool noThrow)
    {
        return StringConverter::stringToDouble(text, noThrow);
    }
    template <class Text>
    static double readWide(const Text& text, bool noThrow)
    {
        return StringConverter::wstringToDouble(text, noThrow);
    }
};

} // namespace kvr::base::detail
