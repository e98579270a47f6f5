#pragma once
// Copy-and-paste and drag-and-drop payloads: one content, held in up to five forms at
// once (a text, a stored object, an array, a cloneable object and a value).

#include "kvr/Identifiable.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/data/TypeInfoList.h"
#include "kvr/base/data/ValueEnum.h"

#include <memory>
#include <string>

namespace kvr::base {

class Array;
class Storable;
class ValueType;

// Every set operation replaces the whole payload: the forms it does not store are
// removed. Objects and values handed over by pointer belong to the payload from then
// on; the copy forms make their copies first, so that a copy that fails leaves the
// payload as it was.
class TransferableData {
public:
    virtual ~TransferableData() = default;

    virtual void setText(const std::u16string& text) = 0;
    // Empty when no text is held.
    virtual std::u16string getText() const = 0;
    virtual bool hasText() const = 0;
    virtual void setStorable(const SmartPointer<Storable>& storable, const std::u16string& text) = 0;
    // Holds the stored object's checked copy.
    virtual void setStorableCopy(const SmartPointer<Storable>& storable, const std::u16string& text) = 0;
    virtual SmartPointer<Storable> getStorable() const = 0;
    // 0 when none is held.
    virtual Uid getStorableUid() const = 0;
    // A stored object is held and, unless uid is 0, is of that class.
    virtual bool hasStorable(Uid uid) const = 0;
    virtual void setObject(std::unique_ptr<Cloneable> object, const std::u16string& text) = 0;
    virtual void setObjectCopy(const Cloneable& object, const std::u16string& text) = 0;
    // An object is held and: both UIDs are 0, or it is of a non-zero one of them.
    virtual bool hasObject(Uid uid1, Uid uid2) const = 0;
    virtual bool hasObject(Uid uid) const = 0;
    // A checked clone owned by the caller; null when none is held.
    virtual std::unique_ptr<Cloneable> getObjectCopy() const = 0;
    virtual Uid getObjectUid() const = 0;
    virtual void setArrayWithObject(const SmartPointer<Array>& array, std::unique_ptr<Cloneable> object,
                                    const std::u16string& text) = 0;
    virtual void setArray(const SmartPointer<Array>& array, const std::u16string& text) = 0;
    // Deep copies of the array (allowOutsideBase as given).
    virtual void setArrayCopyWithObject(const Array& array, const Cloneable& object, const std::u16string& text,
                                        bool allowOutsideBase) = 0;
    virtual void setArrayCopy(const Array& array, const std::u16string& text, bool allowOutsideBase) = 0;
    // An array is held and, unless uid is 0, is of that class; with `requireBase` no
    // reference anywhere in the array tree may lack a base.
    virtual bool hasArray(Uid uid, bool requireBase) const = 0;
    virtual SmartPointer<Array> getArray() const = 0;
    virtual void setValueWithObject(std::unique_ptr<ValueType> value, std::unique_ptr<Cloneable> object,
                                    const std::u16string& text) = 0;
    // An array value also holds its array, a storable value its stored object, a
    // reference value a copy of its reference (the value's own reference is unlinked,
    // keeping its path); any other value its text form when no text is given.
    virtual void setValue(std::unique_ptr<ValueType> value, const std::u16string& text) = 0;
    virtual void setValueCopyWithObject(const ValueType& value, const Cloneable& object, const std::u16string& text,
                                        bool allowOutsideBase) = 0;
    virtual void setValueCopy(const ValueType& value, const std::u16string& text, bool allowOutsideBase) = 0;
    // A value is held whose type information is one of the accepted ones.
    virtual bool acceptsValue(const TypeInfoList& accepted) const = 0;
    // A value is held and, unless type is 0, is of that value type.
    virtual bool hasValue(ValueTypeId type) const = 0;
    // A deep copy owned by the caller; null when none is held.
    virtual std::unique_ptr<ValueType> getValueCopy() const = 0;
    // Empties the payload (within a set operation: removes the forms it did not store).
    virtual void reset() = 0;
};

// The payload in memory.
class DefaultTransferableData : public TransferableData {
public:
    DefaultTransferableData();
    DefaultTransferableData(const DefaultTransferableData&) = delete;
    DefaultTransferableData& operator=(const DefaultTransferableData&) = delete;
    ~DefaultTransferableData() override;

    void setText(const std::u16string& text) override;
    std::u16string getText() const override;
    bool hasText() const override;
    void setStorable(const SmartPointer<Storable>& storable, const std::u16string& text) override;
    void setStorableCopy(const SmartPointer<Storable>& storable, const std::u16string& text) override;
    SmartPointer<Storable> getStorable() const override;
    Uid getStorableUid() const override;
    bool hasStorable(Uid uid) const override;
    void setObject(std::unique_ptr<Cloneable> object, const std::u16string& text) override;
    void setObjectCopy(const Cloneable& object, const std::u16string& text) override;
    bool hasObject(Uid uid1, Uid uid2) const override;
    bool hasObject(Uid uid) const override;
    std::unique_ptr<Cloneable> getObjectCopy() const override;
    Uid getObjectUid() const override;
    void setArrayWithObject(const SmartPointer<Array>& array, std::unique_ptr<Cloneable> object,
                            const std::u16string& text) override;
    void setArray(const SmartPointer<Array>& array, const std::u16string& text) override;
    void setArrayCopyWithObject(const Array& array, const Cloneable& object, const std::u16string& text,
                                bool allowOutsideBase) override;
    void setArrayCopy(const Array& array, const std::u16string& text, bool allowOutsideBase) override;
    bool hasArray(Uid uid, bool requireBase) const override;
    SmartPointer<Array> getArray() const override;
    void setValueWithObject(std::unique_ptr<ValueType> value, std::unique_ptr<Cloneable> object,
                            const std::u16string& text) override;
    void setValue(std::unique_ptr<ValueType> value, const std::u16string& text) override;
    void setValueCopyWithObject(const ValueType& value, const Cloneable& object, const std::u16string& text,
                                bool allowOutsideBase) override;
    void setValueCopy(const ValueType& value, const std::u16string& text, bool allowOutsideBase) override;
    bool acceptsValue(const TypeInfoList& accepted) const override;
    bool hasValue(ValueTypeId type) const override;
    std::unique_ptr<ValueType> getValueCopy() const override;
    // Clears every form whose keep mark is not set, and clears the marks.
    void reset() override;

private:
    enum Form { TextForm, StorableForm, ArrayForm, ObjectForm, ValueForm, FormCount };

    // The form survives the next reset once.
    void keep(Form form) { clearFlags_[form] = false; }

    std::unique_ptr<std::u16string> text_;
    SmartPointer<Storable> storable_;
    SmartPointer<Array> array_;
    std::unique_ptr<Cloneable> object_;
    std::unique_ptr<ValueType> value_;
    bool clearFlags_[FormCount] = {true, true, true, true, true};
};

} // namespace kvr::base
