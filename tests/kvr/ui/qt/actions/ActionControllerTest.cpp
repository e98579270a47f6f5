/*
 * Checks the edit commands from undo to select all at three levels: the states a controller stores
 * and announces, the actions built from it, and the context menus of line and text edits. A
 * command is known by its number 0 to 8, which is its position in the signal list, in the spies
 * and in the expected states. One table of menu cases drives both kinds of edit, so they have to
 * offer the same entries. The system clipboard outlives a single test, so the menu tests set it
 * before they build a widget.
 */
#include "support/GuiTestSupport.h"

#include "kvr/Exception.h"
#include "kvr/ui/qt/actions/ActionController.h"
#include "kvr/ui/qt/actions/Clipboard.h"
#include "kvr/ui/qt/widgets/LineEdit.h"
#include "kvr/ui/qt/actions/Menu.h"
#include "kvr/ui/qt/widgets/TextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kvr::ui::qt;
using kvr::test::inspectNextPopup;
using kvr::test::Shown;

// The position is the command number: 0 is undo and 7 is delete, as in getStoredState, so the
// order must not change. SIGNAL makes plain strings that are matched at run time, so a misspelt
// signature compiles and its spy just stays at zero.
const char* const stateSignals[] = {
    SIGNAL(undoEnabled(bool)),
    SIGNAL(redoEnabled(bool)),
    SIGNAL(cutEnabled(bool)),
    SIGNAL(copyEnabled(bool)),
    SIGNAL(pasteDefaultEnabled(bool)),
    SIGNAL(pasteAsValueEnabled(bool)),
    SIGNAL(pasteAsReferenceEnabled(bool)),
    SIGNAL(deleteEnabled(bool)),
    SIGNAL(selectAllEnabled(bool)),
};

// Counts the announcements of the nine states.
struct Announcements {
    // Counting starts here; whatever the controller announced earlier is not seen.
    explicit Announcements(ClipboardActionController& controller)
    {
        for (const char* signal : stateSignals)
            spies.push_back(std::make_unique<QSignalSpy>(&controller, signal));
    }
    int total() const
    {
        int sum = 0;
        for (const auto& spy : spies)
            sum += static_cast<int>(spy->count());
        return sum;
    }
    // Counts distinct signals, not emissions. Together with total it proves one announcement per
    // state: 9 seen and 9 in total leave no room for a repeat or a gap.
    int signalsSeen() const
    {
        int seen = 0;
        for (const auto& spy : spies)
            seen += spy->count() > 0 ? 1 : 0;
        return seen;
    }
    // Empties the records but keeps the spies connected, so counting goes on from zero.
    void clear()
    {
        for (auto& spy : spies)
            spy->clear();
    }
    // Held by pointer because a QSignalSpy can be neither copied nor moved into a vector.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

TEST(ClipboardActionController, ForcedChecksAnnounceAllNineStatesAndUnforcedOnesOnlyChanges)
{
    LineEdit edit;
    LineEditActionController& controller = edit.getActionController();
    Announcements announced(controller);
    controller.checkActionStates(true);
    EXPECT_EQ(announced.signalsSeen(), 9);
    EXPECT_EQ(announced.total(), 9);
    announced.clear();
    // Nothing has changed since the forced check, so an unforced one has to stay silent.
    controller.checkActionStates(false);
    EXPECT_EQ(announced.total(), 0);

    // setReadOnly re-announces everything; the controller's states do not follow its flag.
    controller.setReadOnly(true);
    EXPECT_TRUE(controller.isReadOnly());
    EXPECT_EQ(announced.total(), 9);
    // The flag was set on the controller and not on the edit, and delete stays enabled although
    // the line edit is still empty. A text edit differs here: it wants a character after the
    // cursor.
    EXPECT_EQ(controller.getStoredState(7), ActionController::Enabled) << "delete";

    // Typing changes the text and so the states that depend on it.
    announced.clear();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    EXPECT_EQ(controller.getStoredState(0), ActionController::Enabled) << "undo after typing";
    // Two keys were typed, but the first one already switched undo on and the second left it on,
    // so the count is 1 and not 2.
    EXPECT_EQ(announced.spies[0]->count(), 1) << "undo announced once, when it changed";
}

// Offers nothing by itself; records which paste ran.
class RecordingController : public ClipboardActionController {
public:
    using ClipboardActionController::ClipboardActionController;
    // The one state a test can vary; the default paste is derived from it and from the fixed value
    // state below.
    ActionState getPasteAsReferenceState() const override { return referenceState; }
    ActionState getPasteAsValueState() const override { return Disabled; }
    void pasteAsValue() override { calls.push_back("value"); }
    void pasteAsReference() override { calls.push_back("reference"); }

