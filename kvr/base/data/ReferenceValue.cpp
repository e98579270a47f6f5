/*
 * Makes an element stand for the one its reference points at. Conversions and array transfers go
 * through forward, which admits only an ArrayElementReference, marks this value as busy and runs
 * the same operation on the target's value. Text has a second route: for other kinds of reference
 * it sets or gives the path. Quantity questions are answered from the reference's type
 * information, without the forwarding mark.
 */
#include "kvr/base/data/ReferenceValue.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/data/ValueErrors.h"

namespace kvr::base {

namespace {

// Narrow text is Latin-1: each byte is the character of the same code.
std::u16string widen(const char* text)
{
    std::u16string wide;
    // A null text ends the loop at once and gives an empty string. The step through unsigned char
    // matters where char is signed: byte 0xE9 must become 0x00E9, not the sign-extended 0xFFE9.
    for (const char* c = text; c && *c; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return wide;
}

// Keeps the flag set for one scope. The destructor also runs when the operation throws, so a
// refused conversion does not block later ones. A copy would clear the flag too early, hence none
// is allowed.
class ForwardingMark {
public:
    explicit ForwardingMark(bool& flag) : flag_(flag) { flag_ = true; }
    ForwardingMark(const ForwardingMark&) = delete;
    ForwardingMark& operator=(const ForwardingMark&) = delete;
    ~ForwardingMark() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

ReferenceValue::ReferenceValue() : reference_(std::make_unique<Reference>(nullptr, 1)) {}

ReferenceValue::ReferenceValue(const ReferenceBase& reference) : reference_(kvr::downcast<Reference>(reference.clone()))
{
}

// The forwarding flag is not taken over: the copy starts idle even while the source is forwarding.
ReferenceValue::ReferenceValue(const ReferenceValue& other, bool linked)
    : ValueType(other),
      reference_(linked ? kvr::cloneAs(*other.reference_) : kvr::downcast<Reference>(other.reference_->cloneUnlinked()))
{
}

ReferenceValue::~ReferenceValue() = default;

bool ReferenceValue::isElementReference() const
{
    return reference_->isOfType(ArrayElementReference::uid);
}

// Const although writers use it too: the target changes, and the flag is mutable. If A refers to B
// and B to A, A.toInt marks A, B.toInt marks B, and the second A.toInt finds its flag set and
// raises; both marks are cleared as the exception passes.
template <class Operation>
decltype(auto) ReferenceValue::forward(const LogNameEntry& function, Operation&& operation) const
{
    if (!isElementReference() || forwarding_)
        detail::raiseValueError(cat::MSG_InvalidReferenceType, function, cat::CLS_ReferenceValue);
    const ForwardingMark mark(forwarding_);
    return operation(*static_cast<ArrayElementReference&>(*reference_).getValue());
}

void ReferenceValue::fromString(const char* text, bool force)
{
    // The kind is asked first because forward raises for any other kind, where the text is a path.
    if (isElementReference()) {
        forward(cat::FNC_fromString, [&](ValueType& target) { target.fromString(text, force); });
        return;
    }
    reference_->setPath(ItemPath(widen(text)));
}

void ReferenceValue::fromWString(const char16_t* text, bool force)
{
    if (isElementReference()) {
        forward(cat::FNC_fromWString, [&](ValueType& target) { target.fromWString(text, force); });
        return;
    }
    reference_->setPath(ItemPath(std::u16string(text ? text : u"")));
}

// Defines one to/from pair. Each function passes its own catalogue entry, so that a refusal in
// forward names the function that was called here.
#define KVR_REFERENCE_VALUE_TYPE(Type, CppType)                                                                \
    CppType ReferenceValue::to##Type(bool force) const                                                         \
    {                                                                                                          \
        return forward(cat::FNC_to##Type, [&](ValueType& target) { return target.to##Type(force); });          \
    }                                                                                                          \
    void ReferenceValue::from##Type(CppType value, bool force)                                                 \
    {                                                                                                          \
        forward(cat::FNC_from##Type, [&](ValueType& target) { target.from##Type(value, force); });             \
    }

KVR_REFERENCE_VALUE_TYPE(Bool, bool)
KVR_REFERENCE_VALUE_TYPE(Char, char)
KVR_REFERENCE_VALUE_TYPE(UChar, std::uint8_t)
KVR_REFERENCE_VALUE_TYPE(WChar, char16_t)
KVR_REFERENCE_VALUE_TYPE(Short, std::int16_t)
KVR_REFERENCE_VALUE_TYPE(ULong, std::uint32_t)
KVR_REFERENCE_VALUE_TYPE(Int, std::int32_t)
KVR_REFERENCE_VALUE_TYPE(UInt, std::uint32_t)
KVR_REFERENCE_VALUE_TYPE(Long, std::int32_t)
KVR_REFERENCE_VALUE_TYPE(Double, double)
KVR_REFERENCE_VALUE_TYPE(Float, float)
#undef KVR_REFERENCE_VALUE_TYPE

std::string ReferenceValue::toString() const
{
    if (isElementReference())
        return forward(cat::FNC_toString, [](ValueType& target) { return target.toString(); });
    return StringConverter::wstringToSingleByteString(reference_->getPath().toWString());
}

std::u16string ReferenceValue::toWString() const
{
    if (isElementReference())
        return forward(cat::FNC_toWString, [](ValueType& target) { return target.toWString(); });
    return reference_->getPath().toWString();
}

SmartPointer<Array> ReferenceValue::toArray(bool force) const
{
    return forward(cat::FNC_toArray, [&](ValueType& target) { return target.toArray(force); });
}

void ReferenceValue::fromArray(const SmartPointer<Array>& array, bool force)
{
    forward(cat::FNC_fromArray, [&](ValueType& target) { target.fromArray(array, force); });
}

Reference* ReferenceValue::getReference() const
{
    return reference_.get();
}

std::uint16_t ReferenceValue::getQuantityId() const
{
    // hasTypeInfo comes first, so type information is fetched only where there is some. An
    // unlinked reference stays unlinked through both calls.
    return reference_->hasTypeInfo() ? reference_->getTypeInfo().getQuantityId() : 0;
}

bool ReferenceValue::isQuantifiable() const
{
    return reference_->hasTypeInfo();
}

bool ReferenceValue::replaceBackwardPointer(PathNode* newOwner, PathNode* oldOwner)
{
    // Only the expected old owner can be replaced; a reference owned by another node is left
    // alone. The result tells whether the owner changed.
    if (newOwner == oldOwner || reference_->getBackwardPointer() != oldOwner)
        return false;
    reference_->setBackwardPointer(newOwner);
    return true;
}

bool ReferenceValue::setBackwardPointer(PathNode* owner)
{
    if (reference_->getBackwardPointer() == owner)
        return false;
    reference_->setBackwardPointer(owner);
    return true;
}

std::unique_ptr<ValueType> ReferenceValue::duplicate() const
{
    return std::make_unique<ReferenceValue>(*this, true);
}

std::unique_ptr<ValueType> ReferenceValue::newInstance() const
{
    return std::make_unique<ReferenceValue>();
}

int ReferenceValue::compare(const ValueType&) const
{
    detail::raiseValueError(cat::MSG_FunctionNotImplemented, cat::FNC_compare, cat::CLS_ReferenceValue);
}

ValueType* ReferenceValue::getReferencedValue() const
{
    // Can link the reference although this method is const: const covers the pointer held here,
    // not the reference behind it.
    LinkParentBase* item = reference_->tryGetItem();
    return item ? kvr::downcast<ArrayElementNode>(item)->getValue() : nullptr;
}

} // namespace kvr::base
