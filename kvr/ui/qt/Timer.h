#pragma once
// Guards of GUI-only operations against calls from other threads.

#include <QTimer>

namespace kvr::ui::qt {

class Timer : public QTimer {
    Q_OBJECT

public:
    using QTimer::QTimer;

    // Returns on the main (GUI) thread; elsewhere the fatal "Internal error.".
    static void checkMainThread();
    // QTimer::singleShot with a slot signature in Qt's string form ("1update()"),
    // after checkMainThread.
    static void singleShot(int milliseconds, QObject* receiver, const char* member);
};

} // namespace kvr::ui::qt
