#pragma once
// A pointer from one place of the data tree to an item elsewhere: a base node and the
// item path from that base down to the item.

#include "kvr/Identifiable.h"
#include "kvr/base/data/LinkUsage.h"
#include "kvr/base/data/TypeInfo.h"

#include <cstdint>
#include <memory>

namespace kvr::base {

class ItemPath;
class LinkParentBase;

// The usage kind tells holders what the reference is for; the base-link flag is
// always clear on a reference itself.
class ReferenceBase : public Cloneable, public LinkUsage {
public:
    static constexpr Uid uid = 0x2001b;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Cloneable::isOfType(u); }
    std::u16string getTypeName() const override { return u"ReferenceBase"; }

    // A new path to resolve from the base on first use; the item is let go.
    virtual void setPath(const ItemPath& path) = 0;
    // From the base to the item: computed from the links while linked, so that it
    // follows renamed and moved elements; otherwise the stored path.
    virtual ItemPath getPath() const = 0;
    virtual void setBase(LinkParentBase* base) = 0;
    // Keeps the item and makes the path relative to another base; false for a
    // reference that is not linked.
    virtual bool changeBase(LinkParentBase* base) = 0;
    virtual LinkParentBase* getBase() const = 0;
    virtual bool hasTypeInfo() const = 0;
    virtual TypeInfo getTypeInfo() const = 0;
    // The item, resolving the stored path and linking to it when not linked yet.
    virtual LinkParentBase* getItem() = 0;
    // The item while linked, else null; never resolves.
    virtual LinkParentBase* getLinkedItem() const = 0;
    // Stores the present path and lets the item go; false when not linked.
    virtual bool unlinkKeepingPath() = 0;
    virtual bool isLinked() const = 0;
    // getItem, or null when it fails.
    virtual LinkParentBase* tryGetItem();
    // Unlinked copies of the own class: one with another usage kind, one with this
    // one's. Both keep base and path.
    virtual std::unique_ptr<ReferenceBase> cloneWithUsage(std::uint8_t usage) const = 0;
    virtual std::unique_ptr<ReferenceBase> cloneUnlinked() const = 0;

protected:
    explicit ReferenceBase(std::uint8_t usage) : LinkUsage(usage, false) {}
    ReferenceBase(const ReferenceBase&) = default;
    ReferenceBase& operator=(const ReferenceBase&) = default;
};

} // namespace kvr::base
