#pragma once
// The link by which a reference points at an array element: changes of the element
// reach the reference's owner as changes of its own element.

#include "kvr/base/data/LinkChild.h"

namespace kvr::base {

// Answers the class identity of LinkChild.
class ArrayElementChild : public LinkChild {
public:
    using LinkChild::LinkChild;
    ArrayElementChild(const ArrayElementChild& other) = default;

    // A relayed copy of the notification goes to the owner.
    void notify(Notification& notification) override;
    // A link that is cut tells its owner with an Unlink change.
    bool unlink(bool notifyParent) override;
    // Unlinks without telling the parent or the owner: the target left silently.
    bool unlinkQuietly() { return LinkChild::unlink(false); }

protected:
    ArrayElementChild* doClone() const override { return new ArrayElementChild(*this); }
    LinkChildBase* makeNewDerived() const override { return new ArrayElementChild(1, false); }
};

} // namespace kvr::base
