/*
 * Gives node classes without their own onNotifyBack a default that throws, so a notification
 * reaching them is not lost silently.
 */
#include "kvr/base/data/PathNode.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

void PathNode::onNotifyBack(Notification&)
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_FunctionMustBeImplementedBySubclass),
                         KVR_SITE(cat::FNC_onNotifyBack, cat::CLS_PathNode));
}

} // namespace kvr::base
