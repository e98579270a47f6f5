#pragma once
// The base of every typed value. Array elements, parameter values and the members
// that stored objects expose are all values of this family.
//
// Ownership: a value has exactly one owner (an array element, a parameter, a
// reference value) and is never shared; copies are made with duplicate() or clone().
// Objects that a value holds (arrays, stored objects) are shared through counted
// pointers.
//
// The `force` rule of every to- and from- operation (and of fromString, fromWString,
// toArray, fromArray): with `force` false a conversion that would lose information
// (range exceeded, decimals dropped, a number a bool or nil does not accept, an array
// of another shape) raises "Can not convert."; with `force` true the value is cast as
// a plain numeric cast would (truncation toward zero, wrap-around, any non-zero is
// true) and nothing is checked. Text is parsed by kvr::StringConverter with `force` as
// its noThrow flag. A failed from- operation leaves the value unchanged.
//
// Comparison codes of compare(): 0 equal, -2 / +2 this value is smaller / greater,
// -3 / +3 this value's quantity id is smaller / greater (tested before the numbers).
// compareAny() adds -1 / +1 for values of different types (ordered by type id).

#include "kvr/Identifiable.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/data/TypeInfo.h"
#include "kvr/base/data/ValueEnum.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvr::base {

class Array;
class ItemPath;
class PathNode;
class Reference;
class Storable;

class ValueType {
public:
    // Bit 2 (value 4) is set in every new value: the "used" mark of the array element
    // that holds it. Bits 0 and 2 are persistent; no value operation reads the flags.
    static constexpr std::uint8_t defaultFlags = 4;

    // --- the operations of every value, in their fixed order ------------------------
    virtual void fromString(const char* text, bool force) = 0;
    virtual void fromWString(const char16_t* text, bool force) = 0;
    virtual ValueTypeId getType() const = 0;
    // The persistent name of getType() ("Int", "WString", ...).
    virtual const char16_t* getTypeName() const;

    // The base versions raise "Can not convert.".
    virtual bool toBool(bool force) const;
    virtual char toChar(bool force) const;
    virtual std::uint8_t toUChar(bool force) const;
    virtual char16_t toWChar(bool force) const;
    virtual std::int16_t toShort(bool force) const;
    virtual std::uint32_t toULong(bool force) const;
    virtual std::int32_t toInt(bool force) const;
    virtual std::uint32_t toUInt(bool force) const;
    virtual std::int32_t toLong(bool force) const;
    virtual double toDouble(bool force) const;
    virtual float toFloat(bool force) const;
    // Narrow text is Latin-1.
    virtual std::string toString() const = 0;
    virtual std::u16string toWString() const = 0;
    // A new array holding the value (an array value answers the array it holds).
    virtual SmartPointer<Array> toArray(bool force) const;

    // The base versions raise "Can not convert.".
    virtual void fromBool(bool value, bool force);
    virtual void fromChar(char value, bool force);
    virtual void fromShort(std::int16_t value, bool force);
    virtual void fromULong(std::uint32_t value, bool force);
    virtual void fromInt(std::int32_t value, bool force);
    virtual void fromLong(std::int32_t value, bool force);
    virtual void fromDouble(double value, bool force);
    virtual void fromFloat(float value, bool force);
    virtual void fromUChar(std::uint8_t value, bool force);
    virtual void fromUInt(std::uint32_t value, bool force);
    virtual void fromWChar(char16_t value, bool force);
    virtual void fromArray(const SmartPointer<Array>& array, bool force);

    // Raises "Value does not contain a storable." unless the value holds one.
    virtual SmartPointer<Storable> getStorable() const;
    // Raises "Value can not hold storables." unless the value can hold one.
    virtual void setStorable(const SmartPointer<Storable>& storable);
    // The reference a reference value owns (it stays owned by the value); raises
    // "Value does not contain a reference." for every other value.
    virtual Reference* getReference() const;

    virtual ~ValueType();

    // 0 when the value carries no quantity.
    virtual std::uint16_t getQuantityId() const;
    // The class UID of a held array or stored object; 0 for every other value.
    virtual Uid getUid() const;
    // Stores the id without check and answers the previous one; raises "Value is not
    // quantifiable." for values that cannot carry one.
    virtual std::uint16_t setQuantityId(std::uint16_t quantityId);
    virtual bool isQuantifiable() const;
    // True when the value holds a linkable object, so that the array keeps it in an
    // element node.
    virtual bool needsElementNode() const;
    // Points the held linkable object back at `newOwner` when it currently points at
    // `oldOwner`; true when something changed. Values without such an object answer false.
    virtual bool replaceBackwardPointer(PathNode* newOwner, PathNode* oldOwner);
    virtual bool setBackwardPointer(PathNode* owner);
    // The node that `path` (from name `level` on) designates inside the held object,
    // or null.
    virtual PathNode* resolvePathNode(const ItemPath& path, std::uint32_t level) const;

    // A new copy of the same class; the caller owns it.
    virtual std::unique_ptr<ValueType> duplicate() const = 0;
    // A copy that shares the held objects (duplicate() for plain values).
    virtual std::unique_ptr<ValueType> shallowClone() const;
    // A copy with its own deep copy of a held array, made by the array's
    // cloneWithReferences(collectExternal, allowOutsideBase); duplicate() for plain values.
    virtual std::unique_ptr<ValueType> deepClone(bool collectExternal, bool allowOutsideBase) const;
    // A new value of the same class with the class's default content.
    virtual std::unique_ptr<ValueType> newInstance() const = 0;
    // Compares with a value of the same class (a value of another class is the fatal
    // "Pointer downcast fails."); see the codes above.
    virtual int compare(const ValueType& other) const = 0;

    // --- non-virtual members -------------------------------------------------------
    // deepClone(collectExternal, allowOutsideBase) when `deep`, else shallowClone();
    // a copy of another type id raises "Clone function is not implemented correctly.".
    std::unique_ptr<ValueType> clone(bool deep, bool collectExternal = true, bool allowOutsideBase = false) const;
    // {type, 0, uid} for a value that holds an object of a class, else {type, quantity id, 0}.
    TypeInfo getTypeInfo() const;
    // compare() for values of the same type id; otherwise -1 / +1 by type id.
    int compareAny(const ValueType& other) const;

    std::uint8_t getFlags() const { return flags_; }
    void setFlags(std::uint8_t flags) { flags_ = flags; }

protected:
    explicit ValueType(std::uint8_t flags = defaultFlags) : flags_(flags) {}
    ValueType(const ValueType& other) = default;
    ValueType& operator=(const ValueType& other) = default;

private:
    std::uint8_t flags_;
};

} // namespace kvr::base
