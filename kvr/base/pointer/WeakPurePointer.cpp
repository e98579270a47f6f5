/*
 * Gives a body a counted link that can outlive it: the body holds one reference, each pointer
 * built on it holds another, and cutting the link clears the address the pointers see.
 */
#include "kvr/base/pointer/WeakPurePointer.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

WeakPureBody::WeakPureBody() : link_(new WeakPureLink(this))
{
    link_->incrementReference();
}

WeakPureBody::~WeakPureBody()
{
    cutLink();
}

void WeakPureBody::cutLink()
{
    if (!link_)
        return;
    bool last = false;
    {
        MutexLocker locker(link_->accessMutex_);
        link_->pureBody_ = nullptr;
        last = link_->decrementReference();
    }
    // The mutex sits inside the link, so the delete waits until the locker has let go of it.
    if (last)
        delete link_;
    link_ = nullptr;
}

WeakPurePointer::WeakPurePointer(WeakPureBody* body) : link_(body ? body->getWeakPureLink() : nullptr) {}

WeakPureBody* WeakPurePointer::getValidBody() const
{
    WeakPureBody* body = link_ ? link_->getPureBody() : nullptr;
    if (!body)
        throw FatalException(LogTextBase(&cat::MSG_WeakPurePointerInvalid),
                             KVR_SITE(cat::FNC_getValidBody, cat::CLS_WeakPurePointer));
    return body;
}

} // namespace kvr::base
