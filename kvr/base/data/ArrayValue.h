#pragma once
// The value that holds an array: how arrays nest in arrays to form the data tree. The
// array is shared through a counted pointer: shallow copies share it, duplicate() and
// deepClone() copy it.

#include "kvr/base/data/CloneContext.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

class ArrayValue : public ValueType {
public:
    static constexpr ValueTypeId typeId = ValueTypeIds::Array;

    // Holds a new empty array.
    ArrayValue();
    // Shares the array (an empty pointer leaves the value without array).
    explicit ArrayValue(const SmartPointer<Array>& array);
    // Shares the other value's array.
    ArrayValue(const ArrayValue& other);
    ~ArrayValue() override;

    SmartPointer<Array> getArray() const;

    // The array is emptied, accepts repeated identifiers from now on, and receives the
    // text as its one element, without identifier.
    void fromString(const char* text, bool force) override;
    void fromWString(const char16_t* text, bool force) override;
    ValueTypeId getType() const override { return typeId; }

    // Without `force` the array must hold exactly one element of the target type, else
    // "Can not convert."; with `force` an empty array gives the zero of the type. Then
    // element 0 is read by the array's typed getter (and its conversion mode).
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
    // Element 0 as text; the empty text for an empty array.
    std::string toString() const override;
    std::u16string toWString() const override;
    // The held array itself, shared.
    SmartPointer<Array> toArray(bool force) const override;

    // The array is emptied, accepts repeated identifiers from now on, and receives the
    // value as its one element of that type, without identifier; `force` is not used.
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
    // The value shares the given array from now on; `force` is not used.
    void fromArray(const SmartPointer<Array>& array, bool force) override;

    // The class UID of the stored object the array was made from; 0 for a plain array.
    Uid getUid() const override;
    bool needsElementNode() const override { return true; }
    // The array's backward pointer names the element node that holds it.
    bool replaceBackwardPointer(PathNode* newOwner, PathNode* oldOwner) override;
    bool setBackwardPointer(PathNode* owner) override;
    PathNode* resolvePathNode(const ItemPath& path, std::uint32_t level) const override;

    // A deep copy: deepClone(true, false).
    std::unique_ptr<ValueType> duplicate() const override;
    // A value sharing the same array.
    std::unique_ptr<ValueType> shallowClone() const override;
    // A value holding its own copy of the array and of every nested array.
    std::unique_ptr<ValueType> deepClone(bool collectExternal, bool allowOutsideBase) const override;
    // A value holding the array's clone made with these options: how nested arrays are
    // copied within one deep copy.
    std::unique_ptr<ArrayValue> cloneWithOptions(CloneContext& options) const;
    std::unique_ptr<ValueType> newInstance() const override;
    // The whole arrays position by position: element counts first (-21 / 21), then
    // identifiers (-11 / 11), then the values (nested arrays recursively).
    int compare(const ValueType& other) const override;
    // The held array's class identity.
    virtual bool isOfType(Uid uid) const;

private:
    // Empties the array for a value of its own and allows repeated identifiers.
    Array& resetArray();

    SmartPointer<Array> array_;
};

} // namespace kvr::base
