#pragma once
// The framework's universal container: an ordered list of elements, each owning one
// typed value and optionally carrying an identifier by which it is found. Nested
// arrays form the data tree; every modification is published as an ArrayChange that
// travels to the array's listeners and up the tree.

#include "kvr/Catalogue.h"
#include "kvr/Iid.h"
#include "kvr/base/data/ArrayChange.h"
#include "kvr/base/data/ArrayElement.h"
#include "kvr/base/data/CloneContext.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/base/data/LinkParent.h"
#include "kvr/base/pointer/ReadWriteMutex.h"
#include "kvr/base/pointer/SmartBodyWrapper.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/data/TypeConversionMode.h"
#include "kvr/base/data/ValueContainerBase.h"
#include "kvr/base/pointer/WeakPointer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::base {

class ArrayElementNode;
class ArrayElementReference;
class Reference;
class ReferenceBase;
class Storable;
class Unit;
class ValueType;
class Writer;

namespace detail {
class ArrayIdentifierIndex;
}

// How getReferenceTo makes its reference.
struct ReferenceOptions {
    // The node the reference's path is counted from; null counts from the root of the
    // tree. A base that is not above the array raises "Specified base not found.".
    PathNode* base = nullptr;
    // Link the element at once instead of on first use.
    bool resolve = true;
    // The type the item must have; the element's present type when not given.
    std::optional<TypeInfo> expectedType;
};

// Comparison modes of Array::compare. Any mode other than ByIdentifier pairs the
// elements by position.
enum class ArrayCompareMode : std::int32_t {
    // Every element of the other array needs an identifier that this array has too.
    ByIdentifier = 1,
    ByPosition = 2,
    // By position, the identifiers compared before the values.
    ByPositionAndIdentifier = 3,
};

