#pragma once
// A link: points from its owner (normally a reference) at a link parent.

#include "kvr/Identifiable.h"
#include "kvr/base/data/LinkUsage.h"
#include "kvr/base/data/PathNode.h"

#include <memory>

namespace kvr::base {

class LinkParentBase;

class LinkChildBase : public Cloneable, public PathNode, public ExtendedLinkUsage {
public:
    static constexpr Uid uid = 0x2001c;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Cloneable::isOfType(u); }
    std::u16string getTypeName() const override { return u"LinkChildBase"; }

    // Points the link at `parent` (leaving a previous parent first); with
    // `notifyParent` the parent lists the link too. False for null or the same parent.
    virtual bool link(LinkParentBase* parent, bool notifyParent) = 0;
    // False when the link was not linked.
    virtual bool unlink(bool notifyParent) = 0;
    virtual LinkParentBase* getParent() const = 0;
    // A notification about the node the link points at.
    virtual void notify(Notification& notification) {}

    // A new unlinked link of this link's class; a class whose makeNewDerived gives
    // nothing or a link of another class is refused.
    std::unique_ptr<LinkChildBase> makeNew() const;

protected:
    using ExtendedLinkUsage::ExtendedLinkUsage;
    LinkChildBase(const LinkChildBase&) = default;

    // A new unlinked link of the same class, owned by the caller.
    virtual LinkChildBase* makeNewDerived() const = 0;
};

} // namespace kvr::base