    // While this is NotOffered, the default paste falls back on pasting as value.
    ActionState referenceState = NotOffered;
    std::vector<std::string> calls;
};

TEST(ClipboardActionController, DefaultsAndActionBuilders)
{
    // Declared before the controller, so it is destroyed after it. It also owns the actions
    // created below.
    QWidget menuParent;
    RecordingController controller(&menuParent);
    EXPECT_EQ(controller.getTypeName(), u"ClipboardActionController");
    EXPECT_TRUE(controller.isOfType(0xA0023));
    EXPECT_TRUE(controller.isOfType(0xA0022));

    EXPECT_EQ(controller.getPasteDefaultState(), ActionController::Disabled) << "the value state without references";
    // Runs the value paste although its state is Disabled: pasteDefault picks the kind of paste
    // but leaves checking the state to its caller.
    controller.pasteDefault();
    controller.referenceState = ActionController::Enabled;
    EXPECT_EQ(controller.getPasteDefaultState(), ActionController::Enabled);
    controller.pasteDefault();
    // The first call came while references were not offered, the second after they had been
    // enabled, hence this order.
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"value", "reference"}));

    // Undo is not offered by this controller, so without the flag there is no action; with true,
    // as in the next call, it is built regardless.
    EXPECT_EQ(controller.createUndoAction(&menuParent, false), nullptr);
    QAction* undo = controller.createUndoAction(&menuParent, true);
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled()) << "a command not offered, built all the same, is enabled";
    EXPECT_EQ(undo->objectName(), QStringLiteral("UndoAction"));
    EXPECT_EQ(undo->parent(), &menuParent);
    EXPECT_TRUE(undo->shortcut().isEmpty());

    // The action follows the controller's announcements.
    QAction* paste = controller.createPasteDefaultAction(&menuParent, false);
    ASSERT_NE(paste, nullptr);
    // The new action takes the current state at once, without waiting for an announcement:
    // referenceState is Enabled by now.
    EXPECT_TRUE(paste->isEnabled());
    controller.calls.clear();
    paste->trigger();
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"reference"}));
    controller.referenceState = ActionController::Disabled;
    // Changing the field alone tells nobody. This call makes the controller look again and
    // announce the difference, which disables the action.
    controller.clipboardDataChanged();
    EXPECT_FALSE(paste->isEnabled());
}

enum class Editing { Editable, ReadOnly, Disabled };

struct MenuCase {
    // Serves as trace, as test name and as part of the screenshot name, so it has to be unique in
    // the table.
    const char* name;
    Editing editing;
    // True selects the first five characters; false puts the cursor at the start without a
    // selection.
    bool selection;
    bool clipboardText;
    bool typed; // the text was typed, so there is an undo step
    // The visible entries in order, "-" for a separator; a trailing "+" marks an
    // enabled entry, "-" (after the text) a disabled one.
    std::vector<std::string> entries;
};

// What the shown menu offers, in the form of MenuCase::entries.
std::vector<std::string> describeEntries(QMenu& menu)
{
    std::vector<std::string> entries;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            // QMenu leaves out leading, trailing and doubled separators when it lays itself out,
            // and such a separator has an empty rectangle. The geometry therefore tells what is
            // really shown, provided the menu is open.
            if (!menu.actionGeometry(action).isEmpty())
                entries.push_back("-");
            continue;
        }
        // The ampersand marks the keyboard mnemonic and is stripped, so a disabled "Cu&t" is
        // recorded as "Cut-".
        if (action->isVisible())
            entries.push_back(action->text().remove(QLatin1Char('&')).toStdString() +
                              (action->isEnabled() ? "+" : "-"));
    }
    return entries;
}

