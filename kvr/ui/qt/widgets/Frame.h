#pragma once
// The framework's frame: a class identity, the state-saving interface (empty here)
// and the framework's context menu.

#include "kvr/Identifiable.h"
#include "kvr/base/data/ArraySupport.h"

#include <QFrame>

#include <string>

class QContextMenuEvent;

namespace kvr::ui::qt {

class ContextMenu;

class Frame : public QFrame, public Identifiable, public kvr::base::ArraySupport {
    Q_OBJECT

public:
    static constexpr Uid uid = 0xA001B;

    explicit Frame(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"Frame"; }

    // Derived frames write and read their state; a plain frame has none.
    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

    // Kept for derived frames; a plain frame answers true and does nothing.
    virtual bool isFrameUsable() const;
    virtual void updateFrame();

public slots:
    void setToolTip(std::u16string toolTip);
    virtual void setWindowTitle(std::u16string title);
    // A plain frame adds no entries of its own.
    virtual void populateContextMenu(ContextMenu& contextMenu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// Runs the framework context menu over `widget` at the event's global position,
// through the entry guard: the menu asks the widget and those above it for entries.
void execContextMenu(QWidget& widget, const QContextMenuEvent& event, const char* entry);

} // namespace kvr::ui::qt
