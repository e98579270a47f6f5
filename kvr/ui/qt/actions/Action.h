#pragma once
// Menu entries of the toolkit, and the catalogue of standard actions that every
// window shows with the same texts, icons, status tips and shortcuts.

#include <QIcon>
#include <QWidgetAction>

#include <string>

namespace kvr::ui::qt {

class Action : public QWidgetAction {
    Q_OBJECT

public:
    explicit Action(QObject* parent);
    Action(const std::u16string& text, QObject* parent);
    Action(const QIcon& icon, const std::u16string& text, QObject* parent);
};

// The ids of the standard actions; each enumerator bears its action's object name.
enum StandardActionId : int {
    HelpAboutAction = 0,
    CloseAction = 1,
    EditCopyAction = 2,
    EditCutAction = 3,
    EditDeleteAction = 4,
    FileExitAction = 5,
    SystemInformationAction = 6,
    NewAction = 7,
    NextAction = 8,
    OpenAction = 9,
    EditPasteAsReferenceAction = 10,
    EditPasteAsValueAction = 11,
    EditPasteDefaultAction = 12,
    PauseAction = 13,
    PreviousAction = 14,
    RecoverAction = 15,
    EditRedoAction = 16,
    ViewRefreshAction = 17,
    RenameAction = 18,
    SaveAction = 19,
    SaveAsAction = 20,
    EditSelectAllAction = 21,
    StartAction = 22,
    StopAction = 23,
    UndoAction = 24,
    ZoomAction = 25,
};

// A new standard action owned by parent; null for an id outside 0..25. A checkable
// action gets the toggle icon set; withShortcut adds the row's shortcut, if any.
Action* createStandardAction(StandardActionId id, QObject* parent, bool checkable = false, bool withShortcut = false);

void setActionText(QAction& action, const std::u16string& text);
void setActionStatusTip(QAction& action, const std::u16string& text);

} // namespace kvr::ui::qt