// Opens the context menu of `widget` (through a context-menu event unless it is
// disabled: the GUI library sends none to a disabled widget) and describes it.
std::vector<std::string> openContextMenu(QWidget& widget, const QString& screenshot)
{
    Shown shown;
    std::vector<std::string> entries;
    // Has to be arranged before the menu opens, because exec blocks in its own event loop until
    // the menu closes.
    inspectNextPopup(shown, screenshot, [&entries](QMenu& menu) {
        entries = describeEntries(menu);
        // Ends that loop; without it the test would hang in exec.
        menu.close();
    });
    if (widget.isEnabled()) {
        // The keyboard reason asks for the menu as the menu key does, at a point given in both
        // widget and screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&widget, &event);
    } else {
        ContextMenu menu(&widget);
        menu.exec(widget.mapToGlobal(QPoint(5, 5)));
    }
    QApplication::processEvents();
    // Not fatal: if no menu appeared, the list returned is empty and the caller's comparison fails
    // as well.
    EXPECT_TRUE(shown.shown);
    return entries;
}

// The text of the previous case would still be there, so a case without text has to clear the
// clipboard explicitly.
void prepareClipboard(bool withText)
{
    if (withText)
        setClipboardText(u"from the clipboard");
    else
        QApplication::clipboard()->clear();
}

class EditContextMenus : public ::testing::TestWithParam<MenuCase> {};

TEST_P(EditContextMenus, LineEdit)
{
    const MenuCase& c = GetParam();
    prepareClipboard(c.clipboardText);
    QWidget window;
    // The window is the parent and deletes the edit at the end of the test.
    auto* edit = new LineEdit(&window);
    window.resize(300, 60);
    window.show();
    edit->setFocus();
    // Typing leaves an undo step, while setting the text leaves none. That is the difference
    // between "Undo+" and "Undo-" in the editable cases.
    if (c.typed)
        QTest::keyClicks(edit, QStringLiteral("hello world"));
    else
        edit->setText(u"hello world");
    if (c.selection)
        edit->setSelection(0, 5);
    else
        edit->setCursorPosition(0);
    // Applied last, because a read-only or disabled edit would not take the typed text.
    edit->setReadOnly(c.editing == Editing::ReadOnly);
    edit->setEnabled(c.editing != Editing::Disabled);
    EXPECT_EQ(openContextMenu(*edit, QStringLiteral("line-edit-menu-") + QString::fromLatin1(c.name)), c.entries);
}

