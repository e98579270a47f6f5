#pragma once
// The placeholder that the reader of a stored array document puts into an element that
// waits for a nested array, stored object, settings object or reference; the dependency
// list replaces it once the document is read.

#include "kvr/base/data/ValueType.h"
#include "kvr/base/version/ArrayDependencyItem.h"

#include <cstdint>

namespace kvr::base {

class TemporaryValue : public ValueType {
public:
    static constexpr ValueTypeId typeId = 1000;

    // address: the list's key of the awaited array; 0 for a reference.
    TemporaryValue(std::uint32_t address, ArrayDependencyItemType::Enum kind) : address_(address), kind_(kind) {}

    std::uint32_t getAddress() const { return address_; }
    ArrayDependencyItemType::Enum getKind() const { return kind_; }

    // Raise "Can not convert.".
    void fromString(const char* text, bool force) override;
    void fromWString(const char16_t* text, bool force) override;
    ValueTypeId getType() const override { return typeId; }
    const char16_t* getTypeName() const override { return u"*** Temporary ***"; }
    // "SubType = " and the kind in decimal.
    std::string toString() const override;
    std::u16string toWString() const override;
    std::unique_ptr<ValueType> duplicate() const override;
    // Raise "Function not implemented.".
    std::unique_ptr<ValueType> newInstance() const override;
    int compare(const ValueType& other) const override;

private:
    std::uint32_t address_;
    ArrayDependencyItemType::Enum kind_;
};

} // namespace kvr::base
