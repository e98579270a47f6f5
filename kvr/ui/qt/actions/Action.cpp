/*
 * Creates menu and toolbar actions, the standard ones from a table indexed by action id. A row
 * supplies the untranslated texts, icon name, shortcut and initial state; the texts go through tr
 * and the icon comes from ImageProvider. The two setters at the end work on any QAction, not only
 * on those made here.
 */
#include "kvr/ui/qt/actions/Action.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/ToQString.h"

#include <QKeySequence>

#include <array>

namespace kvr::ui::qt {

namespace {

// An ampersand in text marks the mnemonic, as in "E&xit". The object name is a narrow string that
// is never translated, so code and style sheets can find the action by it in any language.
struct StandardActionRow {
    const char* objectName;
    const char16_t* text;
    const char16_t* iconName; // null: no icon
    const char16_t* statusTip;
    QKeyCombination shortcut; // Qt::Key_unknown: none
    bool startsEnabled;
};

// A placeholder that createStandardAction recognises by its key and never sets on an action.
constexpr QKeyCombination noShortcut(Qt::Key_unknown);

// Index = id.
const std::array<StandardActionRow, 26> standardActions{{
    {"HelpAboutAction", u"&About...", u"About", u"Display information about the application", noShortcut, true},
    {"CloseAction", u"&Close", u"Close", u"Close document", Qt::CTRL | Qt::Key_W, true},
    {"EditCopyAction", u"&Copy", u"Copy", u"Copy selection to the clipboard", noShortcut, false},
    {"EditCutAction", u"Cu&t", u"Cut", u"Cut selection and move it to the clipboard", noShortcut, false},
    {"EditDeleteAction", u"&Delete", u"Delete", u"Delete selection", noShortcut, false},
    {"FileExitAction", u"E&xit", u"Quit", u"Quit application", noShortcut, true},
    {"SystemInformationAction", u"System Information...", u"SystemInformation", u"Manage System Information",
     noShortcut, true},
    {"NewAction", u"&New", u"New", u"Create new document", Qt::CTRL | Qt::Key_N, true},
    {"NextAction", u"&Next", u"Next", u"Show next file tab page", Qt::CTRL | Qt::Key_Tab, true},
    {"OpenAction", u"&Open...", u"Open", u"Open existing document", Qt::CTRL | Qt::Key_O, true},
    {"EditPasteAsReferenceAction", u"Paste Reference", u"Paste", u"Insert reference to other data", noShortcut,
     false},
    {"EditPasteAsValueAction", u"Paste Value", u"Paste", u"Insert contents of clipboard", noShortcut, false},
    {"EditPasteDefaultAction", u"&Paste", u"Paste", u"Insert contents of clipboard", noShortcut, false},
    {"PauseAction", u"&Pause", u"Pause", u"Pause", noShortcut, false},
    {"PreviousAction", u"&Previous", u"Previous", u"Show previous file tab page",
     Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, true},
    {"RecoverAction", u"Recover...", u"Restore", u"Recover document from backup", noShortcut, true},
    {"EditRedoAction", u"&Redo", u"Redo", u"Redo previously undone action", noShortcut, false},
    {"ViewRefreshAction", u"&Refresh", u"Refresh", u"Refresh the contents", noShortcut, true},
    {"RenameAction", u"Rena&me", nullptr, u"Rename item", noShortcut, true},
    {"SaveAction", u"&Save", u"Save", u"Save document", Qt::CTRL | Qt::Key_S, true},
    {"SaveAsAction", u"Save &As...", nullptr, u"Save document with a new name", noShortcut, true},
    {"EditSelectAllAction", u"Select &All", nullptr, u"Select entire contents", noShortcut, false},
    {"StartAction", u"&Start", u"Run", u"Start", noShortcut, false},
    {"StopAction", u"S&top", u"Stop", u"Stop", noShortcut, false},
    {"UndoAction", u"&Undo", u"Undo", u"Undo last action", noShortcut, false},
    {"ZoomAction", u"&Zoom In/Out", u"Zoom", u"Zoom in or out", noShortcut, true},
}};

// Both numbers are rows of the usage table in ImageProvider.cpp and must follow it if it is
// reordered. The rows have the same four size codes, but row 8 uses the second look for the
// checked state and row 1 for the active mode.
constexpr int toggleIconUsage = 8;
constexpr int actionIconUsage = 1;

} // namespace

Action::Action(QObject* parent) : QWidgetAction(parent) {}

Action::Action(const std::u16string& text, QObject* parent) : QWidgetAction(parent)
{
    setText(toQString(text));
}

Action::Action(const QIcon& icon, const std::u16string& text, QObject* parent) : QWidgetAction(parent)
{
    setIcon(icon);
    setText(toQString(text));
}

// The parent owns the new action in the usual Qt way; with a null parent the caller has to delete
// it.
Action* createStandardAction(StandardActionId id, QObject* parent, bool checkable, bool withShortcut)
{
    // An id outside 0 to 25 gives null instead of an exception, so a caller with a computed id
    // must test the result.
    if (id < 0 || id >= static_cast<int>(standardActions.size()))
        return nullptr;
    const StandardActionRow& row = standardActions[static_cast<std::size_t>(id)];
    // The texts are translated once, at creation; nothing here renews them after a change of
    // language.
    const std::u16string text = tr(row.text);
    // Rows without an icon name skip the image lookup, which would otherwise log a missing image
    // and supply a substitute icon.
    Action* action = row.iconName
                         ? new Action(ImageProvider::getIconSet(checkable ? toggleIconUsage : actionIconUsage,
                                                                row.iconName),
                                      text, parent)
                         : new Action(text, parent);
    setActionStatusTip(*action, tr(row.statusTip));
    action->setObjectName(QString::fromLatin1(row.objectName));
    // A new QAction is enabled, so only the other case needs a call. Actions such as Copy or Undo
    // start disabled and stay so until other code enables them.
    if (!row.startsEnabled)
        action->setEnabled(false);
    // For Save this sets Ctrl+S, while Copy has no shortcut in its row and gets none. Passing
    // false for withShortcut helps when a second action for the same command exists in a window,
    // since Qt treats a shortcut shared by two active actions as ambiguous.
    if (withShortcut && row.shortcut.key() != Qt::Key_unknown)
        action->setShortcut(QKeySequence(row.shortcut));
    action->setCheckable(checkable);
    return action;
}

void setActionText(QAction& action, const std::u16string& text)
{
    // An empty text arrives as a null QString, which QAction treats as no text.
    action.setText(toQString(text));
}

void setActionStatusTip(QAction& action, const std::u16string& text)
{
    action.setStatusTip(toQString(text));
}

} // namespace kvr::ui::qt
