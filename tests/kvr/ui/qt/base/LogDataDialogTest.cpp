/*
 * Checks what opens when a log item's data is shown: a data dialog, a box with the comment, a file
 * chooser for the program behind a stack trace, or nothing. An item goes into the fixture's
 * history, a list shows it and takes its row as anchor, and showData() then chooses the window,
 * which the tests look for among the application's top-level widgets. A scripted chooser supplies
 * the file answer and records each question. The later tests call the stack trace search and the
 * dialog directly, with panel factories that are registered globally and cleared after each test.
 */
#include "support/LogWidgetTestSupport.h"

#include "support/GuiTestSupport.h"
#include "support/Raises.h"
#include "support/ScriptedFileChooser.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/CompositeLabel.h"
#include "kvr/ui/qt/dialogs/MessageBox.h"
#include "kvr/ui/qt/widgets/TextEdit.h"
#include "kvr/ui/qt/base/LogDataDialog.h"
#include "kvr/ui/qt/base/LogListViews.h"
#include "kvr/ui/qt/base/Messages.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

using kvr::base::LogHistory;
using kvr::ui::qt::PushButton;
using kvr::ui::qt::base::GlobalLogDataPanelProvider;
using kvr::ui::qt::base::LogDataDialog;
using kvr::ui::qt::base::LogHistoryListView;

const char16_t stackTrace[] =
    u"Crash in module D\n0x0000000000001234\nStack trace:\n0x0000000000005678\nOS Identifier: Linux";

// Hidden windows are left out because a closed one can linger among the top-level widgets until it
// is deleted.
template <class Window>
std::vector<Window*> shownWindows()
{
    std::vector<Window*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            windows.push_back(window);
    return windows;
}

class LogDataDialogTest : public ::testing::Test {
protected:
    // Windows left open would be counted by the next test. The factories are global and may hold
    // references to a test's local variables, so none may stay registered.
    void TearDown() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->testAttribute(Qt::WA_DeleteOnClose))
                window->close();
        QApplication::processEvents();
        GlobalLogDataPanelProvider::clearFactories();
    }

    // A list whose anchor is the row of the item, once it is shown.
    void showItem(LogHistoryListView& list, const kvr::LogItemBase& item)
    {
        history->add(item, kvr::Iid::null());
        list.setLogSequence(history);
        // Rows appear only when the scheduled rebuild has run, so the wait must come before
        // topLevelItem(0) is used. Exactly one row is expected, which is why callers that loop
        // clear the history first.
        ASSERT_TRUE(processEventsUntil([&] { return list.topLevelItemCount() == 1; }));
        list.setAnchorItem(list.topLevelItem(0));
    }

    LogPermissions permissions;
    SmartPointer<LogHistory> history{new LogHistory(10)};
};

TEST_F(LogDataDialogTest, ShowDataOpensTheDataTheCommentOrNothing)
{
    struct Case {
        const char* name;
        const char16_t* data; // null: none
        const char16_t* comment;
        // Whether the details permission is granted, on which showing a comment depends.
        bool details;
        int dataDialogs;
        int commentBoxes;
    };
    // Data comes before the comment: with both present and details granted, one dialog and no box
    // open. Data needs no details permission, while a comment alone opens a box with it and
    // nothing without it.
    const Case cases[] = {
        {"neither", nullptr, u"", true, 0, 0},
        {"comment without details", nullptr, u"a note", false, 0, 0},
        {"comment with details", nullptr, u"a note", true, 0, 1},
        {"data", u"the data", u"a note", true, 1, 0},
        {"data that is no stack trace, without details", u"the data", u"", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        permissions.grantDetails(c.details);
        // Lets the events of the permission switch be handled before the list of this round is
        // built.
        QApplication::processEvents();
        LogHistoryListView list;
        history->clear(kvr::Iid::null());
        showItem(list, logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeWarning, c.data ? textData(c.data) : nullptr,
                               c.comment));
        list.showData(nullptr);
        const auto dialogs = shownWindows<LogDataDialog>();
        const auto boxes = shownWindows<kvr::ui::qt::MessageBox>();
        EXPECT_EQ(static_cast<int>(dialogs.size()), c.dataDialogs);
        EXPECT_EQ(static_cast<int>(boxes.size()), c.commentBoxes);
        if (!dialogs.empty()) {
            LogDataDialog& dialog = *dialogs.front();
            // The message number of the item serves as title, here and for the comment box below.
            EXPECT_EQ(dialog.windowTitle(), "0001.0015");
            auto* text = dialog.findChild<kvr::ui::qt::TextEdit*>("text");
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->isReadOnly());
            EXPECT_EQ(text->toPlainText(), QString::fromStdU16String(c.data));
            const QList<PushButton*> buttons = dialog.findChildren<PushButton*>();
            ASSERT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons[0]->text(), "&Close");
            EXPECT_TRUE(buttons[0]->isDefault());
            EXPECT_TRUE(dialog.testAttribute(Qt::WA_DeleteOnClose));
            EXPECT_FALSE(dialog.isModal());
            EXPECT_TRUE(saveScreenshot(dialog, "LogDataDialog"));
        }
        if (!boxes.empty()) {
            EXPECT_EQ(boxes.front()->windowTitle(), "0001.0015");
            EXPECT_EQ(boxes.front()->text(), "a note");
            EXPECT_FALSE(boxes.front()->isModal());
        }
        // Each round must start without windows: the dialog of "data" would otherwise be counted
        // again in the next case, which also expects exactly one.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->testAttribute(Qt::WA_DeleteOnClose))
                window->close();
        QApplication::processEvents();
    }
}

