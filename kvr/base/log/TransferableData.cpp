#include "kvr/base/log/TransferableData.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayIterator.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

DefaultTransferableData::DefaultTransferableData() = default;

DefaultTransferableData::~DefaultTransferableData() = default;

void DefaultTransferableData::setText(const std::u16string& text)
{
    keep(TextForm);
    text_ = std::make_unique<std::u16string>(text);
    reset();
}

std::u16string DefaultTransferableData::getText() const { return text_ ? *text_ : std::u16string(); }

bool DefaultTransferableData::hasText() const { return text_ != nullptr; }

void DefaultTransferableData::setStorable(const SmartPointer<Storable>& storable, const std::u16string& text)
{
    keep(StorableForm);
    storable_ = storable;
    setText(text);
}

void DefaultTransferableData::setStorableCopy(const SmartPointer<Storable>& storable, const std::u16string& text)
{
    setStorable(storable->clone(), text);
}

SmartPointer<Storable> DefaultTransferableData::getStorable() const { return storable_; }

Uid DefaultTransferableData::getStorableUid() const { return storable_ ? storable_->getUid() : 0; }

bool DefaultTransferableData::hasStorable(Uid uid) const
{
    return storable_ && (uid == 0 || storable_->isOfType(uid));
}

void DefaultTransferableData::setObject(std::unique_ptr<Cloneable> object, const std::u16string& text)
{
    keep(ObjectForm);
    object_ = std::move(object);
    setText(text);
}

void DefaultTransferableData::setObjectCopy(const Cloneable& object, const std::u16string& text)
{
    setObject(object.clone(), text);
}

bool DefaultTransferableData::hasObject(Uid uid1, Uid uid2) const
{
    if (!object_)
        return false;
    if (uid1 == 0 && uid2 == 0)
        return true;
    return (uid1 != 0 && object_->isOfType(uid1)) || (uid2 != 0 && object_->isOfType(uid2));
}

bool DefaultTransferableData::hasObject(Uid uid) const { return hasObject(uid, 0); }

std::unique_ptr<Cloneable> DefaultTransferableData::getObjectCopy() const
{
    return object_ ? object_->clone() : nullptr;
}

Uid DefaultTransferableData::getObjectUid() const { return object_ ? object_->getUid() : 0; }

void DefaultTransferableData::setArrayWithObject(const SmartPointer<Array>& array, std::unique_ptr<Cloneable> object,
                                                 const std::u16string& text)
{
    keep(ObjectForm);
    object_ = std::move(object);
    setArray(array, text);
}

void DefaultTransferableData::setArray(const SmartPointer<Array>& array, const std::u16string& text)
{
    keep(ArrayForm);
    array_ = array;
    setText(text);
}

void DefaultTransferableData::setArrayCopyWithObject(const Array& array, const Cloneable& object,
                                                     const std::u16string& text, bool allowOutsideBase)
{
    SmartPointer<Array> copy = array.cloneWithReferences(false, allowOutsideBase);
    setArrayWithObject(copy, object.clone(), text);
}

void DefaultTransferableData::setArrayCopy(const Array& array, const std::u16string& text, bool allowOutsideBase)
{
    setArray(array.cloneWithReferences(false, allowOutsideBase), text);
}

bool DefaultTransferableData::hasArray(Uid uid, bool requireBase) const
{
    if (!array_ || (uid != 0 && !array_->isOfType(uid)))
        return false;
    if (!requireBase)
        return true;
    for (NestedArrayIterator reference(array_, ValueTypeIds::Reference, true); !reference.isFinished(); ++reference) {
        if (!reference.getReference()->getBase())
            return false;
    }
    return true;
}

SmartPointer<Array> DefaultTransferableData::getArray() const { return array_; }

void DefaultTransferableData::setValueWithObject(std::unique_ptr<ValueType> value, std::unique_ptr<Cloneable> object,
                                                 const std::u16string& text)
{
    keep(ObjectForm);
    object_ = std::move(object);
    setValue(std::move(value), text);
}

void DefaultTransferableData::setValue(std::unique_ptr<ValueType> value, const std::u16string& text)
{
    keep(ValueForm);
    value_ = std::move(value);
    const ValueType& held = *value_;
    switch (held.getType()) {
    case ValueTypeIds::Array:
        setArray(held.toArray(false), text);
        break;
    case ValueTypeIds::Storable:
        setStorable(held.getStorable(), text);
        break;
    case ValueTypeIds::Reference: {
        // The payload's copy waits to be resolved where it is pasted.
        Reference& reference = *held.getReference();
        if (reference.isLinked())
            reference.unlinkKeepingPath();
        setObjectCopy(reference, text);
        break;
    }
    default:
        setText(text.empty() ? held.toWString() : text);
        break;
    }
}

void DefaultTransferableData::setValueCopyWithObject(const ValueType& value, const Cloneable& object,
                                                     const std::u16string& text, bool allowOutsideBase)
{
    std::unique_ptr<ValueType> copy = value.clone(true, false, allowOutsideBase);
    setValueWithObject(std::move(copy), object.clone(), text);
}

void DefaultTransferableData::setValueCopy(const ValueType& value, const std::u16string& text, bool allowOutsideBase)
{
    setValue(value.clone(true, false, allowOutsideBase), text);
}

bool DefaultTransferableData::acceptsValue(const TypeInfoList& accepted) const
{
    return value_ && accepted.contains(value_->getTypeInfo());
}

bool DefaultTransferableData::hasValue(ValueTypeId type) const
{
    return value_ && (type == 0 || type == value_->getType());
}

std::unique_ptr<ValueType> DefaultTransferableData::getValueCopy() const
{
    return value_ ? value_->clone(true) : nullptr;
}

void DefaultTransferableData::reset()
{
    const auto clears = [this](Form form) {
        const bool clear = clearFlags_[form];
        clearFlags_[form] = true;
        return clear;
    };
    if (clears(TextForm))
        text_.reset();
    if (clears(StorableForm))
        storable_ = nullptr;
    if (clears(ArrayForm))
        array_ = nullptr;
    if (clears(ObjectForm))
        object_.reset();
    if (clears(ValueForm))
        value_.reset();
}

} // namespace kvr::base
