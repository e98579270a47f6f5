#pragma once
// The change event of a settings object: a notification with the path of the changed
// element and the kind of change.

#include "kvr/base/data/CompositeNotification.h"

#include <cstdint>
#include <string>

namespace kvr::base {

class CustomizableChange : public CompositeNotification {
public:
    static constexpr Uid uid = 0x20041;

    CustomizableChange(const Iid& sender, const Iid& originator, std::int32_t kind);
    // The element's name starts the path.
    CustomizableChange(const Iid& sender, const Iid& originator, const std::u16string& elementName,
                       std::int32_t kind);
    CustomizableChange(const CustomizableChange& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CompositeNotification::isOfType(u); }
    std::u16string getTypeName() const override { return u"CustomizableChange"; }

    std::int32_t getKind() const { return kind_; }
    // The kind of modification this change means in another vocabulary. Classes that
    // know one answer it; this class knows none and raises "Can not translate
    // modification.".
    virtual std::int32_t translateModification(std::int32_t modification) const;

protected:
    CustomizableChange* doClone() const override { return new CustomizableChange(*this); }

private:
    std::int32_t kind_;
};

} // namespace kvr::base
