/*
 * Grows a display path from the item outwards, first splitting off a list shared with copies.
 */
#include "kvr/base/data/DisplayPath.h"

namespace kvr::base {

DisplayPath::DisplayPath() : body_(new Body(new std::deque<DisplayName>())) {}

DisplayPath::~DisplayPath() = default;

void DisplayPath::prepend(const DisplayName& name)
{
    detachShared(body_);
    body_->getValue().push_front(name);
}

} // namespace kvr::base
