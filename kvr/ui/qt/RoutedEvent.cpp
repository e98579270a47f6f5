/*
 * Hands the framework event to the smart pointer member, which holds it until the GUI event is
 * destroyed.
 */
#include "kvr/ui/qt/RoutedEvent.h"

namespace kvr::ui::qt {

RoutedEvent::RoutedEvent(kvr::base::Event* event) : QEvent(routedType), event_(event) {}

RoutedEvent::~RoutedEvent() = default;

} // namespace kvr::ui::qt