// Arrays take no lock of their own: callers that share one between threads lock it
// themselves (derived classes use the shared lock slot). Hooks and listeners run on
// the modifying thread, inside the operation; they may read and even modify the
// array. Elements that such a nested modification removes stay allocated until the
// outermost operation on the array has returned, so the outer operation never
// touches a freed element; it stops reporting an element that has left the array.
class Array : public SmartWeakBodyTmpl<Mutex>,
              public LinkParent,
              public ValueContainerBase,
              public EventSender<ArrayChange> {
public:
    static constexpr Uid uid = 0x20018;
    // The value type id of a nested array.
    static constexpr std::int32_t valueType = 151;

    Array();
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    // Deletes the elements; nothing is sent.
    ~Array() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LinkParent::isOfType(u); }
    std::u16string getTypeName() const override { return u"Array"; }
    // The value type Array with the class UID this array represents.
    bool hasTypeInfo() const override { return true; }
    TypeInfo getTypeInfo() const override { return TypeInfo::forClass(typeUid_, valueType); }

    // The sender named by every change of this array; every array draws a new one.
    const Iid& getIid() const { return iid_; }

    // --- housekeeping --------------------------------------------------------------
    std::uint32_t getSize() const { return static_cast<std::uint32_t>(elements_.size()); }
    void reserve(std::uint32_t count);
    // From now on identifiers may repeat; there is no way back.
    void allowDuplicateIds() { uniqueIds_ = false; }
    bool hasUniqueIds() const { return uniqueIds_; }
    // Whether the element is stored with the array; derived arrays may leave elements out.
    virtual bool isElementPersistent(std::uint32_t index) const { return true; }
    // The class UID of the stored object this array represents; 0 for a plain array.
    virtual std::uint32_t getTypeUid() const { return typeUid_; }
    void setTypeUid(std::uint32_t typeUid) { typeUid_ = typeUid; }
    TypeConversionMode getTypeConversionMode() const { return typeConversionMode_; }
    // Answers the previous mode; a different mode is reported as TypeConversionMode.
    TypeConversionMode setTypeConversionMode(TypeConversionMode mode, const Iid& originator);
    // The lock slot shared by copies; empty in a new array and never taken here.
    SmartPointer<SmartBodyWrapper<ReadWriteMutex>> getSharedLock() const;
    void setSharedLock(const SmartPointer<SmartBodyWrapper<ReadWriteMutex>>& lock);
    // Takes the source's lock body, read under the source's guard.
    void shareLock(const Array& source);

    // --- listeners -----------------------------------------------------------------
    template <class Receiver>
    void addListener(Receiver* receiver, bool (Receiver::*callback)(ArrayChange&))
    {
        EventSender<ArrayChange>::addListener(receiver, callback);
    }
    template <class Receiver>
    void removeListener(Receiver* receiver, bool (Receiver::*callback)(ArrayChange&))
    {
        EventSender<ArrayChange>::removeListener(receiver, callback);
    }

    // --- look-ups ------------------------------------------------------------------
    // `function` names the operation under which a failure is reported.
    void checkIndex(std::uint32_t index, const LogNameEntry* function) const;
    // The value of the element with the identifier (identifier index only). Null when
    // there is none and no function is given; with a function, "not found" is raised.
    ValueType* findValue(std::u16string_view id, const LogNameEntry* function) const;
    bool contains(std::u16string_view id) const;
    // The element with the identifier, else the element at the position that the
    // index form "[n]" names; else "not found" under the function (or findElement).
    ArrayElement* findElement(std::u16string_view id, const LogNameEntry* function = nullptr) const;
    // The element at a position; the position is checked.
    ArrayElement* getElement(std::uint32_t index) const;
    // The element's position, renumbering stale cached positions first.
    std::uint32_t positionOf(const ArrayElement& element) const;
    std::uint32_t getIndex(std::u16string_view id) const;

    // The value object itself; it stays owned by the array.
    ValueType* getValue(std::uint32_t index) const;
    ValueType* getValue(std::u16string_view id) const;
    ValueType* getElementOrContainerValue(std::uint32_t index) const;
    std::int32_t getType(std::uint32_t index) const;
    std::int32_t getType(std::u16string_view id) const;
    TypeInfo getTypeInfo(std::uint32_t index) const;
    std::uint16_t getQuantityId(std::uint32_t index) const;
    bool isQuantifiable(std::uint32_t index) const;
    bool hasId(std::uint32_t index) const;
    const std::u16string& getId(std::uint32_t index) const;
    std::uint8_t getFlags(std::uint32_t index) const;
    // Bit 2 of the flags: the element's used mark.
    bool isUsed(std::u16string_view id) const;

    // --- the current element -------------------------------------------------------
    virtual bool hasCurrent() const { return current_ != nullptr; }
    virtual void clearCurrent(const Iid& originator);
    virtual void setCurrent(std::u16string_view id, const Iid& originator);
    virtual void setCurrent(std::uint32_t index, const Iid& originator);
    // Position and identifier of the current element.
    virtual std::uint32_t getIndex() const;
    virtual const std::u16string& getId() const;

    // --- typed access --------------------------------------------------------------
    // By position; by identifier (identifier index only, no index form); with a
    // default for a missing identifier; into an out-parameter with a default. The
    // array's TypeConversionMode decides how a value of another type is treated.
    // There are no out-parameter forms without a default: `out = get...(id)` says it.
    bool getBool(std::uint32_t index) const;
    bool getBool(std::u16string_view id) const;
    bool getBool(std::u16string_view id, bool defaultValue) const;
    void getBool(std::u16string_view id, bool& out, bool defaultValue) const;
    char getChar(std::uint32_t index) const;
    char getChar(std::u16string_view id, char defaultValue) const;
    std::uint8_t getUChar(std::uint32_t index) const;
    std::uint8_t getUChar(std::u16string_view id) const;
    std::uint8_t getUChar(std::u16string_view id, std::uint8_t defaultValue) const;
    void getUChar(std::u16string_view id, std::uint8_t& out, std::uint8_t defaultValue) const;
    char16_t getWChar(std::uint32_t index) const;
    char16_t getWChar(std::u16string_view id) const;
    char16_t getWChar(std::u16string_view id, char16_t defaultValue) const;
    std::int16_t getShort(std::uint32_t index) const;
    std::int16_t getShort(std::u16string_view id) const;
    std::int16_t getShort(std::u16string_view id, std::int16_t& out, std::int16_t defaultValue) const;
    std::int32_t getInt(std::uint32_t index) const;
    std::int32_t getInt(std::u16string_view id) const;
    std::int32_t getInt(std::u16string_view id, std::int32_t defaultValue) const;
    void getInt(std::u16string_view id, std::int32_t& out, std::int32_t defaultValue) const;
    std::uint32_t getUInt(std::uint32_t index) const;
    std::uint32_t getUInt(std::u16string_view id) const;
    std::uint32_t getUInt(std::u16string_view id, std::uint32_t defaultValue) const;
    void getUInt(std::u16string_view id, std::uint32_t& out, std::uint32_t defaultValue) const;
    std::int32_t getLong(std::uint32_t index) const;
    void getLong(std::u16string_view id, std::int32_t& out, std::int32_t defaultValue) const;
    std::uint32_t getULong(std::uint32_t index) const;
    void getULong(std::u16string_view id, std::uint32_t& out, std::uint32_t defaultValue) const;
    float getFloat(std::uint32_t index) const;
    double getDouble(std::uint32_t index) const;
    double getDouble(std::u16string_view id) const;
    double getDouble(std::u16string_view id, double defaultValue) const;
    // The number expressed in `unit`; stored numbers are in their quantity's default unit.
    double getDouble(std::u16string_view id, const Unit& unit) const;
    std::string getString(std::uint32_t index) const;
    std::string getString(std::u16string_view id) const;
    std::u16string getWString(std::uint32_t index) const;
    std::u16string getWString(std::u16string_view id) const;
    std::u16string getWString(std::u16string_view id, const std::u16string& defaultValue) const;
    // Nested arrays and stored objects are shared, not copied.
    SmartPointer<Array> getArray(std::uint32_t index) const;
    SmartPointer<Array> getArray(std::u16string_view id) const;
    SmartPointer<Array> getArray(std::u16string_view id, const SmartPointer<Array>& defaultValue) const;
    SmartPointer<Storable> getStorable(std::uint32_t index) const;
    SmartPointer<Storable> getStorable(std::u16string_view id) const;
    // The reference object of a value, converted by the array's rules; it stays owned
    // by the value.
    Reference* convertToReference(const ValueType& value, const LogNameEntry* function) const;

    // --- modification --------------------------------------------------------------
    // The array owns `value` from the call on: it is deleted when the operation fails
    // or is vetoed. Answers the new position, or -1 when a hook vetoed.
    std::int32_t addElement(std::unique_ptr<ValueType> value, const Iid& originator);
    std::int32_t addElement(std::unique_ptr<ValueType> value, std::u16string_view id, const Iid& originator);
    // Inserts before the element at a present position (so it cannot append).
    void insertValue(std::uint32_t index, std::unique_ptr<ValueType> value, const Iid& originator);
    void insertValue(std::uint32_t index, std::unique_ptr<ValueType> value, std::u16string_view id,
                     const Iid& originator);
    void insertValue(std::uint32_t index, const SmartPointer<Array>& array, const Iid& originator);
    void insertValue(std::uint32_t index, const SmartPointer<Array>& array, std::u16string_view id,
                     const Iid& originator);
    // Replaces the value at a position; with an identifier the element gets it too.
    void setValue(std::uint32_t index, std::unique_ptr<ValueType> value, const Iid& originator);
    void setValue(std::uint32_t index, std::unique_ptr<ValueType> value, std::u16string_view id,
                  const Iid& originator);
    // Replaces the value of the element that findElement finds.
    void setValue(std::u16string_view id, std::unique_ptr<ValueType> value, const Iid& originator);

    void setId(ArrayElement& element, std::u16string_view newId, const Iid& originator);
    void setIdAt(std::uint32_t index, std::u16string_view newId, const Iid& originator);
    virtual void setId(std::u16string_view id, std::u16string_view newId, const Iid& originator);

    virtual void remove(std::uint32_t index, const Iid& originator);
    // Identifier index only, no index form.
    virtual void remove(std::u16string_view id, const Iid& originator);
    void clear(const Iid& originator);
    // False, and nothing happens, for equal positions.
    bool swap(std::uint32_t index1, std::uint32_t index2, const Iid& originator);
    // Converts the value to another type; answers the previous type id.
    std::int32_t setType(std::uint32_t index, std::int32_t type, const Iid& originator);
    std::uint16_t setQuantityId(std::uint32_t index, std::uint16_t quantityId, const Iid& originator);
    std::uint16_t setQuantityId(std::u16string_view id, std::uint16_t quantityId, const Iid& originator);
    void setFlags(std::uint32_t index, std::uint8_t flags, const Iid& originator);
    void setUsed(std::u16string_view id, bool used, const Iid& originator);
    // Merges `updates` into this array by identifier; answers the number of changes.
    virtual std::uint32_t update(const Array& updates, bool add, bool remove, bool ignore, const Iid& originator);

    // Typed adders: a new value of the type (quantity 0, flags 4) appended.
    std::int32_t addNil(const Iid& originator);
    std::int32_t addNil(std::u16string_view id, const Iid& originator);
    std::int32_t addBool(bool value, const Iid& originator);
    std::int32_t addBool(std::u16string_view id, bool value, const Iid& originator);
    std::int32_t addChar(char value, const Iid& originator);
    std::int32_t addUChar(std::uint8_t value, const Iid& originator);
    std::int32_t addUChar(std::u16string_view id, std::uint8_t value, const Iid& originator);
    std::int32_t addWChar(char16_t value, const Iid& originator);
    std::int32_t addWChar(std::u16string_view id, char16_t value, const Iid& originator);
    std::int32_t addShort(std::int16_t value, const Iid& originator);
    std::int32_t addShort(std::u16string_view id, std::int16_t value, const Iid& originator);
    std::int32_t addULong(std::uint32_t value, const Iid& originator);
    std::int32_t addULong(std::u16string_view id, std::uint32_t value, const Iid& originator);
    std::int32_t addInt(std::int32_t value, const Iid& originator);
    std::int32_t addInt(std::u16string_view id, std::int32_t value, const Iid& originator);
    std::int32_t addUInt(std::uint32_t value, const Iid& originator);
    std::int32_t addUInt(std::u16string_view id, std::uint32_t value, const Iid& originator);
    std::int32_t addLong(std::int32_t value, const Iid& originator);
    std::int32_t addLong(std::u16string_view id, std::int32_t value, const Iid& originator);
    std::int32_t addFloat(float value, const Iid& originator);
    std::int32_t addDouble(double value, const Iid& originator);
    std::int32_t addDouble(std::u16string_view id, double value, const Iid& originator);
    // The number given in `unit` is stored in the default unit of the unit's quantity,
    // with that quantity's id.
    std::int32_t addDouble(double value, const Unit& unit, const Iid& originator);
    std::int32_t addDouble(std::u16string_view id, double value, const Unit& unit, const Iid& originator);
    std::int32_t addString(const std::string& value, const Iid& originator);
    std::int32_t addString(std::u16string_view id, const std::string& value, const Iid& originator);
    std::int32_t addWString(const std::u16string& value, const Iid& originator);
    std::int32_t addWString(std::u16string_view id, const std::u16string& value, const Iid& originator);
    std::int32_t addArray(const SmartPointer<Array>& array, const Iid& originator);
    std::int32_t addArray(std::u16string_view id, const SmartPointer<Array>& array, const Iid& originator);
    std::int32_t addStorable(const SmartPointer<Storable>& storable, const Iid& originator);
    std::int32_t addStorable(std::u16string_view id, const SmartPointer<Storable>& storable, const Iid& originator);
    // A reference value holding a clone of the reference, linked like it.
    std::int32_t addReference(std::u16string_view id, const ReferenceBase& reference, const Iid& originator);

    // The add family picks the value class by argument type; texts, also
    // zero-terminated ones, are copied into a String or WString. The framework's
    // 32-bit long types share their C++ types with int: Long and ULong values are
    // added with addLong and addULong.
    std::int32_t add(bool value, const Iid& originator) { return addBool(value, originator); }
    std::int32_t add(char value, const Iid& originator) { return addChar(value, originator); }
    std::int32_t add(unsigned char value, const Iid& originator) { return addUChar(value, originator); }
    std::int32_t add(char16_t value, const Iid& originator) { return addWChar(value, originator); }
    std::int32_t add(short value, const Iid& originator) { return addShort(value, originator); }
    std::int32_t add(int value, const Iid& originator) { return addInt(value, originator); }
    std::int32_t add(unsigned int value, const Iid& originator) { return addUInt(value, originator); }
    std::int32_t add(float value, const Iid& originator) { return addFloat(value, originator); }
    std::int32_t add(double value, const Iid& originator) { return addDouble(value, originator); }
    std::int32_t add(const std::string& value, const Iid& originator) { return addString(value, originator); }
    std::int32_t add(const char* value, const Iid& originator) { return addString(std::string(value), originator); }
    std::int32_t add(const std::u16string& value, const Iid& originator) { return addWString(value, originator); }
    std::int32_t add(const char16_t* value, const Iid& originator)
    {
        return addWString(std::u16string(value), originator);
    }
    std::int32_t add(std::unique_ptr<ValueType> value, const Iid& originator);
    std::int32_t add(const SmartPointer<Array>& array, const Iid& originator) { return addArray(array, originator); }
    std::int32_t add(std::u16string_view id, bool value, const Iid& originator) { return addBool(id, value, originator); }
    std::int32_t add(std::u16string_view id, unsigned char value, const Iid& originator)
    {
        return addUChar(id, value, originator);
    }
    std::int32_t add(std::u16string_view id, char16_t value, const Iid& originator)
    {
        return addWChar(id, value, originator);
    }
    std::int32_t add(std::u16string_view id, short value, const Iid& originator)
    {
        return addShort(id, value, originator);
    }
    std::int32_t add(std::u16string_view id, int value, const Iid& originator) { return addInt(id, value, originator); }
    std::int32_t add(std::u16string_view id, unsigned int value, const Iid& originator)
    {
        return addUInt(id, value, originator);
    }
    std::int32_t add(std::u16string_view id, double value, const Iid& originator)
    {
        return addDouble(id, value, originator);
    }
    std::int32_t add(std::u16string_view id, const std::string& value, const Iid& originator)
    {
        return addString(id, value, originator);
    }
    std::int32_t add(std::u16string_view id, const char* value, const Iid& originator)
    {
        return addString(id, std::string(value), originator);
    }
    std::int32_t add(std::u16string_view id, const std::u16string& value, const Iid& originator)
    {
        return addWString(id, value, originator);
    }
    std::int32_t add(std::u16string_view id, const char16_t* value, const Iid& originator)
    {
        return addWString(id, std::u16string(value), originator);
    }
    std::int32_t add(std::u16string_view id, std::unique_ptr<ValueType> value, const Iid& originator);
    std::int32_t add(std::u16string_view id, const SmartPointer<Array>& array, const Iid& originator)
    {
        return addArray(id, array, originator);
    }

    // Typed setters: a new value stored by position or by identifier. The integer
    // setters with a unit store the number converted into the default unit of the
    // unit's quantity; a number that is then not an integer of the type's range is
    // refused before anything changes.
    void setChar(std::uint32_t index, char value, const Iid& originator);
    void setUChar(std::uint32_t index, std::uint8_t value, const Iid& originator);
    void setUChar(std::uint32_t index, std::uint8_t value, const Unit& unit, const Iid& originator);
    void setWChar(std::uint32_t index, char16_t value, const Iid& originator);
    void setShort(std::uint32_t index, std::int16_t value, const Iid& originator);
    void setShort(std::uint32_t index, std::int16_t value, const Unit& unit, const Iid& originator);
    void setULong(std::uint32_t index, std::uint32_t value, const Iid& originator);
    void setULong(std::uint32_t index, std::uint32_t value, const Unit& unit, const Iid& originator);
    void setInt(std::uint32_t index, std::int32_t value, const Iid& originator);
    void setInt(std::uint32_t index, std::int32_t value, const Unit& unit, const Iid& originator);
    void setInt(std::u16string_view id, std::int32_t value, const Iid& originator);
    void setUInt(std::uint32_t index, std::uint32_t value, const Iid& originator);
    void setUInt(std::uint32_t index, std::uint32_t value, const Unit& unit, const Iid& originator);
    void setUInt(std::u16string_view id, std::uint32_t value, const Iid& originator);
    void setLong(std::uint32_t index, std::int32_t value, const Iid& originator);
    void setLong(std::uint32_t index, std::int32_t value, const Unit& unit, const Iid& originator);
    void setDouble(std::uint32_t index, double value, const Iid& originator);
    void setDouble(std::uint32_t index, double value, const Unit& unit, const Iid& originator);
    void setDouble(std::u16string_view id, double value, const Iid& originator);
    void setDouble(std::u16string_view id, double value, const Unit& unit, const Iid& originator);
    void setBool(std::u16string_view id, bool value, const Iid& originator);
    void setString(std::uint32_t index, const std::string& value, const Iid& originator);
    void setWString(std::uint32_t index, const std::u16string& value, const Iid& originator);
    void setWString(std::u16string_view id, const std::u16string& value, const Iid& originator);
    void setArray(std::uint32_t index, const SmartPointer<Array>& array, const Iid& originator);
    void setArray(std::u16string_view id, const SmartPointer<Array>& array, const Iid& originator);
    void setStorable(std::uint32_t index, const SmartPointer<Storable>& storable, const Iid& originator);
    void setStorable(std::u16string_view id, const SmartPointer<Storable>& storable, const Iid& originator);
    void setReference(std::uint32_t index, const ReferenceBase& reference, const Iid& originator);

    // --- modification brackets of derived classes -----------------------------------
    virtual bool beginModification() { return false; }
    virtual void endModification(bool commit) {}
    virtual void markChanged() {}

    // --- links to elements ----------------------------------------------------------
    // Links pointing at an element (0 for an element that is not a node).
    std::uint32_t getElementLinkCount(std::u16string_view id, std::uint8_t usage) const;
    std::uint32_t getElementLinkCount(std::u16string_view id) const;
    std::uint32_t getElementLinkCount(std::uint32_t index, std::uint8_t usage) const;
    std::uint32_t getElementLinkCount(std::uint32_t index) const;
    // Links pointing at the node that holds this array (0 when no node holds it).
    std::uint32_t getOwnLinkCount(std::uint8_t usage) const;
    std::uint32_t getOwnLinkCount() const;
    // Turns the element at a position into an element node, so that links can point
    // at it; answers the node.
    ArrayElement* makeNode(std::uint32_t index);

    // --- the data tree ---------------------------------------------------------------
    // The element node that the names from `level` on designate below this array;
    // the empty path names the array itself. The last element named becomes a node.
    PathNode* resolvePathFrom(const ItemPath& path, std::uint32_t level) override;
    // A notification from below: ArrayChanges go to the listeners, then everything
    // goes on to the parent.
    void onNotifyBack(Notification& notification) override;
    // Hands a notification to the node that holds this array.
    void notifyParent(Notification& notification);

    // --- sending changes ------------------------------------------------------------
    // Nothing is sent for the silent originator. A change goes to the listeners, then
    // up the tree.
    void sendChange(ArrayChangeSubject subject, const Iid& originator);
    void sendElementChange(ArrayChangeSubject subject, const ArrayElement& element, const Iid& originator);
    // The element now stands at the second position; it came from `firstIndex`.
    void sendSwapChange(const ArrayElement& element, std::uint32_t firstIndex, const Iid& originator);
    // `oldId` is null when the element had no identifier.
    void sendIdChange(const ArrayElement& element, const std::u16string* oldId, const Iid& originator);
    // The change as seen by the links that point at the element.
    void notifyElementLinks(ArrayChangeSubject subject, const ArrayElement& element, const Iid& originator);

    // Whether the array is past the start of its destructor.
    bool isBeingDestroyed() const { return destroying_; }

    // --- copies, comparison and dump -------------------------------------------------
    // Appends copies of the other array's elements in order, identifiers kept; with
    // `deep` nested arrays are copied, otherwise shared.
    void appendArray(const Array& other, bool deep, const Iid& originator);
    // A copy of the whole tree below this array, made by cloneDerived between the
    // clone hooks: nested arrays copied, stored objects deep-cloned, references copied
    // unlinked. The copy shares this array's lock slot and has its unique-identifier
    // rule, type UID, conversion mode and current position; nothing is sent. A copy of
    // another class raises "Clone function is not implemented correctly.".
    SmartPointer<Array> clone(CloneContext& context) const;
    // clone() whose references into the copied subtree point into the copy afterwards;
    // with `collectExternal` the other linked references are linked again at once.
    // Without `allowOutsideBase`, copying a nested array whose references are counted
    // from a base above it logs an internal error (they are re-linked all the same).
    SmartPointer<Array> cloneWithReferences(bool collectExternal, bool allowOutsideBase) const;
    // 0 when equal. -21 / 21: fewer / more elements (with `subset` only fewer counts);
    // -11 / 11: identifiers differ; otherwise the first difference of two values.
    // Nested arrays count as equal unless `deep`.
    int compare(const Array& other, bool subset, bool deep, ArrayCompareMode mode) const;

    // --- moving elements without notification ------------------------------------------
    // Takes the element out as remove() would, but nothing is sent and no link is told;
    // the caller owns it. A node forgets its array.
    std::unique_ptr<ArrayElement> detachElement(std::uint32_t index);
    // Appends an element taken from elsewhere, without hooks, changes or uniqueness
    // test; answers its position. A node names this array as its own.
    std::uint32_t attachElement(std::unique_ptr<ArrayElement> element);

    // --- the place of the array in the tree ---------------------------------------------
    // The array whose element holds this one; empty when no element node holds it.
    SmartPointer<Array> getOwner() const;
    // Position and identifier of the element that holds this array.
    std::uint32_t getOwnIndex() const;
    std::u16string getOwnId() const;
    // Cuts the links that point at the element holding this array.
    void removeOwnLinks();
    // Cuts the links that point at the elements; with `recursive` also those into the
    // arrays that these elements hold.
    void removeAllElementLinks(bool recursive);
    // The element's node; a plain element raises "Value has no links.".
    LinkParent* getElementLink(std::uint32_t index) const;
    LinkParent* getElementLink(std::u16string_view id) const;
    // Hands the notification to every link that points at the element (a valid
    // position); nothing for a plain element.
    void notifyLinksAt(std::uint32_t index, Notification& notification);
    // A new strict reference to the element, counted from the root of the tree or the
    // base of the options.
    std::unique_ptr<ArrayElementReference> getReferenceTo(std::uint32_t index,
                                                          const ReferenceOptions& options = ReferenceOptions());
    // The array that holds the element the path names; "Path not found." otherwise.
    SmartPointer<Array> getHolder(const ItemPath& path);
    // Records in `output` every reference that reaches no item (with `references`) and
    // every Nil value (with `nils`): an Int element named by the element's internal
    // path, holding the value's type id. With `recurse` nested arrays are searched.
    void collectPaths(bool recurse, bool references, bool nils, Array& output);

    // The elements as text, verbose, nested arrays and stored objects indented below
    // their element; CR LF line ends.
    void dump(Writer& writer) const;
    // Positions first up to (not including) last; last 0 or beyond the end means the
    // end. Verbose adds the array's identity lines, addresses and rules.
    void dump(Writer& writer, std::uint32_t indent, bool renumber, std::uint32_t first, std::uint32_t last,
              bool verbose) const;

    // --- value containers ---------------------------------------------------------------
    // The plain array stands for no contained value: it answers none, and the
    // operations that would change or reach one raise "Function not implemented.".
    bool isValueContainer() const override { return false; }
    void setContainerValue(std::unique_ptr<ValueType> value, const Iid& originator) override;
    ValueType* getContainerValue() override { return nullptr; }
    const ValueType* getContainerValue() const override { return nullptr; }
    ValueType* findContainerValue(ValueTypeId type) override { return nullptr; }
    ValueTypeId getContainerValueType() const override { return ValueTypeIds::None; }
    void removeContainerValue(const Iid& originator) override;
    std::unique_ptr<Reference> getReferenceToContainerValue() override;