TEST_F(LogDataDialogTest, AStackTraceInTheCommentAsksForTheProgramWithItsBuildKind)
{
    permissions.grantDetails(true);
    QApplication::processEvents();
    struct Case {
        const char16_t* firstLine;
        const char* caption;
    };
    // A first line of "Crash D" means debug and "Crash R" means release; without such a letter the
    // caption leaves both open.
    const Case cases[] = {
        {u"Crash D", "Open a debug stack trace"},
        {u"Crash R", "Open a release stack trace"},
        {u"Crash", "Open a debug/release stack trace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ScriptedChooser chooser{{QString()}}; // cancelled
        // The item carries no data, so the comment is the only place where the trace can be found.
        const std::u16string comment = std::u16string(c.firstLine) + u"\nStack trace:\n0x0000000000005678";
        LogHistoryListView list;
        history->clear(kvr::Iid::null());
        showItem(list, logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError, nullptr, comment));
        list.showData(nullptr);
        ASSERT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].caption, c.caption);
        EXPECT_TRUE(chooser.calls[0].filters.contains("Programs (*.exe)")) << chooser.calls[0].filters.toStdString();
        EXPECT_TRUE(chooser.calls[0].filters.contains("All files (*)")) << chooser.calls[0].filters.toStdString();
        EXPECT_TRUE(chooser.calls[0].path.endsWith("Program Files")) << chooser.calls[0].path.toStdString();
        // Cancelled: the comment is shown as usual.
        const auto boxes = shownWindows<kvr::ui::qt::MessageBox>();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front()->text(), QString::fromStdU16String(comment));
        // Closed here, or the next round would find two boxes where it asserts one.
        boxes.front()->close();
    }
}

TEST_F(LogDataDialogTest, AChosenProgramShowsTheResolvedStackTrace)
{
    permissions.grantDetails(true);
    QApplication::processEvents();
    // The running test program itself: a file that exists on Linux and can be opened, though the
    // addresses in the trace were not recorded from it. The checks below therefore look at the
    // kept text and not at resolved names.
    ScriptedChooser chooser{{QStringLiteral("/proc/self/exe")}};
    LogHistoryListView list;
    showItem(list, logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError, textData(stackTrace)));
    list.showData(nullptr);
    ASSERT_EQ(chooser.calls.size(), 1u);
    // The first line is "Crash in module D", not "Crash D", so its final letter does not settle
    // the build kind.
    EXPECT_EQ(chooser.calls[0].caption, "Open a debug/release stack trace");
    const auto dialogs = shownWindows<LogDataDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    // This title distinguishes the resolved trace from the plain data dialog, which is titled with
    // the message number.
    EXPECT_EQ(dialogs.front()->windowTitle(), "Stack Trace");
    auto* text = dialogs.front()->findChild<kvr::ui::qt::TextEdit*>("text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Stack trace:"));
    EXPECT_TRUE(text->toPlainText().startsWith("Crash in module D"));
}

