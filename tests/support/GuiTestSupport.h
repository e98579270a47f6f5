#pragma once
// Helpers of the GUI tests: screenshots of windows and menus, and waiting for the
// event loop without sleeping blindly.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <functional>

namespace kvr::test {

// build/<preset>/screenshots/<name>.png; the test target defines the folder.
inline bool saveScreenshot(QWidget& widget, const QString& name)
{
#ifdef KVR_SCREENSHOT_DIR
    const QString folder = QStringLiteral(KVR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
#else
    (void)widget;
    (void)name;
    return false;
#endif
}

// Processes events until done() holds or the time is up; the final done().
inline bool processEventsUntil(const std::function<bool()>& done, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The popup menu currently shown, or null.
inline QMenu* shownPopupMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace kvr::test
