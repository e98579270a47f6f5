#pragma once
// The value of an element that points at another item of the data tree instead of
// holding a value of its own. Over a reference to an array element it stands for that
// element's value: every conversion reads or writes the target. A reference of any
// other kind only carries its path, as text; its conversions raise "Invalid reference
// type.".

#include "kvr/Catalogue.h"
#include "kvr/base/data/ValueType.h"

#include <memory>

namespace kvr::base {

class Reference;
class ReferenceBase;

class ReferenceValue : public ValueType {
public:
    static constexpr ValueTypeId typeId = ValueTypeIds::Reference;

    // A reference without base, usage kind 1.
    ReferenceValue();
    // Holds a clone of the reference (linked like it), which must be a Reference;
    // anything else is the fatal "Pointer downcast fails.".
    explicit ReferenceValue(const ReferenceBase& reference);
    // With `linked` the copy's reference points at the same item; without, it keeps
    // base and path and resolves again on first use.
    ReferenceValue(const ReferenceValue& other, bool linked = true);
    ReferenceValue& operator=(const ReferenceValue&) = delete;
    ~ReferenceValue() override;

    // Over an element reference: written into the target. Otherwise the text becomes
    // the reference's new path (names separated by "."); `force` is not used.
    void fromString(const char* text, bool force) override;
    void fromWString(const char16_t* text, bool force) override;
    ValueTypeId getType() const override { return typeId; }

    bool toBool(bool force) const override;
    char toChar(bool force) const override;
    std::uint8_t toUChar(bool force) const override;
    char16_t toWChar(bool force) const override;
    std::int16_t toShort(bool force) const override;
    std::uint32_t toULong(bool force) const override;
    std::int32_t toInt(bool force) const override;
    std::uint32_t toUInt(bool force) const override;
    std::int32_t toLong(bool force) const override;
    double toDouble(bool force) const override;
    float toFloat(bool force) const override;
    // Over an element reference: the target's text. Otherwise the path's text (the
    // narrow form refuses characters beyond Latin-1).
    std::string toString() const override;
    std::u16string toWString() const override;
    SmartPointer<Array> toArray(bool force) const override;

    void fromBool(bool value, bool force) override;
    void fromChar(char value, bool force) override;
    void fromShort(std::int16_t value, bool force) override;
    void fromULong(std::uint32_t value, bool force) override;
    void fromInt(std::int32_t value, bool force) override;
    void fromLong(std::int32_t value, bool force) override;
    void fromDouble(double value, bool force) override;
    void fromFloat(float value, bool force) override;
    void fromUChar(std::uint8_t value, bool force) override;
    void fromUInt(std::uint32_t value, bool force) override;
    void fromWChar(char16_t value, bool force) override;
    void fromArray(const SmartPointer<Array>& array, bool force) override;

    // Still owned by the value.
    Reference* getReference() const override;

    // The quantity of the reference's type information, 0 without one.
    std::uint16_t getQuantityId() const override;
    bool isQuantifiable() const override;
    bool needsElementNode() const override { return true; }
    // The reference's owner is the element node that holds the value.
    bool replaceBackwardPointer(PathNode* newOwner, PathNode* oldOwner) override;
    bool setBackwardPointer(PathNode* owner) override;

    // Linked like this one.
    std::unique_ptr<ValueType> duplicate() const override;
    std::unique_ptr<ValueType> newInstance() const override;
    // Raises "Function not implemented.".
    int compare(const ValueType& other) const override;

    // The value of the element that the reference designates now, or null when it
    // designates none (resolving a waiting path; failures give null).
    ValueType* getReferencedValue() const;

private:
    // The target value of an element reference for `function`.
    template <class Operation>
    decltype(auto) forward(const LogNameEntry& function, Operation&& operation) const;
    bool isElementReference() const;

    std::unique_ptr<Reference> reference_;
    // Set while an operation is passed on to the target: a chain of references that
    // leads back here is refused instead of recursing without end.
    mutable bool forwarding_ = false;
};

} // namespace kvr::base
