#pragma once
// Helpers of the GUI tests: screenshots of windows and menus, and waiting for the
// event loop without sleeping blindly.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QStringList>
#include <QTimer>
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
inline QMenu* shownPopupMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// What a shown popup menu offered.
struct Shown {
    bool shown = false;
    QStringList entries;       // texts of the visible entries, separators as "-"
    int visibleSeparators = 0; // separators that take room after collapsing
    QStringList dotEntries;    // the Dump-to-Dot submenu's entries
};

// Inspects the popup as soon as it is shown, then runs answer (by default it closes
// the menu without a choice).
inline void inspectNextPopup(Shown& shown, const QString& screenshot, std::function<void(QMenu&)> answer = {})
{
    QTimer::singleShot(0, [&shown, screenshot, answer] {
        QMenu* menu = shownPopupMenu();
        if (!menu)
            return;
        shown.shown = true;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                if (!menu->actionGeometry(action).isEmpty())
                    ++shown.visibleSeparators;
                continue;
            }
            if (!action->isVisible())
                continue;
            shown.entries << action->text();
            if (action->menu() && action->text().contains(QLatin1String("Dump to Dot")))
                for (QAction* entry : action->menu()->actions())
                    shown.dotEntries << entry->text();
        }
        if (!screenshot.isEmpty())
            saveScreenshot(*menu, screenshot);
        if (answer)
            answer(*menu);
        else
            menu->close();
    });
}

} // namespace kvr::test
