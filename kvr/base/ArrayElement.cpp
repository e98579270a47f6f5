/*
 * Holds one array element, an owned value with an index and an optional identifier, and gives it
 * an order and a readable text. The value has a single owner, so takeValue and moveFrom leave
 * their source without one until setValue supplies another. compare and toWString dereference the
 * value and must not be called in that state.
 */
#include "kvr/base/ArrayElement.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/Quantity.h"
#include "kvr/base/ValueType.h"
#include "kvr/base/Array.h"
#include "kvr/base/Writer.h"

namespace kvr::base {

int compareIdentifiers(std::u16string_view a, std::u16string_view b)
{
    // char16_t is unsigned: code units compare as unsigned numbers, a prefix first.
    return a.compare(b);
}

ArrayElement::ArrayElement(std::unique_ptr<ValueType> value, std::int32_t index)
    : value_(std::move(value)), index_(index)
{
}

ArrayElement::~ArrayElement() = default;

void ArrayElement::moveFrom(ArrayElement& other)
{
    // When both elements hold the same object, a move assignment would delete it and keep a
    // dangling pointer; the other element just gives up its hold instead.
    if (other.value_.get() != value_.get())
        value_ = std::move(other.value_);
    else
        (void)other.value_.release();
    id_ = other.id_;
    index_ = other.index_;
}

void ArrayElement::setValue(std::unique_ptr<ValueType> value)
{
    // The parameter would delete the object on return while value_ still points to it, so it has
    // to let go first.
    if (value.get() == value_.get()) {
        (void)value.release();
        return;
    }
    value_ = std::move(value);
}

std::unique_ptr<ValueType> ArrayElement::takeValue()
{
    return std::move(value_);
}

const std::u16string& ArrayElement::getId() const
{
    // Throwing keeps a missing identifier distinct from an empty one; the message carries the
    // index, as there is no name to show.
    if (!id_)
        throw kvr::Exception(kvr::LogText(&cat::MSG_ElementHasNoIdentifier, index_),
                             KVR_SITE(cat::FNC_getId, cat::CLS_ArrayElement));
    return *id_;
}

std::u16string ArrayElement::getIndexText() const
{
    // The cast turns a negative index into a large number: -1 is passed on as 4294967295.
    return kvr::StringConverter::indexToWString(static_cast<std::uint32_t>(index_));
}

int ArrayElement::compareIds(const ArrayElement& other) const
{
    // An element without identifier sorts before one that has it, and two without are equal. The
    // result is -11, 0 or 11, however large the difference found by the string comparison.
    if (!id_)
        return other.id_ ? -11 : 0;
    if (!other.id_)
        return 11;
    const int order = compareIdentifiers(*id_, *other.id_);
    return order == 0 ? 0 : order < 0 ? -11 : 11;
}

int ArrayElement::compare(const ArrayElement& other, bool withIds) const
{
    // Identifiers decide first; values are compared only when these are equal or left out.
    if (withIds) {
        if (const int ids = compareIds(other))
            return ids;
    }
    return value_->compareAny(*other.value_);
}

namespace {

constexpr std::int32_t charType = ValueTypeIds::Char;
constexpr std::int32_t wcharType = ValueTypeIds::WChar;
constexpr std::int32_t longType = ValueTypeIds::Long;
constexpr std::int32_t ulongType = ValueTypeIds::ULong;
constexpr std::int32_t stringType = ValueTypeIds::String;
constexpr std::int32_t wstringType = ValueTypeIds::WString;
constexpr std::int32_t arrayType = ValueTypeIds::Array;
constexpr std::int32_t referenceType = ValueTypeIds::Reference;

} // namespace

std::u16string ArrayElement::toWString(bool detailed) const
{
    // Index 3, identifier name and string value abc give [3], a tab, "name", a tab and = "abc".
    // The detailed form puts L before the identifier and adds the type name in parentheses.
    std::u16string text = u"[" + kvr::StringConverter::intToWString(index_) + u"]";
    if (id_) {
        text += detailed ? u"\tL\"" : u"\t\"";
        text += *id_ + u"\"";
    }
    text += u"\t = ";
    if (detailed)
        text += u"(";

    const ValueType* value = value_.get();
    const std::int32_t type = value->getType();
    if (detailed)
        text += value->getTypeName();
    if (detailed) {
        // Quantity id 0 adds nothing; another id puts the quantity's name behind the type name.
        if (const std::uint16_t quantity = value->getQuantityId())
            text += std::u16string(u", ") + Quantity::getName(quantity);
        text += u")\t ";
    }

    switch (type) {
    case charType:
        text += u"'" + value->toWString() + u"'";
        break;
    case wcharType:
        text += u"L'" + value->toWString() + u"'";
        break;
    case longType:
    case ulongType:
        text += value->toWString() + u"L";
        break;
    case stringType:
        text += u"\"" + value->toWString() + u"\"";
        break;
    case wstringType:
    case referenceType:
        text += u"L\"" + value->toWString() + u"\"";
        break;
    // A nested array shows its size and not its elements, and that only in the detailed form; the
    // short form ends after the equals sign.
    case arrayType:
        if (detailed)
            text += u"Array[" + kvr::StringConverter::uintToWString(value->toArray(false)->getSize()) + u"]";
        break;
    default:
        text += value->toWString();
        break;
    }
    return text;
}

void ArrayElement::dump(Writer& writer, bool detailed) const
{
    writer << toWString(detailed);
}

} // namespace kvr::base
