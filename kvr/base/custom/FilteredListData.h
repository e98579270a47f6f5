#pragma once
// The settings object behind a filtered list: its additions and removals take its lock.

#include "kvr/base/custom/Customizable.h"

namespace kvr::base {

class ReferenceBase;

class FilteredListData : public Customizable {
public:
    static constexpr Uid uid = 0x2004c;

    FilteredListData() = default;
    FilteredListData(const FilteredListData& source, CloneOptions& options) : Customizable(source, options) {}
    // Removes every element before the object goes.
    ~FilteredListData() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"FilteredListData"; }

    using Customizable::remove;
    void remove(std::uint32_t index, const Iid& originator) override;
    virtual std::int32_t addArray(std::u16string_view id, const SmartPointer<Array>& array, const Iid& originator);
    virtual std::int32_t addReference(std::u16string_view id, const ReferenceBase& reference, const Iid& originator);

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

// A settings object that lists the elements of other lists that pass a filter. Only
// the two operations that its parameter needs are defined here.
class FilteredList : public Customizable {
public:
    // The types of the elements the list accepts.
    virtual TypeInfoList getAcceptedTypes() const = 0;
};

} // namespace kvr::base
