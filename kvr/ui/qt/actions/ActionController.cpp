/*
 * Decides which edit commands are possible at the moment and keeps menu entries in step with the
 * answer. State is pulled: a check asks the virtual getters, compares each answer with the last
 * one announced and emits a bool signal on a change. The clipboard commands all run from one table
 * whose rows tie getter, signal, slot and standard action together, and a menu entry is wired from
 * the same row. The line edit controller answers from its widget, forwards the commands to it and
 * checks again when selection or text changes. Until a check runs, entries keep the last state
 * they were given.
 */
#include "kvr/ui/qt/actions/ActionController.h"

#include "kvr/ui/qt/actions/Action.h"
#include "kvr/ui/qt/actions/Clipboard.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/actions/Menu.h"

#include <QLineEdit>

#include <array>

namespace kvr::ui::qt {

ActionControllerItem::ActionControllerItem(QObject* parent) : QObject(parent) {}

ActionControllerItem::ActionState ActionControllerItem::getState() const { return NotOffered; }

void ActionControllerItem::performAction() {}

ActionController::ActionController(QObject* parent) : QObject(parent) {}

// The map owns the items. One that also has this controller as its Qt parent is deleted here and
// leaves the child list before QObject's destructor deletes the children.
ActionController::~ActionController() { items_.clear(); }

void ActionController::addItem(const std::u16string& name, std::unique_ptr<ActionControllerItem> item)
{
    // Replacing an item destroys the old one, so a pointer got earlier from findItem() for this
    // name must not be used afterwards. The new state is not announced until the next check.
    items_[name] = std::move(item);
}

ActionControllerItem* ActionController::findItem(const std::u16string& name) const
{
    const auto found = items_.find(name);
    return found == items_.end() ? nullptr : found->second.get();
}

void ActionController::checkActionStates(bool forceEmit)
{
    guardQtEntry("ActionController::checkActionStates", [&] {
        for (auto& [name, item] : items_) {
            const ActionState state = item->getState();
            const bool changed = state != item->state;
            // Stored before the emit, so a slot that runs an unforced check again finds no change
            // and does not announce a second time. Disabled and NotOffered both go out as false.
            item->state = state;
            if (changed || forceEmit)
                emit item->actionEnabled(state == Enabled);
        }
    });
}

void ActionController::setReadOnly(bool readOnly)
{
    // The flag goes in first so that a getter consulting it sees the new value. The check is
    // virtual: in a clipboard controller it covers the nine commands as well as the registered
    // items.
    ReadOnly::setReadOnly(readOnly);
    checkActionStates(true);
}

namespace {

// One clipboard command: how its state is asked, how it is announced, and the
// standard action and slot of its menu entry.
struct Command {
    ActionControllerItem::ActionState (ClipboardActionController::*state)() const;
    void (ClipboardActionController::*announce)(bool);
    const char* signal; // SIGNAL() form of `announce`
    const char* slot;   // SLOT() form of the command
    StandardActionId action;
};

// The order is a contract: it indexes the table and states_, and callers of getStoredState() rely
// on it. The three pastes must stay adjacent, and undo and select all must stay first and last,
// because checkCommands() is given ranges.
enum CommandIndex : int {
    UndoCommand,
    RedoCommand,
    CutCommand,
    CopyCommand,
    PasteDefaultCommand,
    PasteAsValueCommand,
    PasteAsReferenceCommand,
    DeleteCommand,
    SelectAllCommand,
    CommandCount
};

// Index = CommandIndex.
const std::array<Command, CommandCount>& commands()
{
    using C = ClipboardActionController;
    // The getter pointers name virtual functions, so a call through them reaches the override of a
    // derived controller. Signals and slots are strings that Qt resolves at run time, so a
    // misspelt one still compiles. A new command needs a row here, since a missing one would be
    // filled with null pointers, and a larger states_ in the class.
    static const std::array<Command, CommandCount> table{{
        {&C::getUndoState, &C::undoEnabled, SIGNAL(undoEnabled(bool)), SLOT(undo()), UndoAction},
        {&C::getRedoState, &C::redoEnabled, SIGNAL(redoEnabled(bool)), SLOT(redo()), EditRedoAction},
        {&C::getCutState, &C::cutEnabled, SIGNAL(cutEnabled(bool)), SLOT(cut()), EditCutAction},
        {&C::getCopyState, &C::copyEnabled, SIGNAL(copyEnabled(bool)), SLOT(copy()), EditCopyAction},
        {&C::getPasteDefaultState, &C::pasteDefaultEnabled, SIGNAL(pasteDefaultEnabled(bool)), SLOT(pasteDefault()),
         EditPasteDefaultAction},
        {&C::getPasteAsValueState, &C::pasteAsValueEnabled, SIGNAL(pasteAsValueEnabled(bool)), SLOT(pasteAsValue()),
         EditPasteAsValueAction},
        {&C::getPasteAsReferenceState, &C::pasteAsReferenceEnabled, SIGNAL(pasteAsReferenceEnabled(bool)),
         SLOT(pasteAsReference()), EditPasteAsReferenceAction},
        {&C::getDeleteState, &C::deleteEnabled, SIGNAL(deleteEnabled(bool)), SLOT(del()), EditDeleteAction},
        {&C::getSelectAllState, &C::selectAllEnabled, SIGNAL(selectAllEnabled(bool)), SLOT(selectAll()),
         EditSelectAllAction},
    }};
    return table;
}

} // namespace

ClipboardActionController::ClipboardActionController(QObject* parent) : ActionController(parent)
{
    // The getters cannot be asked here, because overrides of a derived class are not yet reachable
    // during base construction. Starting from NotOffered, the first check announces just the
    // commands that are offered, including the disabled ones.
    for (ActionState& state : states_)
        state = NotOffered;
}

ClipboardActionController::ActionState ClipboardActionController::getUndoState() const { return NotOffered; }
ClipboardActionController::ActionState ClipboardActionController::getRedoState() const { return NotOffered; }
ClipboardActionController::ActionState ClipboardActionController::getCutState() const { return NotOffered; }
ClipboardActionController::ActionState ClipboardActionController::getCopyState() const { return NotOffered; }
ClipboardActionController::ActionState ClipboardActionController::getPasteAsValueState() const { return NotOffered; }
ClipboardActionController::ActionState ClipboardActionController::getPasteAsReferenceState() const
{
    return NotOffered;
}
ClipboardActionController::ActionState ClipboardActionController::getDeleteState() const { return NotOffered; }
ClipboardActionController::ActionState ClipboardActionController::getSelectAllState() const { return NotOffered; }

ClipboardActionController::ActionState ClipboardActionController::getPasteDefaultState() const
{
    // The value paste counts only when the reference paste is not offered at all. With reference
    // Disabled and value Enabled the answer is Disabled; with reference NotOffered and value
    // Enabled it is Enabled.
    const ActionState asReference = getPasteAsReferenceState();
    return asReference != NotOffered ? asReference : getPasteAsValueState();
}

// Both ends are included: a clipboard change passes 4 and 6 and so checks exactly the three
// pastes. The indexes are not checked and must lie in 0..8. As with the items, the new state is
// stored before it is announced.
void ClipboardActionController::checkCommands(int first, int last, bool forceEmit)
{
    for (int i = first; i <= last; ++i) {
        const Command& command = commands()[i];
        const ActionState state = (this->*command.state)();
        const bool changed = state != states_[i];
        states_[i] = state;
        if (changed || forceEmit)
            (this->*command.announce)(state == Enabled);
    }
}

void ClipboardActionController::checkActionStates(bool forceEmit)
{
    ActionController::checkActionStates(forceEmit);
    guardQtEntry("ClipboardActionController::checkActionStates",
                 [&] { checkCommands(UndoCommand, SelectAllCommand, forceEmit); });
}

void ClipboardActionController::clipboardDataChanged()
{
    guardQtEntry("ClipboardActionController::clipboardDataChanged",
                 [&] { checkCommands(PasteDefaultCommand, PasteAsReferenceCommand, false); });
}

// The empty bodies match the getters above, which offer nothing. A derived controller that offers
// a command overrides both its getter and its slot.
void ClipboardActionController::undo() {}
void ClipboardActionController::redo() {}
void ClipboardActionController::cut() {}
void ClipboardActionController::copy() {}
void ClipboardActionController::pasteAsValue() {}
void ClipboardActionController::pasteAsReference() {}
void ClipboardActionController::del() {}
void ClipboardActionController::selectAll() {}

void ClipboardActionController::pasteDefault()
{
    guardQtEntry("ClipboardActionController::pasteDefault", [&] {
        // Must branch on the same test as getPasteDefaultState(), or the entry would show the
        // state of one paste and run the other. The state is asked afresh, not taken from states_.
        if (getPasteAsReferenceState() == NotOffered)
            pasteAsValue();
        else
            pasteAsReference();
    });
}

QAction* ClipboardActionController::createAction(int command, QWidget* parent, bool evenIfNotOffered)
{
    const Command& row = commands()[command];
    // Asked directly, so an entry is right even if no check has run yet. states_ is left alone,
    // and the next check still announces the change to entries that already exist.
    const ActionState state = (this->*row.state)();
    if (state == NotOffered && !evenIfNotOffered)
        return nullptr;
    Action* action = createStandardAction(row.action, parent, false, false);
    // Qt drops both connections when either the entry or the controller is destroyed, so entries
    // may be made for short-lived menus without any cleanup here.
    connect(action, SIGNAL(triggered()), this, row.slot);
    connect(this, row.signal, action, SLOT(setEnabled(bool)));
    // The signal reports only later announcements, so the starting state is set by hand. Only
    // Disabled turns the entry off: one made for a command that is not offered starts enabled.
    action->setEnabled(state != Disabled);
    return action;
}

QAction* ClipboardActionController::createUndoAction(QWidget* parent, bool evenIfNotOffered)
{
    return createAction(UndoCommand, parent, evenIfNotOffered);
}
QAction* ClipboardActionController::createRedoAction(QWidget* parent, bool evenIfNotOffered)
{
    return createAction(RedoCommand, parent, evenIfNotOffered);
}
QAction* ClipboardActionController::createCutAction(QWidget* parent, bool evenIfNotOffered)
{
    return createAction(CutCommand, parent, evenIfNotOffered);
}
QAction* ClipboardActionController::createCopyAction(QWidget* parent, bool evenIfNotOffered)
{
    return createAction(CopyCommand, parent, evenIfNotOffered);
}
QAction* ClipboardActionController::createDeleteAction(QWidget* parent, bool evenIfNotOffered)
{
    return createAction(DeleteCommand, parent, evenIfNotOffered);
}
QAction* ClipboardActionController::createPasteDefaultAction(QWidget* parent, bool evenIfNotOffered)
{
    return createAction(PasteDefaultCommand, parent, evenIfNotOffered);
}
QAction* ClipboardActionController::createSelectAllAction(QWidget* parent, bool evenIfNotOffered)
{
    return createAction(SelectAllCommand, parent, evenIfNotOffered);
}

void ClipboardActionController::populateContextMenu(ContextMenu& contextMenu)
{
    // Entries are children of the menu and are deleted with it. Commands that are not offered
    // yield null and are skipped, while the separators are added regardless: the menu collapses
    // superfluous ones and does not count them as visible content.
    addActionIfAny(contextMenu, createUndoAction(&contextMenu, false));
    addActionIfAny(contextMenu, createRedoAction(&contextMenu, false));
    contextMenu.addSeparator();
    addActionIfAny(contextMenu, createCutAction(&contextMenu, false));
    addActionIfAny(contextMenu, createCopyAction(&contextMenu, false));
    addActionIfAny(contextMenu, createPasteDefaultAction(&contextMenu, false));
    addActionIfAny(contextMenu, createDeleteAction(&contextMenu, false));
    contextMenu.addSeparator();
    addActionIfAny(contextMenu, createSelectAllAction(&contextMenu, false));
}

void addActionIfAny(QWidget& widget, QAction* action)
{
    if (action)
        widget.addAction(action);
}

LineEditActionController::LineEditActionController(QLineEdit* lineEdit)
    : ClipboardActionController(lineEdit), lineEdit_(lineEdit)
{
    // The controller is a child of the line edit, which keeps lineEdit_ valid for its lifetime.
    // Selection changes affect cut and copy; text changes affect undo and redo. No check runs
    // here, so the stored states remain NotOffered until the first one.
    connect(lineEdit, SIGNAL(selectionChanged()), this, SLOT(onSelectionChanged()));
    connect(lineEdit, SIGNAL(textChanged(const QString&)), this, SLOT(onTextChanged(const QString&)));
}

// Asks the widget's own flags, not the controller's read-only flag. isEnabled() is also false when
// an ancestor widget is disabled.
bool LineEditActionController::isEditable() const { return lineEdit_->isEnabled() && !lineEdit_->isReadOnly(); }

namespace {

// Never answers NotOffered, so the commands that use it stay in the menu and are greyed out when
// impossible.
ActionControllerItem::ActionState enabledWhen(bool condition)
{
    return condition ? ActionControllerItem::Enabled : ActionControllerItem::Disabled;
}

} // namespace

LineEditActionController::ActionState LineEditActionController::getUndoState() const
{
    return enabledWhen(isEditable() && lineEdit_->isUndoAvailable());
}
LineEditActionController::ActionState LineEditActionController::getRedoState() const
{
    return enabledWhen(isEditable() && lineEdit_->isRedoAvailable());
}
LineEditActionController::ActionState LineEditActionController::getCutState() const
{
    return enabledWhen(isEditable() && lineEdit_->hasSelectedText());
}
LineEditActionController::ActionState LineEditActionController::getCopyState() const
{
    // Copying changes nothing, so a selection is enough, even in a read-only field.
    return enabledWhen(lineEdit_->hasSelectedText());
}
LineEditActionController::ActionState LineEditActionController::getPasteDefaultState() const
{
    // Replaces the inherited rule, which would answer NotOffered here because neither of the two
    // specific pastes is offered.
    return enabledWhen(isEditable() && clipboardHasText());
}
LineEditActionController::ActionState LineEditActionController::getDeleteState() const
{
    // Needs no selection: without one, QLineEdit deletes the character to the right of the cursor.
    return enabledWhen(isEditable());
}
LineEditActionController::ActionState LineEditActionController::getSelectAllState() const { return Enabled; }

void LineEditActionController::undo()
{
    guardQtEntry("LineEditActionController::undo", [&] { lineEdit_->undo(); });
}
void LineEditActionController::redo()
{
    guardQtEntry("LineEditActionController::redo", [&] { lineEdit_->redo(); });
}
void LineEditActionController::cut()
{
    guardQtEntry("LineEditActionController::cut", [&] { lineEdit_->cut(); });
}
void LineEditActionController::copy()
{
    guardQtEntry("LineEditActionController::copy", [&] { lineEdit_->copy(); });
}
void LineEditActionController::pasteDefault()
{
    // Goes straight to the widget; the inherited version would end in pasteAsValue(), which is
    // empty for this controller.
    guardQtEntry("LineEditActionController::pasteDefault", [&] { lineEdit_->paste(); });
}
void LineEditActionController::del()
{
    guardQtEntry("LineEditActionController::del", [&] { lineEdit_->del(); });
}
void LineEditActionController::selectAll()
{
    guardQtEntry("LineEditActionController::selectAll", [&] { lineEdit_->selectAll(); });
}

// Unforced, so only real changes are emitted. Once states are settled, selecting a first character
// in an editable field turns cut and copy from Disabled to Enabled and sends two signals;
// extending the selection sends none.
void LineEditActionController::onSelectionChanged() { checkActionStates(false); }

void LineEditActionController::onTextChanged(const QString&) { checkActionStates(false); }

} // namespace kvr::ui::qt