protected:
    // The copy constructor of clone(): an array like `source` whose values are copies
    // of the source's (see clone()). Derived classes pass the context on.
    Array(const Array& source, CloneContext& context);
    // Makes the copy of this array's own class; every derived class that can be cloned
    // constructs its own type here.
    virtual void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const;

    // --- hooks -------------------------------------------------------------------------
    // Derived classes record, check or refuse changes here. A hook refuses a change by
    // throwing the "Veto array change." exception; the operation then does nothing.
    // `id` is null when the operation carries no identifier.
    virtual void beforeInsert(std::uint32_t index, const ValueType& value, const std::u16string* id,
                              const Iid& originator) {}
    virtual void afterInsert(std::uint32_t index, const Iid& originator) {}
    virtual void beforeAdd(std::uint32_t index, const ValueType& value, const std::u16string* id,
                           const Iid& originator) {}
    virtual void afterAdd(std::uint32_t index, const Iid& originator) {}
    virtual void beforeSet(std::uint32_t index, const ValueType& value, const std::u16string* id,
                           const Iid& originator) {}
    virtual void afterSet(std::uint32_t index, const Iid& originator) {}
    // A link of usage 1, 2, 4 or 5 was added to or removed from an element node.
    virtual void afterLink(std::uint32_t index, const std::u16string* id) {}
    virtual void afterUnlink(std::uint32_t index, const std::u16string* id) {}
    virtual void beforeClone() {}
    virtual void afterClone() {}
    virtual void beforeRelinkReferences();
    virtual void afterRelinkReferences();

