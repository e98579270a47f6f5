#pragma once
// What kind of value something is: its value type, the quantity of a quantified
// value, and the class of the array or stored object that a value holds.

#include <cstdint>

namespace kvr::base {

class Array;

class TypeInfo {
public:
    // A value of `type` (a value type id) with a quantity, no class.
    constexpr TypeInfo(std::int32_t type, std::uint16_t quantityId = 0) : type_(type), quantityId_(quantityId) {}
    // A value of `type` that holds an object of class `uid`, no quantity.
    static constexpr TypeInfo forClass(std::uint32_t uid, std::int32_t type)
    {
        TypeInfo info(type);
        info.uid_ = uid;
        return info;
    }

    // The stored form: the elements "type" (Int), "quantityId" (Short) and "uid" (Int),
    // appended without notification.
    void addToArray(Array& array) const;
    static TypeInfo fromArray(const Array& array);

    constexpr std::int32_t getType() const { return type_; }
    constexpr std::uint16_t getQuantityId() const { return quantityId_; }
    constexpr std::uint32_t getUid() const { return uid_; }

    // All three fields equal. A stored object of unknown class (Storable without a
    // UID) matches nothing, not even itself: no expected type can be met by it.
    friend constexpr bool operator==(const TypeInfo& a, const TypeInfo& b)
    {
        if (a.isUnknownStorable() || b.isUnknownStorable())
            return false;
        return a.type_ == b.type_ && a.quantityId_ == b.quantityId_ && a.uid_ == b.uid_;
    }

private:
    static constexpr std::int32_t storableType = 161;
    constexpr bool isUnknownStorable() const { return type_ == storableType && uid_ == 0; }

    std::int32_t type_;
    std::uint16_t quantityId_;
    std::uint32_t uid_ = 0;
};

} // namespace kvr::base
