/*
 * Holds one array element's value, identifier and cached position, and provides its order and its
 * text. The value has a single owner, so replacing, moving and taking it pass ownership
 * explicitly. Comparison puts identifiers before values when asked to, and toWString follows a
 * reference to its target before it picks the decoration for the type.
 */
#include "kvr/base/data/ArrayElement.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/Writer.h"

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
    // If both elements hold the same object, the other one just lets go of it; otherwise two
    // owners would delete it.
    if (other.value_.get() != value_.get())
        value_ = std::move(other.value_);
    else
        (void)other.value_.release();
    // The identifier is copied, so the other element keeps its own. Whether this element is
    // attached does not change.
    id_ = other.id_;
    index_ = other.index_;
}

void ArrayElement::setValue(std::unique_ptr<ValueType> value)
{
    // The argument and value_ own the same object here. Without the release, the argument would
    // delete it on return and leave value_ dangling.
    if (value.get() == value_.get()) {
        (void)value.release();
        return;
    }
    value_ = std::move(value);
}

std::unique_ptr<ValueType> ArrayElement::takeValue()
{
    // Leaves the element without a value; toWString and compare need one, so a new value has to be
    // set before they are called.
    return std::move(value_);
}

const std::u16string& ArrayElement::getId() const
{
    if (!id_)
        throw kvr::Exception(kvr::LogText(&cat::MSG_ElementHasNoIdentifier, index_),
                             KVR_SITE(cat::FNC_getId, cat::CLS_ArrayElement));
    return *id_;
}

std::u16string ArrayElement::getIndexText() const
{
    return kvr::StringConverter::indexToWString(static_cast<std::uint32_t>(index_));
}

int ArrayElement::compareIds(const ArrayElement& other) const
{
    if (!id_)
        return other.id_ ? -11 : 0;
    if (!other.id_)
        return 11;
    const int order = compareIdentifiers(*id_, *other.id_);
    // Reduces the comparison to -11, 0 or 11, so callers can rely on fixed numbers: a against b
    // gives -11.
    return order == 0 ? 0 : order < 0 ? -11 : 11;
}

int ArrayElement::compare(const ArrayElement& other, bool withIds) const
{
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
    // Appended piece by piece: concatenations with a literal in front trip a false
    // overlap warning of the optimiser.
    std::u16string text(u"[");
    text.append(kvr::StringConverter::intToWString(index_)).append(u"]");
    if (id_)
        text.append(detailed ? u"\tL\"" : u"\t\"").append(*id_).append(u"\"");
    text.append(u"\t = ");

    const ValueType* value = value_.get();
    if (detailed)
        text.append(u"(");
    // From here on value may be replaced by the reference's target, so the quantity and the
    // decoration below describe the target, while the type text comes from the reference.
    if (value->getType() == referenceType) {
        // A reference is shown as its target's value, typed by what it expects.
        const Reference* reference = value->getReference();
        if (detailed) {
            if (reference->hasTypeInfo())
                text.append(ValueEnum::getTypeName(reference->getTypeInfo().getType())).append(u" &");
            else
                text.append(u"Reference");
        }
        const ValueType* target = kvr::downcast<const ReferenceValue>(value)->getReferencedValue();
        // Without a target there is no value to print, so the text ends here with the path that
        // could not be followed.
        if (!target)
            return text.append(u") Invalid Link: '").append(reference->getPath().toWString()).append(u"'\r\n");
        value = target;
    } else if (detailed) {
        text.append(value->getTypeName());
    }
    const std::int32_t type = value->getType();
    if (detailed) {
        // A quantity id of 0 means none and adds nothing.
        if (const std::uint16_t quantity = value->getQuantityId())
            text.append(u", ").append(Quantity::getName(quantity));
        text.append(u")\t ");
    }

    // Copies the value pointer as it stands now, so it has to come after the reference was
    // followed.
    const auto enclosed = [&text, value](const char16_t* open, const char16_t* close) {
        text.append(open).append(value->toWString()).append(close);
    };
    // At position 2 with identifier x, a Long 5 reads [2], "x", = 5L with tabs between when not
    // detailed.
    switch (type) {
    case charType:
        enclosed(u"'", u"'");
        break;
    case wcharType:
        enclosed(u"L'", u"'");
        break;
    case longType:
    case ulongType:
        enclosed(u"", u"L");
        break;
    case stringType:
        enclosed(u"\"", u"\"");
        break;
    case wstringType:
    case referenceType:
        enclosed(u"L\"", u"\"");
        break;
    case arrayType:
        // The short form prints nothing for an array; the detailed one gives its size, such as
        // Array[3], and 0 when there is no array behind the value.
        if (detailed) {
            const SmartPointer<Array> nested = value->toArray(false);
            text.append(u"Array[").append(kvr::StringConverter::uintToWString(nested ? nested->getSize() : 0)).append(u"]");
        }
        break;
    default:
        text.append(value->toWString());
        break;
    }
    return text;
}

void ArrayElement::dump(Writer& writer, bool detailed) const
{
    writer << toWString(detailed);
}

} // namespace kvr::base