private:
    class Scope;
    friend class Scope;

    // A value of the copy: nested arrays cloned with the context, references copied
    // unlinked and recorded in the context, other values deep-cloned.
    static std::unique_ptr<ValueType> copyValue(const ValueType& value, CloneContext& context);
    static int compareElements(const ArrayElement& mine, const ArrayElement& theirs, bool deep,
                               ArrayCompareMode mode);
    ArrayElementNode* getHoldingNode() const;
    // The holding node; "Has no owner." under `function` without one.
    const ArrayElementNode& getValidHoldingNode(const LogNameEntry& function) const;
    static LinkParent* linkOf(ArrayElement& element);
    friend class ArrayElementNode;

    // Moves the identifier into the new element.
    std::int32_t addElement(std::unique_ptr<ValueType> value, std::u16string* id, const Iid& originator);
    void insertValue(std::uint32_t index, std::unique_ptr<ValueType> value, const std::u16string* id,
                     const Iid& originator);
    void setValueAt(std::uint32_t index, std::unique_ptr<ValueType> value, const std::u16string* id,
                    const Iid& originator);
    void removeElement(ArrayElement& element, std::uint32_t index, const Iid& originator);
    std::unique_ptr<ArrayElement> makeElement(std::unique_ptr<ValueType> value, std::int32_t index);
    ArrayElement* replaceByNode(ArrayElement& element, std::uint32_t index);
    // Stores a value without hooks or changes, turning the element into a node if the
    // value needs one.
    void storeValue(std::uint32_t index, std::unique_ptr<ValueType> value);
    // findElement without the exception: null when nothing matches.
    ArrayElement* tryFindElement(std::u16string_view id) const;
    // Renumbers the cached positions from validIndexCount to the end.
    void renumber() const;
    void lowerValidIndexCount(std::uint32_t index);
    // Deletes a removed element, or keeps it until the outermost operation in
    // progress has ended. A quiet element was removed with the silent originator.
    void retire(ArrayElement* element, bool quiet);
    void deleteElement(ArrayElement* element, bool quiet);
    void deleteRetired();
    bool hasListeners() const;
    // Whether anyone could hear of a change: listeners or a parent.
    bool isObserved() const;
    void deliver(ArrayChange& change);
    ValueType& valueAt(std::uint32_t index, const LogNameEntry* function) const;
    template <class T>
    auto convertValue(const ValueType& value, const LogNameEntry* function) const;
    template <class T>
    auto getAt(std::uint32_t index, const LogNameEntry* function) const;
    template <class T>
    auto getById(std::u16string_view id, const LogNameEntry* function) const;
    template <class T, class Default>
    auto getOr(std::u16string_view id, const Default& defaultValue, const LogNameEntry* function) const;
    void setIntegerInUnit(std::uint32_t index, std::int32_t type, double value, const Unit& unit,
                          const LogNameEntry* function, const Iid& originator);
    std::uint32_t updateElement(ArrayElement& element, const ArrayElement& update, bool add, bool remove,
                                bool ignore, const Iid& originator);
    std::uint32_t updateArrayValue(Array& nested, const ArrayElement& update, bool add, bool remove, bool ignore,
                                   const Iid& originator);
    void updateStorableValue(Storable& storable, const ArrayElement& update);

    Iid iid_;
    mutable std::uint32_t validIndexCount_ = 0;
    TypeConversionMode typeConversionMode_ = TypeConversionMode::Convert;
    std::uint32_t typeUid_ = 0;
    std::unique_ptr<detail::ArrayIdentifierIndex> identifierIndex_;
    std::vector<ArrayElement*> elements_;
    mutable Mutex sharedLockGuard_;
    SmartPointer<SmartBodyWrapper<ReadWriteMutex>> sharedLock_;
    bool uniqueIds_ = true;
    bool destroying_ = false;
    ArrayElement* current_ = nullptr;
    // Operations in progress on this array, nested ones included.
    std::uint32_t operationDepth_ = 0;
    // With whether they left silently.
    std::vector<std::pair<ArrayElement*, bool>> retired_;
};

} // namespace kvr::base
