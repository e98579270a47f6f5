#pragma once
// A list of type information: the types a parameter's value may have, or that a
// container accepts. Copies share one list until one of them changes it.

#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/pointer/SmartBodyWrapper.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/data/TypeInfo.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kvr::base {

// A list object is used by one thread at a time; its copies may live in other threads.
class TypeInfoList : public ArraySupport {
public:
    TypeInfoList();
    explicit TypeInfoList(const TypeInfo& typeInfo);
    TypeInfoList(std::initializer_list<TypeInfo> entries);
    TypeInfoList(const TypeInfoList& other) = default;
    TypeInfoList& operator=(const TypeInfoList& other) = default;
    ~TypeInfoList() override;

    void add(const TypeInfo& typeInfo);
    // Whether an entry equals `typeInfo`; a stored object of unknown class matches
    // no entry, and no argument matches such an entry.
    bool contains(const TypeInfo& typeInfo) const;
    void clear();

    std::uint32_t getCount() const { return static_cast<std::uint32_t>(entries().size()); }
    bool isEmpty() const { return entries().empty(); }
    const std::vector<TypeInfo>& getEntries() const { return entries(); }
    const TypeInfo& get(std::uint32_t index) const { return entries().at(index); }

    // An array that allows repeated identifiers, so that equal entries survive.
    SmartPointer<Array> toArray() const override;
    // One nested array per entry, in order, without identifier.
    void addToArray(Array& array) const override;
    // Replaces the entries by those of the nested arrays; `notify` is not used.
    void fromArray(const Array& array, bool notify = false) override;

    // Whether this list shares its entries with another list.
    bool isShared() const { return !body_->isSingleReferenced(); }

private:
    using Body = SmartBodyWrapperAdvanced<std::vector<TypeInfo>>;

    const std::vector<TypeInfo>& entries() const { return body_->getValue(); }
    std::vector<TypeInfo>& changeableEntries();

    SmartPointer<Body> body_;
};

} // namespace kvr::base
