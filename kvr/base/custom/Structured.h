#pragma once
// A settings object whose element structure is fixed once it is built: a value may
// then be replaced only by one of the same type and quantity. Replacements between
// nested arrays, stored objects and references of different classes are handed to
// hooks that do nothing here.

#include "kvr/base/custom/Customizable.h"

namespace kvr::base {

class Structured : public Customizable {
public:
    static constexpr Uid uid = 0x20035;

    Structured() = default;
    Structured(const Structured& source, CloneOptions& options) : Customizable(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"Structured"; }

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;

    // While the object reports its changes (modified, no modification bracket open),
    // refuses a value of another type with "Types do not match." and one of another
    // quantity with "Quantities do not match.", and calls the hooks below.
    void beforeSet(std::uint32_t index, const ValueType& value, const std::u16string* id,
                   const Iid& originator) override;

    // A nested array replaced by one of another class (or either of them plain).
    virtual void onNestedArrayClassChange(std::uint32_t index, const ValueType& value, const std::u16string* id,
                                          const Iid& originator)
    {
    }
    // A reference replaced by one that expects another class.
    virtual void onReferenceTypeChange(std::uint32_t index, const ValueType& value, const std::u16string* id,
                                       const Iid& originator)
    {
    }
    // A stored object replaced by one of another class.
    virtual void onStorableClassChange(std::uint32_t index, const ValueType& value, const std::u16string* id,
                                       const Iid& originator)
    {
    }
    // A nested array replaced by a reference that expects another class.
    virtual void onArrayReplacedByReference(std::uint32_t index, const ValueType& value, const std::u16string* id,
                                            const Iid& originator)
    {
    }
    // A reference replaced by a nested array of another class than it expected.
    virtual void onReferenceReplacedByArray(std::uint32_t index, const ValueType& value, const std::u16string* id,
                                            const Iid& originator)
    {
    }
};

} // namespace kvr::base
