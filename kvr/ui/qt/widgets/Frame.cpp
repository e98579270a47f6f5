/*
 * Supplies the do-nothing defaults that derived frames override, and the route from a context menu
 * event to the framework's menu. execContextMenu is a free function, so widgets that are not
 * frames can use it too.
 */
#include "kvr/ui/qt/widgets/Frame.h"

#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/actions/Menu.h"
#include "kvr/ui/qt/ToQString.h"

#include <QContextMenuEvent>

namespace kvr::ui::qt {

Frame::Frame(QWidget* parent, Qt::WindowFlags flags) : QFrame(parent, flags) {}

void Frame::addToArray(kvr::base::Array&) const {}

void Frame::fromArray(const kvr::base::Array&, bool) {}

bool Frame::isFrameUsable() const { return true; }

void Frame::updateFrame() {}

void Frame::setToolTip(std::u16string toolTip) { QFrame::setToolTip(toQString(toolTip)); }

void Frame::setWindowTitle(std::u16string title) { QFrame::setWindowTitle(toQString(title)); }

void Frame::populateContextMenu(ContextMenu&) {}

// QWidget's handler is not called: it would ignore the event and so pass it on to the parent
// widget.
void Frame::contextMenuEvent(QContextMenuEvent* event) { execContextMenu(*this, *event, "Frame::contextMenuEvent"); }

void execContextMenu(QWidget& widget, const QContextMenuEvent& event, const char* entry)
{
    guardQtEntry(entry, [&] {
        ContextMenu menu(&widget);
        menu.exec(event.globalPos());
    });
}

} // namespace kvr::ui::qt
