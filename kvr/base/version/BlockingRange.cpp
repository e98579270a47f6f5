/*
 * Tests and prints a half-open range of versions, read through the two transition pointers on each
 * call.
 */
#include "kvr/base/version/BlockingRange.h"

namespace kvr::base {

bool BlockingRange::isValid() const
{
    // The null tests come first because the later ones dereference both ends.
    return from_ && to_ && from_->_uid == to_->_uid && from_->_vrm != nullVrm && to_->_vrm != nullVrm &&
           indexOfGlobalTransitionLine(from_->_vrm) == indexOfGlobalTransitionLine(to_->_vrm) &&
           from_->_vrm < to_->_vrm;
}

bool BlockingRange::contains(const Vrm& vrm) const
{
    return !isValid() || (!(vrm < from_->_vrm) && vrm < to_->_vrm);
}

std::u16string BlockingRange::toWString() const
{
    if (!isValid())
        return u"Invalid";
    return from_->_vrm.toWString() + u"<=vrm<" + to_->_vrm.toWString();
}

} // namespace kvr::base
