#pragma once
// A node of the data tree that links can point at.

#include "kvr/Identifiable.h"
#include "kvr/base/data/PathNode.h"
#include "kvr/base/data/TypeInfo.h"

#include <cstdint>

namespace kvr::base {

class LinkChildBase;

class LinkParentBase : public Identifiable, public PathNode {
public:
    static constexpr Uid uid = 0x20014;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"LinkParentBase"; }

    // Adds a link that is not in the list yet; with `notifyLink` the link is told
    // its new parent too. False when it was listed already.
    virtual bool addLink(LinkChildBase* link, bool notifyLink) = 0;
    // Removes a listed link; with `notifyLink` the link is unlinked too.
    virtual bool removeLink(LinkChildBase* link, bool notifyLink) = 0;
    // Unlinks every link, without calling back into this node.
    virtual void removeAllLinks() = 0;
    // The link at `position`, null beyond the count.
    virtual LinkChildBase* getLink(std::uint32_t position) const = 0;
    // Links whose usage kind is `usage`.
    virtual std::uint32_t getLinkCount(std::uint8_t usage) const = 0;
    virtual std::uint32_t getLinkCount() const = 0;

    virtual bool hasTypeInfo() const { return false; }
    virtual TypeInfo getTypeInfo() const;
};

} // namespace kvr::base
