#pragma once
// The GUI event that carries a framework event from the thread that sent it to the
// GUI thread.

#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/thread/Event.h"

#include <QEvent>

namespace kvr::ui::qt {

class RoutedEvent : public QEvent {
public:
    static constexpr QEvent::Type routedType = QEvent::User; // 1000

    // Counts a reference on the event; an event that is already being destroyed
    // (or none) is carried as nothing.
    explicit RoutedEvent(kvr::base::Event* event);
    ~RoutedEvent() override;

    // Empty when nothing is carried.
    kvr::base::SmartPointer<kvr::base::Event> getEvent() const { return event_; }

private:
    kvr::base::SmartPointer<kvr::base::Event> event_;
};

} // namespace kvr::ui::qt
