/*
 * Implements both text classes from one template, choosing the narrow or wide branch at compile
 * time. Numbers pass through parse() and write(), which pick the matching TextForm function for
 * the text type. Reading a number leaves the text alone, while giving one replaces it. The
 * definitions stay in this source file, so the two instantiations at its end supply the code for
 * all users.
 */
#include "kvr/base/data/TextValue.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ScalarText_p.h"
#include "kvr/base/data/String.h"
#include "kvr/base/data/ValueErrors.h"
#include "kvr/base/data/WString.h"

#include <type_traits>

namespace kvr::base {

namespace {

using SC = StringConverter;

// Used with if constexpr, so the branch for the other text type is discarded and need not compile;
// a std::string could not be assigned to a wide text_.
template <class Text>
constexpr bool isNarrow = std::is_same_v<Text, std::string>;

// The class named in error locations, chosen from the type id.
template <ValueTypeId Id>
constexpr const LogNameEntry& classEntry()
{
    if constexpr (Id == ValueTypeIds::String)
        return cat::CLS_String;
    else
        return cat::CLS_WString;
}

// The number that the text reads as.
template <ValueTypeId Number, ValueTypeId Id, class Text>
ScalarType<Number> parse(const Text& text, bool force, const LogNameEntry& function)
{
    // The lambda delays the parsing until convertOrRefuse() runs it, which lets that function turn
    // a failure into the error for this class and operation.
    return detail::convertOrRefuse(function, classEntry<Id>(), [&] {
        if constexpr (isNarrow<Text>)
            return detail::TextForm<Number>::read(text, force);
        else
            return detail::TextForm<Number>::readWide(text, force);
    });
}

// The text form of a number.
template <ValueTypeId Number, class Text>
Text write(ScalarType<Number> value)
{
    if constexpr (isNarrow<Text>)
        return detail::TextForm<Number>::write(value);
    else
        return detail::TextForm<Number>::writeWide(value);
}

} // namespace

#define KVR_TEXT_VALUE template <class Derived, ValueTypeId Id, class Text>
#define KVR_TEXT_CLASS TextValue<Derived, Id, Text>

KVR_TEXT_VALUE
void KVR_TEXT_CLASS::fromString(const char* text, bool)
{
    // Constructing a string from a null pointer is undefined, hence the test. The text ends at the
    // first zero character, so embedded zeros cannot arrive this way.
    const std::string narrow = text ? text : "";
    if constexpr (isNarrow<Text>)
        text_ = narrow;
    else
        text_ = SC::toWString(narrow);
}

KVR_TEXT_VALUE
void KVR_TEXT_CLASS::fromWString(const char16_t* text, bool)
{
    const std::u16string wide = text ? text : u"";
    // The assignment happens only after the narrowing succeeds, so a refusal keeps the old text.
    // Code 233 becomes one byte; code 256 is refused.
    if constexpr (isNarrow<Text>)
        text_ = detail::convertOrRefuse(cat::FNC_fromWString, classEntry<Id>(),
                                        [&] { return SC::wstringToSingleByteString(wide); });
    else
        text_ = wide;
}

KVR_TEXT_VALUE
std::string KVR_TEXT_CLASS::toString() const
{
    if constexpr (isNarrow<Text>)
        return text_;
    else
        return SC::wstringToSingleByteString(text_);
}

KVR_TEXT_VALUE
std::u16string KVR_TEXT_CLASS::toWString() const
{
    if constexpr (isNarrow<Text>)
        return SC::toWString(text_);
    else
        return text_;
}

// Defines one to/from pair by pasting the name into the method, the type id and the error entry:
// Short gives toShort, fromShort and FNC_toShort. Each name therefore has to exist in all three
// places.
#define KVR_NUMBER(Number)                                                                                     \
    KVR_TEXT_VALUE                                                                                             \
    ScalarType<ValueTypeIds::Number> KVR_TEXT_CLASS::to##Number(bool force) const                              \
    {                                                                                                          \
        return parse<ValueTypeIds::Number, Id>(text_, force, cat::FNC_to##Number);                             \
    }                                                                                                          \
    KVR_TEXT_VALUE                                                                                             \
    void KVR_TEXT_CLASS::from##Number(ScalarType<ValueTypeIds::Number> value, bool)                            \
    {                                                                                                          \
        text_ = write<ValueTypeIds::Number, Text>(value);                                                      \
    }

KVR_NUMBER(Bool)
KVR_NUMBER(Char)
KVR_NUMBER(UChar)
KVR_NUMBER(WChar)
KVR_NUMBER(Short)
KVR_NUMBER(ULong)
KVR_NUMBER(Int)
KVR_NUMBER(UInt)
KVR_NUMBER(Long)
KVR_NUMBER(Double)
KVR_NUMBER(Float)
#undef KVR_NUMBER

KVR_TEXT_VALUE
SmartPointer<Array> KVR_TEXT_CLASS::toArray(bool) const
{
    auto array = makeSmartPointer<Array>();
    array->addElement(std::make_unique<Derived>(text_), Iid::silent());
    return array;
}

KVR_TEXT_VALUE
void KVR_TEXT_CLASS::fromArray(const SmartPointer<Array>& array, bool force)
{
    const Array& source = *array;
    // This has to come first: with force the next check is skipped, and element 0 of an empty
    // array would be read.
    if (force && source.getSize() == 0) {
        text_.clear();
        return;
    }
    // The size is tested before the type, so getType(0) is not called on an empty array. With
    // force, an array of three elements passes and only the first is used.
    if (!force && (source.getSize() != 1 || source.getType(0) != Id))
        detail::raiseValueError(cat::MSG_CanNotConvert, cat::FNC_fromArray, classEntry<Id>());
    if constexpr (isNarrow<Text>)
        text_ = source.getString(0);
    else
        text_ = source.getWString(0);
}

KVR_TEXT_VALUE
std::unique_ptr<ValueType> KVR_TEXT_CLASS::duplicate() const
{
    // The cast holds because Derived is the class that inherits from this template; it selects
    // Derived's own copy constructor.
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
}

KVR_TEXT_VALUE
std::unique_ptr<ValueType> KVR_TEXT_CLASS::newInstance() const
{
    return std::make_unique<Derived>();
}

KVR_TEXT_VALUE
int KVR_TEXT_CLASS::compare(const ValueType& other) const
{
    // The character traits of both text types order code units as unsigned numbers.
    const int order = text_.compare(downcast<const Derived>(&other)->getText());
    // The string comparison promises only a sign, so it is reduced to fixed results: "ab" against
    // "abc" gives -2, the reverse 2.
    return order == 0 ? 0 : (order < 0 ? -2 : 2);
}

#undef KVR_TEXT_VALUE
#undef KVR_TEXT_CLASS

// A further text class needs its own line here, or its methods will be missing at link time.
template class TextValue<String, ValueTypeIds::String, std::string>;
template class TextValue<WString, ValueTypeIds::WString, std::u16string>;

} // namespace kvr::base