TEST_P(EditContextMenus, TextEdit)
{
    const MenuCase& c = GetParam();
    prepareClipboard(c.clipboardText);
    QWidget window;
    auto* edit = new TextEdit(&window);
    window.resize(300, 120);
    edit->resize(300, 120);
    window.show();
    edit->setFocus();
    if (c.typed)
        QTest::keyClicks(edit, QStringLiteral("hello world"));
    else
        edit->setPlainText(u"hello world");
    // textCursor returns a copy; moving it has no effect on the edit until setTextCursor hands it
    // back.
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(0);
    // KeepAnchor leaves the anchor at 0, so the range 0 to 5 selects "hello".
    if (c.selection)
        cursor.setPosition(5, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    edit->setReadOnly(c.editing == Editing::ReadOnly);
    edit->setEnabled(c.editing != Editing::Disabled);
    EXPECT_EQ(openContextMenu(*edit, QStringLiteral("text-edit-menu-") + QString::fromLatin1(c.name)), c.entries);
}

// Cut needs a selection in an editable widget, copy needs just the selection, and paste needs
// clipboard text and an editable widget. Delete is enabled without a selection too, since the
// cursor stands before the "h". Read-only and disabled edits offer no undo even after typing, but
// still allow select all.
const MenuCase menuCases[] = {
    {"editable-selection-clipboard",
     Editing::Editable,
     true,
     true,
     false,
     {"Undo-", "Redo-", "-", "Cut+", "Copy+", "Paste+", "Delete+", "-", "Select All+"}},
    {"editable-typed",
     Editing::Editable,
     false,
     true,
     true,
     {"Undo+", "Redo-", "-", "Cut-", "Copy-", "Paste+", "Delete+", "-", "Select All+"}},
    {"editable-selection",
     Editing::Editable,
     true,
     false,
     false,
     {"Undo-", "Redo-", "-", "Cut+", "Copy+", "Paste-", "Delete+", "-", "Select All+"}},
    {"editable",
     Editing::Editable,
     false,
     false,
     false,
     {"Undo-", "Redo-", "-", "Cut-", "Copy-", "Paste-", "Delete+", "-", "Select All+"}},
    {"readonly-selection-clipboard",
     Editing::ReadOnly,
     true,
     true,
     true,
     {"Undo-", "Redo-", "-", "Cut-", "Copy+", "Paste-", "Delete-", "-", "Select All+"}},
    {"readonly",
     Editing::ReadOnly,
     false,
     true,
     false,
     {"Undo-", "Redo-", "-", "Cut-", "Copy-", "Paste-", "Delete-", "-", "Select All+"}},
    {"disabled-selection-clipboard",
     Editing::Disabled,
     true,
     true,
     true,
     {"Undo-", "Redo-", "-", "Cut-", "Copy+", "Paste-", "Delete-", "-", "Select All+"}},
    {"disabled",
     Editing::Disabled,
     false,
     false,
     false,
     {"Undo-", "Redo-", "-", "Cut-", "Copy-", "Paste-", "Delete-", "-", "Select All+"}},
};

// The test framework accepts just letters, digits and underscores in these names, so
// "editable-typed" becomes "editable_typed".
INSTANTIATE_TEST_SUITE_P(Rows, EditContextMenus, ::testing::ValuesIn(menuCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST(TextEditActionController, DeleteNeedsACharacterAfterTheCursor)
{
    TextEdit edit;
    edit.setPlainText(u"abc");
    TextEditActionController& controller = edit.getActionController();
    QTextCursor cursor = edit.textCursor();
    cursor.movePosition(QTextCursor::End);
    edit.setTextCursor(cursor);
    EXPECT_EQ(controller.getDeleteState(), ActionController::Disabled);
    // Moves the cursor between "b" and "c", so there is again something to delete.
    cursor.movePosition(QTextCursor::Left);
    edit.setTextCursor(cursor);
    EXPECT_EQ(controller.getDeleteState(), ActionController::Enabled);
    controller.del();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(controller.getDeleteState(), ActionController::Disabled) << "the cursor is at the end now";

    // Selects "a" and leaves the cursor before "b". Deleting must take the selection and not the
    // character after the cursor, so "b" remains.
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    controller.del();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("b"));
}

TEST(TextEditActionController, ReadOnlyReachesTheControllerAndAnnouncesEverything)
{
    // Gives paste something to insert, so that its disabled state below comes from read-only and
    // not from an empty clipboard.
    setClipboardText(u"clip");
    TextEdit edit;
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("typed"));
    QTextCursor cursor = edit.textCursor();
    // The range 1 to 3 selects "yp", which keeps copy enabled.
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    TextEditActionController& controller = edit.getActionController();
    // Brings the stored states up to date before the spies exist, so the nine announcements
    // counted below stem from setReadOnly.
    controller.checkActionStates(false);
    Announcements announced(controller);

    edit.setReadOnly(true);
    EXPECT_TRUE(controller.isReadOnly());
    EXPECT_EQ(announced.total(), 9);
    // In command order: undo, redo, cut, copy, default paste, paste as value, paste as reference,
    // delete, select all.
    const ActionController::ActionState expected[] = {
        ActionController::Disabled,   ActionController::Disabled, ActionController::Disabled,
        ActionController::Enabled,    ActionController::Disabled, ActionController::NotOffered,
        ActionController::NotOffered, ActionController::Disabled, ActionController::Enabled,
    };
    for (int command = 0; command < 9; ++command) {
        SCOPED_TRACE(command);
        EXPECT_EQ(controller.getStoredState(command), expected[command]);
    }

    // Read-only stops the user, not the program: setting the text still works.
    edit.setText(u"");
    EXPECT_TRUE(edit.toPlainText().isEmpty());
}

TEST(EditWidgets, AGoneControllerIsABrokenInvariant)
{
    TextEdit textEdit;
    LineEdit lineEdit;
    ContextMenu menu(nullptr);
    // Takes the controllers away behind the widgets' backs. The calls below must then raise the
    // fatal error instead of using the dead object.
    delete &textEdit.getActionController();
    delete &lineEdit.getActionController();
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"TextEdit::setReadOnly", [&] { textEdit.setReadOnly(true); }},
        {"TextEdit::populateContextMenu", [&] { textEdit.populateContextMenu(menu); }},
        {"LineEdit::populateContextMenu", [&] { lineEdit.populateContextMenu(menu); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached just when the call returned normally; an exception of another type would
            // leave the loop and fail the test.
            ADD_FAILURE() << "a widget without its controller must not carry on";
        } catch (const kvr::FatalException& e) {
            EXPECT_EQ(e.getMessageEntry()->id, 17);
            EXPECT_EQ(e.getReason(), u"The body of the AutoQPointer is not valid.");
        }
    }
}

} // namespace
