#pragma once
// The notification of one modification of an array.

#include "kvr/base/data/CompositeNotification.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kvr::base {

// What happened; the names are the texts of the change's description.
enum class ArrayChangeSubject : std::int32_t {
    General = 0,
    Add = 1,
    Insert = 2,
    Value = 3,
    Quantity = 4,
    Remove = 5,
    Type = 6,
    Swap = 7,
    Id = 8,
    TypeConversionMode = 9,
    Size = 10,
    Clear = 11,
    Update = 12,
    Link = 13,
    Unlink = 14,
    Current = 15,
    Flags = 16,
};

// "Add", "Value", ...; a value outside the table as its signed number.
std::u16string arrayChangeSubjectName(ArrayChangeSubject subject);

class ArrayChange : public CompositeNotification {
public:
    static constexpr Uid uid = 0x2002b;

    // No element fields. With `needsAdjustment` the first element node on the way up
    // fills in its own position and identifier.
    ArrayChange(ArrayChangeSubject subject, const Iid& sender, const Iid& originator, bool needsAdjustment = false);
    ArrayChange(ArrayChangeSubject subject, const Iid& sender, std::int32_t index1, std::int32_t index2,
                const Iid& originator);
    // `id` may be null: the element has no identifier.
    ArrayChange(ArrayChangeSubject subject, const Iid& sender, std::int32_t index1, const std::u16string* id,
                const Iid& originator);
    ArrayChange(ArrayChangeSubject subject, const Iid& sender, std::int32_t index1, const std::u16string* id1,
                const std::u16string* id2, const Iid& originator);
    ArrayChange(const ArrayChange& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CompositeNotification::isOfType(u); }
    std::u16string getTypeName() const override { return u"ArrayChange"; }

    ArrayChangeSubject getSubject() const { return subject_; }
    // -1 when none.
    std::int32_t getIndex1() const { return index1_; }
    std::int32_t getIndex2() const { return index2_; }
    // Null when none.
    const std::u16string* getId1() const { return id1_ ? &*id1_ : nullptr; }
    const std::u16string* getId2() const { return id2_ ? &*id2_ : nullptr; }
    bool needsAdjustment() const { return needsAdjustment_; }

    // Names the element of the array that receives the change.
    void setIndexAndId(std::int32_t index, const std::u16string* id);
    void setIndex1(std::int32_t index) { index1_ = index; }
    void setNeedsAdjustment(bool needsAdjustment) { needsAdjustment_ = needsAdjustment; }

    std::u16string toWString() const override;

protected:
    ArrayChange* doClone() const override { return new ArrayChange(*this); }

private:
    ArrayChangeSubject subject_;
    std::int32_t index1_ = -1;
    std::int32_t index2_ = -1;
    std::optional<std::u16string> id1_;
    std::optional<std::u16string> id2_;
    bool needsAdjustment_ = false;
};

} // namespace kvr::base
