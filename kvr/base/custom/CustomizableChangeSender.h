#pragma once
// The sender part of a settings object: delivers changes built by their sender, so
// it leaves the silent-originator test to the builder.

#include "kvr/base/custom/CustomizableChange.h"
#include "kvr/base/thread/EventSender.h"

namespace kvr::base {

// Starts without a listener support; sending then does nothing. Registration is left
// to the class that carries the sender.
class CustomizableChangeSender : public EventSender<CustomizableChange> {
public:
    using EventSender<CustomizableChange>::send;
};

} // namespace kvr::base
