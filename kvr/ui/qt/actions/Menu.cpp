/*
 * Fills context menus by walking from a widget up its parent chain and calling a slot of agreed
 * signature on each widget whose class has one. ContextMenu and the Qt3 owner share this walk and
 * differ in the protocol they pass. With the permission granted, each visited widget also gets a
 * dump entry, tied by number to its place in dotWidgets_. ContextMenu::exec() fills and shows in
 * one call, whereas the Qt3 owner must be populated before its exec(). Submenu visibility and
 * enabling are worked out from the innermost menu outwards.
 */
#include "kvr/ui/qt/actions/Menu.h"

#include "kvr/Identifiable.h"
#include "kvr/Translation.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/ui/qt/actions/Action.h"
#include "kvr/ui/qt/AutoQPointer.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/Permissions.h"
#include "kvr/ui/qt/ToQString.h"
#include "kvr/ui/qt/dialogs/WidgetTreeDot.h"

#include <QActionEvent>

#include <algorithm>

namespace kvr::ui::qt {

namespace {

// How one kind of context menu asks the widgets for their entries.
struct ContributorProtocol {
    const char* signal;         // SIGNAL() form of the menu's request
    const char* slot;           // SLOT() form of the contributors' slot
    const char* normalizedSlot; // the slot's signature in the meta-object
};

// Made on first use: SIGNAL() and SLOT() record where they are written, which is no
// constant, and nothing is built before main. The signatures stay as written.
// clang-format off
const ContributorProtocol& contextMenuProtocol()
{
    static const ContributorProtocol protocol{SIGNAL(invokePopulateContextMenu(ContextMenu &)),
                                              SLOT(populateContextMenu(ContextMenu &)),
                                              "populateContextMenu(ContextMenu&)"};
    return protocol;
}
const ContributorProtocol& qt3ContextMenuProtocol()
{
    static const ContributorProtocol protocol{SIGNAL(invokeExtendContextMenu(Qt3ContextMenuOwner &)),
                                              SLOT(extendContextMenu(Qt3ContextMenuOwner &)),
                                              "extendContextMenu(Qt3ContextMenuOwner&)"};
    return protocol;
}
// clang-format on

// Lets the widget add its entries when its class has the protocol's slot. The slot
// is matched through the string connection; it is then called through the widget's
// own meta-object code, so that an exception it raises reaches the menu's caller
// without passing through the GUI library.
void askContributor(QObject& menu, QWidget& widget, const ContributorProtocol& protocol, void* menuArgument)
{
    // The lookup needs the normalized spelling, "ContextMenu&" without the space. It finds
    // inherited slots too, and returns the absolute method index that qt_metacall() expects.
    const int slotIndex = widget.metaObject()->indexOfSlot(protocol.normalizedSlot);
    if (slotIndex < 0)
        return; // not a contributor (checked first: a failing connect would warn)
    // The connection serves only to have Qt match signal and slot. It is removed at once, so
    // filling repeatedly leaves no connections behind.
    if (!QObject::connect(&menu, protocol.signal, &widget, protocol.slot))
        return;
    QObject::disconnect(&menu, protocol.signal, &widget, protocol.slot);
    // By Qt's convention the first element is the place for the return value, null for a void
    // slot, and the others point to the arguments. A reference parameter is passed as the address
    // of the object itself.
    void* arguments[] = {nullptr, menuArgument};
    widget.qt_metacall(QMetaObject::InvokeMetaMethod, slotIndex, arguments);
}

// "kvr::ui::qt::LineEdit" or "kvr::ui::qt::LineEdit, \"name\"".
std::u16string dotEntryText(const QWidget& widget)
{
    std::u16string text = QString::fromLatin1(widget.metaObject()->className()).toStdU16String();
    const QString name = widget.objectName();
    if (!name.isEmpty())
        text += u", \"" + name.toStdU16String() + u"\"";
    return text;
}

// Walks from start up the Qt parent chain: each widget gets a Dump-to-Dot entry in
// dotMenu (when there is one) and is asked for its entries.
void collectEntries(QObject& menu, QObject* start, const ContributorProtocol& protocol, void* menuArgument,
                    QMenu* dotMenu, SignalMapper& mapper, std::vector<QWidget*>& dotWidgets)
{
    // Nearest widget first, so its entries come before those of its ancestors. Objects that are
    // not widgets are passed over without ending the walk, and a null start adds nothing.
    for (QObject* object = start; object; object = object->parent()) {
        if (!object->isWidgetType())
            continue;
        QWidget& widget = *static_cast<QWidget*>(object);
        if (dotMenu) {
            auto* entry = new Action(dotEntryText(widget), &menu);
            dotMenu->addAction(entry);
            QObject::connect(entry, SIGNAL(triggered()), &mapper, SLOT(map()));
            // The number is the index the widget is about to get, so it must be taken before
            // push_back: the third widget is mapped to 2. The list holds plain pointers, so the
            // widgets must still exist when an entry is chosen.
            mapper.setMapping(entry, static_cast<int>(dotWidgets.size()));
            dotWidgets.push_back(&widget);
        }
        askContributor(menu, widget, protocol, menuArgument);
    }
}

bool isDumpToDotGranted()
{
    return kvr::base::isPermissionGranted(permission::DumpToDotView);
}

} // namespace

// --- Menu ---------------------------------------------------------------------------

Menu::Menu(QWidget* parent) : QMenu(parent)
{
    setSeparatorsCollapsible(true);
    connect(this, SIGNAL(aboutToShow()), this, SLOT(onAboutToShow()));
}

Menu::Menu(const std::u16string& title, QWidget* parent) : QMenu(toQString(title), parent)
{
    setSeparatorsCollapsible(true);
    connect(this, SIGNAL(aboutToShow()), this, SLOT(onAboutToShow()));
}

// Both results are only ever set to true, so the caller must pass them in as false. A submenu
// holding one visible but disabled entry reports visible and not enabled, and is shown greyed out;
// one holding only separators is hidden.
void Menu::updateSubmenuStates(bool& anyVisible, bool& anyEnabled)
{
    for (QAction* action : actions()) {
        QMenu* submenu = action->menu();
        // Other QMenu classes, Qt3PopupMenu among them, are not descended into and keep the state
        // they have.
        if (submenu && submenu->inherits("kvr::ui::qt::Menu")) {
            bool submenuVisible = false;
            bool submenuEnabled = false;
            kvr::downcast<Menu>(submenu)->updateSubmenuStates(submenuVisible, submenuEnabled);
            action->setVisible(submenuVisible);
            action->setEnabled(submenuEnabled);
        }
        if (action->isSeparator())
            continue;
        // Read after the submenu's result has been applied, so a submenu just hidden does not make
        // its parent count as visible.
        if (action->isVisible()) {
            anyVisible = true;
            if (action->isEnabled())
                anyEnabled = true;
        }
    }
}

void Menu::onAboutToShow()
{
    guardQtEntry("Menu::onAboutToShow", [this] {
        bool anyVisible = false;
        bool anyEnabled = false;
        // The two results are not needed here; the call is made for the states it sets on submenu
        // entries.
        updateSubmenuStates(anyVisible, anyEnabled);
    });
}

// --- SignalMapper --------------------------------------------------------------------

SignalMapper::SignalMapper(QObject* parent) : QSignalMapper(parent) {}

// --- ContextMenu ---------------------------------------------------------------------

ContextMenu::ContextMenu(QWidget* parent) : Menu(parent), signalMapper_(new SignalMapper(this))
{
    connect(signalMapper_, SIGNAL(mappedInt(int)), this, SLOT(onDumpToDot(int)));
}

QAction* ContextMenu::exec(const QPoint& pos, QAction* at)
{
    // Adds to whatever the menu already holds and clears nothing, so each call on the same object
    // adds the entries again.
    populate();
    bool anyVisible = false;
    bool anyEnabled = false;
    updateSubmenuStates(anyVisible, anyEnabled);
    // Entries that are visible but all disabled still bring the menu up. The caller gets null both
    // here and when the user dismisses the menu.
    if (!anyVisible)
        return nullptr;
    return QMenu::exec(pos, at);
}

void ContextMenu::populate()
{
    const bool granted = isDumpToDotGranted();
    AutoQPointer<Menu> dotMenu;
    if (granted) {
        dotWidgets_.clear();
        dotMenu.reset(new Menu(kvr::tr(devText(u"Dump to Dot")), this));
    }
    // The address travels as void* and is cast back to the slot's parameter type, so it must be
    // taken from a pointer of exactly that class.
    ContextMenu* self = this;
    collectEntries(*this, parent(), contextMenuProtocol(), self, dotMenu.isNull() ? nullptr : dotMenu.get(),
                   *signalMapper_, dotWidgets_);
    // The submenu is attached only if the walk met a widget. addMenu() takes no ownership; the
    // submenu belongs to this menu through the parent given at its construction.
    if (granted && !dotWidgets_.empty())
        addMenu(dotMenu.release());
}

void ContextMenu::onAboutToShow()
{
    // The states were settled when the menu was filled.
}

void ContextMenu::onDumpToDot(int i)
{
    guardQtEntry("ContextMenu::onDumpToDot", [this, i] {
        if (i < 0 || i >= static_cast<int>(dotWidgets_.size()))
            return;
        // Static, so one directory object serves all context menus and outlives each of them.
        static kvr::os::WindowsPath directory;
        dumpWidgetTreeDot(dotWidgets_[static_cast<std::size_t>(i)], directory, kvr::tr(devText(u"DOT Files")), this);
    });
}

// --- Qt3PopupMenu ------------------------------------------------------------------

Qt3PopupMenu::Qt3PopupMenu(QWidget* parent, const char* name) : QMenu(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setSeparatorsCollapsible(true);
}

int Qt3PopupMenu::insertItem(const std::u16string& text, int id, int index)
{
    auto* action = new QAction(toQString(text), this);
    // An id of -1 asks for a free one, worked out before the action joins the menu.
    action->setData(id == -1 ? nextFreeId() : id);
    const QList<QAction*> entries = actions();
    // An index outside the present entries, such as -1, gives a null position, which makes Qt
    // append.
    insertAction(index >= 0 && index < entries.size() ? entries[index] : nullptr, action);
    return action->data().toInt();
}

int Qt3PopupMenu::insertItem(const std::u16string& text, QMenu* submenu, int id, int index)
{
    // The entry is the submenu's own action, so it disappears when the submenu is deleted.
    QAction* action = submenu->menuAction();
    action->setText(toQString(text));
    action->setData(id == -1 ? nextFreeId() : id);
    const QList<QAction*> entries = actions();
    insertAction(index >= 0 && index < entries.size() ? entries[index] : nullptr, action);
    return action->data().toInt();
}

int Qt3PopupMenu::itemId(const QAction* action)
{
    // Both a null action, as from a dismissed menu, and data that is no number give -1.
    bool isId = false;
    const int id = action ? action->data().toInt(&isId) : -1;
    return isId ? id : -1;
}

void Qt3PopupMenu::actionEvent(QActionEvent* event)
{
    QMenu::actionEvent(event);
    // Gives an id to actions added by other means than insertItem(), whose own entries already
    // carry one and keep it.
    if (event->type() == QEvent::ActionAdded && !event->action()->data().isValid())
        event->action()->setData(nextFreeId());
}

int Qt3PopupMenu::nextFreeId() const
{
    // One above the highest id, with gaps left unused: ids 0 and 5 give 6, and an empty menu gives
    // 0. Entries without an id count as -1 and do not raise the result.
    int next = 0;
    for (const QAction* action : actions())
        next = std::max(next, itemId(action) + 1);
    return next;
}

// --- Qt3ContextMenuOwner -------------------------------------------------------------

Qt3ContextMenuOwner::Qt3ContextMenuOwner()
    : QWidget(nullptr), popupMenu_(new Qt3PopupMenu(nullptr, nullptr)), signalMapper_(new SignalMapper(this))
{
    setObjectName(QStringLiteral("Qt3ContextMenuOwner"));
    connect(signalMapper_, SIGNAL(mappedInt(int)), this, SLOT(dotDump(int)));
}

Qt3ContextMenuOwner::~Qt3ContextMenuOwner() = default;

void Qt3ContextMenuOwner::populate(QWidget* start)
{
    const bool granted = isDumpToDotGranted();
    AutoQPointer<Qt3PopupMenu> dotMenu;
    if (granted) {
        dotWidgets_.clear();
        dotMenu.reset(new Qt3PopupMenu(this, nullptr));
    }
    Qt3ContextMenuOwner* self = this;
    collectEntries(*this, start, qt3ContextMenuProtocol(), self, dotMenu.isNull() ? nullptr : dotMenu.get(),
                   *signalMapper_, dotWidgets_);
    // The two -1 arguments ask for the next free id and for a place at the end.
    if (granted && !dotWidgets_.empty())
        popupMenu_->insertItem(kvr::tr(devText(u"Dump to Dot (Qt3)")), dotMenu.release(), -1, -1);
}

int Qt3ContextMenuOwner::exec(const QPoint& pos, int index)
{
    // Shows only what populate() has added before. The result is the id of the chosen entry, not
    // its position; -1 stands for an empty or a dismissed menu.
    const QList<QAction*> entries = popupMenu_->actions();
    if (entries.isEmpty())
        return -1;
    QAction* active = index >= 0 && index < entries.size() ? entries[index] : nullptr;
    return Qt3PopupMenu::itemId(popupMenu_->exec(pos, active));
}

void Qt3ContextMenuOwner::dotDump(int i)
{
    guardQtEntry("Qt3ContextMenuOwner::dotDump", [this, i] {
        // Guards the index into dotWidgets_, which each permitted populate() empties and fills
        // again.
        if (i < 0 || i >= static_cast<int>(dotWidgets_.size()))
            return;
        static kvr::os::WindowsPath directory;
        dumpWidgetTreeDot(dotWidgets_[static_cast<std::size_t>(i)], directory, markDeveloperText(u"DOT Files"), this);
    });
}

} // namespace kvr::ui::qt
