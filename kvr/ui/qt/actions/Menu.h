#pragma once
// Menus and context menus. A context menu opened over a widget asks that widget and
// every widget above it, innermost first, to add their entries (through their slot
// "populateContextMenu(ContextMenu&)"); a developer submenu at the end lists the same
// widgets for the widget-tree dump. The Qt3 form serves the framework's list view:
// its entries carry integer item ids, and its contributors declare the slot
// "extendContextMenu(Qt3ContextMenuOwner&)".

#include "kvr/AutoPointer.h"

#include <QMenu>
#include <QPoint>
#include <QSignalMapper>
#include <QWidget>

#include <string>
#include <vector>

namespace kvr::ui::qt {

// Hides or disables its submenus when they have nothing to offer.
class Menu : public QMenu {
    Q_OBJECT

public:
    explicit Menu(QWidget* parent = nullptr);
    Menu(const std::u16string& title, QWidget* parent);

    // Walks the entries: a framework submenu becomes visible when it has a visible
    // entry and enabled when it has a visible and enabled one. Sets the flags when
    // an entry (not a separator) of this menu is visible, or visible and enabled.
    void updateSubmenuStates(bool& anyVisible, bool& anyEnabled);

protected slots:
    virtual void onAboutToShow();
};

class SignalMapper : public QSignalMapper {
    Q_OBJECT

public:
    explicit SignalMapper(QObject* parent);
};

class ContextMenu : public Menu {
    Q_OBJECT

public:
    explicit ContextMenu(QWidget* parent);

    // Fills the menu from the parent widget up to the window, then shows it unless
    // no entry is visible. Returns the chosen action, or null. A kvr::Exception of a
    // contributor propagates (the menu is not shown): the widget's guarded
    // context-menu handler reports it.
    QAction* exec(const QPoint& pos, QAction* at = nullptr);

    // The widgets listed in the Dump-to-Dot submenu, innermost first.
    const std::vector<QWidget*>& getDotWidgets() const { return dotWidgets_; }

signals:
    void invokePopulateContextMenu(ContextMenu&);

protected slots:
    void onAboutToShow() override;

private slots:
    void onDumpToDot(int i);

private:
    void populate();

    SignalMapper* signalMapper_;
    std::vector<QWidget*> dotWidgets_;
};

// The Qt3-style popup menu: every entry has an integer item id, kept in the
// action's data. Entries added without an id get the next free one (one above the
// largest id in the menu, at least 0).
class Qt3PopupMenu : public QMenu {
    Q_OBJECT

public:
    Qt3PopupMenu(QWidget* parent, const char* name);

    // Inserts an entry (or a submenu entry) at index (-1: at the end); id -1 asks
    // for an automatic id. Returns the entry's id.
    int insertItem(const std::u16string& text, int id = -1, int index = -1);
    int insertItem(const std::u16string& text, QMenu* submenu, int id = -1, int index = -1);
    // The id of an entry of this menu or of one of its submenus; -1 for none.
    static int itemId(const QAction* action);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    int nextFreeId() const;
};

class Qt3ContextMenuOwner : public QWidget {
    Q_OBJECT

public:
    Qt3ContextMenuOwner();
    ~Qt3ContextMenuOwner() override;

    Qt3PopupMenu& getPopupMenu() { return *popupMenu_; }
    // Asks start and every widget above it for entries, innermost first.
    void populate(QWidget* start);
    // Shows the menu modally at pos with the index-th entry active (none when out of
    // range); the id of the chosen entry, or -1 (also for an empty menu, not shown).
    int exec(const QPoint& pos, int index);

    const std::vector<QWidget*>& getDotWidgets() const { return dotWidgets_; }

signals:
    void invokeExtendContextMenu(Qt3ContextMenuOwner&);

private slots:
    void dotDump(int i);

private:
    AutoPointer<Qt3PopupMenu> popupMenu_;
    SignalMapper* signalMapper_;
    std::vector<QWidget*> dotWidgets_;
};

} // namespace kvr::ui::qt
