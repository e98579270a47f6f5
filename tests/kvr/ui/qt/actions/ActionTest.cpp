/*
 * Compares what the factory for standard actions builds with a table of 26 expected rows, in which
 * the position of a row is the action id. For each id it builds a plain action, one with shortcut
 * and a checkable one, all owned by the object passed in. Further tests put the whole catalogue
 * into one menu for a screenshot, try ids outside the range and set texts from UTF-16 strings.
 */
#include "support/GuiTestSupport.h"

#include "kvr/ui/qt/actions/Action.h"

#include <QMenu>

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kvr::ui::qt;

struct Row {
    const char* objectName;
    const char* text;
    const char* statusTip;
    // False for the three rows that have no picture; their checkable form must have none either.
    bool hasIcon;
    // What the action gets when shortcuts are asked for; an empty sequence means that it has none
    // even then.
    QKeySequence shortcut;
    bool startsEnabled;
};

// The index is cast to StandardActionId, so row 0 is id 0 and a row inserted in the middle would
// shift all later ids. Commands that depend on a selection, an undo step or a running job start
// disabled, the others enabled.
const Row catalogue[26] = {
    {"HelpAboutAction", "&About...", "Display information about the application", true, {}, true},
    {"CloseAction", "&Close", "Close document", true, QKeySequence(Qt::CTRL | Qt::Key_W), true},
    {"EditCopyAction", "&Copy", "Copy selection to the clipboard", true, {}, false},
    {"EditCutAction", "Cu&t", "Cut selection and move it to the clipboard", true, {}, false},
    {"EditDeleteAction", "&Delete", "Delete selection", true, {}, false},
    {"FileExitAction", "E&xit", "Quit application", true, {}, true},
    {"SystemInformationAction", "System Information...", "Manage System Information", true, {}, true},
    {"NewAction", "&New", "Create new document", true, QKeySequence(Qt::CTRL | Qt::Key_N), true},
    {"NextAction", "&Next", "Show next file tab page", true, QKeySequence(Qt::CTRL | Qt::Key_Tab), true},
    {"OpenAction", "&Open...", "Open existing document", true, QKeySequence(Qt::CTRL | Qt::Key_O), true},
    {"EditPasteAsReferenceAction", "Paste Reference", "Insert reference to other data", true, {}, false},
    {"EditPasteAsValueAction", "Paste Value", "Insert contents of clipboard", true, {}, false},
    {"EditPasteDefaultAction", "&Paste", "Insert contents of clipboard", true, {}, false},
    {"PauseAction", "&Pause", "Pause", true, {}, false},
    {"PreviousAction", "&Previous", "Show previous file tab page", true,
     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), true},
    {"RecoverAction", "Recover...", "Recover document from backup", true, {}, true},
    {"EditRedoAction", "&Redo", "Redo previously undone action", true, {}, false},
    {"ViewRefreshAction", "&Refresh", "Refresh the contents", true, {}, true},
    {"RenameAction", "Rena&me", "Rename item", false, {}, true},
    {"SaveAction", "&Save", "Save document", true, QKeySequence(Qt::CTRL | Qt::Key_S), true},
    {"SaveAsAction", "Save &As...", "Save document with a new name", false, {}, true},
    {"EditSelectAllAction", "Select &All", "Select entire contents", false, {}, false},
    {"StartAction", "&Start", "Start", true, {}, false},
    {"StopAction", "S&top", "Stop", true, {}, false},
    {"UndoAction", "&Undo", "Undo last action", true, {}, false},
    {"ZoomAction", "&Zoom In/Out", "Zoom in or out", true, {}, true},
};

TEST(StandardActions, EveryRowOfTheCatalogue)
{
    // Deletes the 78 actions of the loop, three for each of the 26 ids.
    QObject owner;
    int withShortcuts = 0;
    for (int id = 0; id < 26; ++id) {
        const Row& row = catalogue[id];
        SCOPED_TRACE(row.objectName);
        Action* plain = createStandardAction(static_cast<StandardActionId>(id), &owner);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->parent(), &owner);
        EXPECT_EQ(plain->objectName(), QString::fromLatin1(row.objectName));
        EXPECT_EQ(plain->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(plain->statusTip(), QString::fromLatin1(row.statusTip));
        EXPECT_EQ(!plain->icon().isNull(), row.hasIcon);
        EXPECT_EQ(plain->isEnabled(), row.startsEnabled);
        // Shortcuts have to be requested: by default even CloseAction comes without its Ctrl+W.
        EXPECT_TRUE(plain->shortcut().isEmpty());
        EXPECT_FALSE(plain->isCheckable());

        // The third argument makes an action checkable, the fourth gives it its shortcut.
        Action* withShortcut = createStandardAction(static_cast<StandardActionId>(id), &owner, false, true);
        EXPECT_EQ(withShortcut->shortcut(), row.shortcut);
        if (!withShortcut->shortcut().isEmpty())
            ++withShortcuts;

        // Checkable actions take the toggle icon set: the active pictures show when on.
        Action* checkable = createStandardAction(static_cast<StandardActionId>(id), &owner, true);
        EXPECT_TRUE(checkable->isCheckable());
        EXPECT_EQ(!checkable->icon().availableSizes(QIcon::Normal, QIcon::On).isEmpty(), row.hasIcon);
        // While the action is off there must be no separate picture for hovering, or it would look
        // switched on under the mouse.
        EXPECT_TRUE(checkable->icon().availableSizes(QIcon::Active, QIcon::Off).isEmpty());
    }
    // Close, New, Next, Open, Previous and Save. The fixed number also notices a shortcut dropped
    // from both the table and the factory.
    EXPECT_EQ(withShortcuts, 6);
}

TEST(StandardActions, MenuOfAllStandardActions)
{
    QMenu menu;
    // addAction does not take ownership, so the menu is passed as parent too and deletes the
    // actions.
    for (int id = 0; id < 26; ++id)
        menu.addAction(createStandardAction(static_cast<StandardActionId>(id), &menu, false, true));
    // The menu is not popped up here, so it is sized to its contents before the picture is taken.
    menu.adjustSize();
    EXPECT_TRUE(kvr::test::saveScreenshot(menu, QStringLiteral("standard-actions")));
}

TEST(StandardActions, IdsOutsideTheCatalogueGiveNull)
{
    QObject owner;
    // Includes both neighbours of the valid range 0 to 25.
    for (int id : {-1, 26, 27, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(createStandardAction(static_cast<StandardActionId>(id), &owner), nullptr);
    }
    // A refused id must not leave a half-built action behind with the owner.
    EXPECT_TRUE(owner.children().isEmpty());
}

TEST(Action, TakesWideTexts)
{
    // The text has two letters outside ASCII, so a narrowing conversion would show.
    Action action(QIcon(), u"Gr\u00FC\u00DFe", nullptr);
    EXPECT_EQ(action.text(), QString::fromUtf16(u"Gr\u00FC\u00DFe"));
    setActionStatusTip(action, u"tip");
    setActionText(action, u"other");
    EXPECT_EQ(action.statusTip(), QStringLiteral("tip"));
    EXPECT_EQ(action.text(), QStringLiteral("other"));
}

} // namespace