TEST_F(LogDataDialogTest, OnlyTextDataOrASingleTextElementIsExaminedForAStackTrace)
{
    permissions.grantDetails(true);
    struct Case {
        const char* name;
        std::vector<const char16_t*> ids;
        bool asked;
    };
    // Every element holds the same trace, so only the id and the number of elements can make the
    // difference: one element named "Text" is examined, the other two arrays are not.
    const Case cases[] = {
        {"single Text element", {u"Text"}, true},
        {"Text among two elements", {u"Text", u"Other"}, false},
        {"another single element", {u"Other"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPointer<kvr::base::Array> array(new kvr::base::Array);
        for (const char16_t* id : c.ids)
            array->addWString(id, stackTrace, kvr::Iid::null());
        const kvr::base::LogDataArray data(array);
        ScriptedChooser chooser{{QString()}};
        // The result is false in every case, either because the chooser was cancelled or because
        // it was never opened. The number of recorded calls tells the two apart.
        EXPECT_FALSE(kvr::ui::qt::base::openStackTrace(&data, u"", nullptr));
        EXPECT_EQ(chooser.calls.size(), c.asked ? 1u : 0u);
    }
    // Data of another kind ends the search, even with a stack trace in the comment.
    const kvr::base::LogDataArray notText(SmartPointer<kvr::base::Array>(new kvr::base::Array));
    ScriptedChooser chooser{{QString()}};
    // The empty array yields no text, but the comment is a trace, so the chooser opens once. In
    // the table above the comment was empty, which left nothing to ask about once the array was
    // passed over.
    EXPECT_FALSE(kvr::ui::qt::base::openStackTrace(&notText, stackTrace, nullptr));
    EXPECT_EQ(chooser.calls.size(), 1u) << "the comment's stack trace is offered";
}

TEST_F(LogDataDialogTest, AFailingPanelFactoryIsReportedWithItsCauseAndTheDialogShowsTheError)
{
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit a factory.
    GlobalLogDataPanelProvider::addFactory([](const kvr::LogDataBase&, QWidget*) -> kvr::ui::qt::base::LogDataPanel* {
        throw kvr::Exception(kvr::LogTextBase(&kvr::cat::MSG_WrongFormat), testSite());
    });
    const kvr::LogDataWString data(u"anything");
    const auto error = testsupport::raisedBy([&] { GlobalLogDataPanelProvider::getLogDataPanel(data, nullptr); });
    // The factory's exception must not come through bare: it is expected as the cause inside an
    // error that says the panel could not be created.
    EXPECT_TRUE(
        testsupport::carries(error, kvr::ui::qt::base::cat::MSG_CouldNotCreateDataPanel, &kvr::cat::MSG_WrongFormat));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->getSourceFileName(), u"kvr/ui/qt/base/globallogdatapanelprovider");

    // The same factory fails again, but the constructor does not let the error out: the dialog
    // comes up with an error label in place of the text field.
    LogDataDialog dialog(nullptr, data, u"title");
    auto* label = dialog.findChild<kvr::ui::qt::CompositeLabel*>("error");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextLabel()->text(), "Internal error.\r\n\r\nData cannot be shown.");
    EXPECT_EQ(dialog.findChild<kvr::ui::qt::TextEdit*>("text"), nullptr);
}

// A panel that can save, for the permission of its save button.
class SavablePanel : public kvr::ui::qt::base::LogDataPanel {
public:
    using LogDataPanel::LogDataPanel;
    // Keeps the text so that the test can see the dialog hand its data to the panel.
    void setLogData(const kvr::LogDataBase& data) override { text = data.toWString(); }
    bool isSavable() const override { return true; }
    std::u16string text;
};

TEST_F(LogDataDialogTest, APanelThatCanSaveGetsASaveButtonThatFollowsItsPermission)
{
    // Filled in by the factory while the dialog is being constructed. The panel is made with the
    // parent it is given, so Qt deletes it together with that parent and the pointer is good only
    // as long as the dialog lives.
    SavablePanel* made = nullptr;
    GlobalLogDataPanelProvider::addFactory([&made](const kvr::LogDataBase&, QWidget* parent) {
        made = new SavablePanel(parent);
        return made;
    });
    kvr::ui::qt::base::LogDataDialog dialog(nullptr, kvr::LogDataWString(u"panel data"), u"title");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text, u"panel data");
    auto* save = dialog.findChild<PushButton*>("saveData");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), "(dev) Save data...");
    // isHidden() is asked because the dialog itself is never shown: isVisible() would be false for
    // the button even with the permission granted.
    EXPECT_TRUE(save->isHidden()) << "SaveLogDataView is not granted";
}

} // namespace
} // namespace kvr::test
