/*
 * Opens the log message box with prepared message data and checks what a user would see: button
 * row, image, text, sizes and the windows a click brings up. Most tests build the data with
 * createMessageBoxData, construct a LogMessageBox on it and then read or click its child widgets.
 * Clicks may open further windows that wait for an answer, so ModalAnswers and ScriptedChooser
 * objects have to exist before the click. The save tests follow the log on to disk, where outside
 * tools read it back, and into a folder that refuses writing.
 */
#include "support/LogWidgetTestSupport.h"

#include "support/ArchiveTools.h"
#include "support/GuiTestSupport.h"
#include "support/ModalAnswers.h"
#include "support/ScriptedFileChooser.h"

#include "kvr/base/version/BaseModule.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/CompositeLabel.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/base/LogListViews.h"
#include "kvr/ui/qt/base/LogMessageBox.h"
#include "kvr/util/ArchiveGlobals.h"

#include <QTest>

#include <sys/mount.h>

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

using kvr::base::MessageBoxData;
using kvr::ui::qt::PushButton;
using kvr::ui::qt::base::LogHistoryListView;
using kvr::ui::qt::base::LogMessageBox;

// The texts of the visible buttons of the box's button row, left to right.
QStringList buttonRow(const LogMessageBox& box)
{
    QStringList texts;
    // Looked up by object name. Without such a row the list stays empty, so the caller's
    // comparison fails instead of a null pointer being followed.
    auto* row = box.findChild<kvr::ui::qt::HBoxLayout*>("buttonLayout");
    if (!row)
        return texts;
    // Spacers have no widget, so the cast gives null and they are skipped. isHidden() is asked
    // rather than !isVisible() because the children of a box that was never shown are not visible,
    // yet count as hidden only when hidden themselves.
    for (int i = 0; i < row->count(); ++i)
        if (auto* button = qobject_cast<PushButton*>(row->itemAt(i)->widget()); button && !button->isHidden())
            texts << button->text() + (button->isDefault() ? "*" : "");
    return texts;
}

// An empty name means that no picture may be shown. Otherwise the shown pixmap must equal, pixel
// for pixel, what ImageProvider gives for that name. The null check comes first, so two missing
// images cannot pass as equal.
bool showsImage(const LogMessageBox& box, const std::u16string& name)
{
    const QPixmap shown = box.getLabel()->getPictureLabel()->pixmap();
    if (name.empty())
        return shown.isNull();
    return !shown.isNull() && shown.toImage() == kvr::ui::qt::ImageProvider::getPixmap(6, name).toImage();
}

class LogMessageBoxTest : public testsupport::ArchiveToolTest {
protected:
    // Saved logs name the data versions of the base library's classes.
    void SetUp() override { kvr::base::initializeModule(); }

    LogPermissions permissions;
};

TEST_F(LogMessageBoxTest, TheBoxOfAnErrorShowsItsTypeNumberAndReasonAndHidesTheDetails)
{
    // The last three arguments are first button, second button and default button. Here code 1
    // gives "&Ok", 0 adds no second button, and the default 1 puts the star on "&Ok".
    const auto data = LogMessageBox::createMessageBoxData(u"Information", exceptionWithTwoCauses(), 1, 0, 1);
    LogMessageBox box(*data, nullptr, LogMessageBox::settingsKey(), nullptr, true);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.windowTitle(), "Information");
    EXPECT_TRUE(showsImage(box, u"Critical"));
    EXPECT_EQ(box.getLabel()->getTextLabel()->text(), "Error 0001.0015\n\nWrong format.");
    EXPECT_EQ(buttonRow(box), QStringList({"&Save Log", "Show &Log", "&Ok*"}));
    ASSERT_NE(box.getLogView(), nullptr);
    EXPECT_TRUE(box.getLogView()->isHidden());
    EXPECT_TRUE(box.getDataButton()->isHidden());
    EXPECT_TRUE(saveScreenshot(box, "LogMessageBox-collapsed"));

    // Taken before the log view opens; the enlarged size further down is built from it.
    const QSize collapsed = box.size();
    box.getShowDetailsButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(box.getLogView()->isHidden());
    EXPECT_EQ(buttonRow(box), QStringList({"&Save Log", "&Data", "Hide &Log", "&Ok*"}));
    // The button appears together with the log view but stays disabled, because no entry of the
    // list is the anchor yet.
    EXPECT_FALSE(box.getDataButton()->isEnabled());
    auto* list = box.findChild<LogHistoryListView*>("ListView");
    ASSERT_NE(list, nullptr);
    // The list is filled while events are processed, so its first entry has to be waited for. The
    // exception is the only top level entry and its two causes are the children.
    ASSERT_TRUE(processEventsUntil([&] { return list->topLevelItemCount() == 1; }));
    EXPECT_EQ(list->topLevelItem(0)->childCount(), 2);
    // Makes the box clearly larger than it needs to be, so that hiding the log view has height to
    // give back before the minimum height stops it.
    box.resize(collapsed.width() + 200, collapsed.height() + 250);
    QApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(box, "LogMessageBox-expanded"));

    // Hiding shrinks by the room of the log view and remembers the size; showing
    // again restores exactly that size.
    const QSize expanded = box.size();
    // Reaches from the lower edge of the label to that of the log view, so the gap between them
    // counts too. It has to be measured while the view is still laid out.
    const int room = box.getLogView()->geometry().bottom() - box.getLabel()->geometry().bottom();
    box.onShowDetails();
    QApplication::processEvents();
    EXPECT_EQ(box.getRememberedSize(), expanded);
    // The width stays. With an expanded height of 500 and a room of 240 the box shrinks to 260,
    // but if its minimum height is 280, it stops at 280.
    EXPECT_EQ(box.size(), QSize(expanded.width(), std::max(expanded.height() - room, box.minimumSizeHint().height())));
    EXPECT_EQ(box.getShowDetailsButton()->text(), "Show &Log");
    box.onShowDetails();
    QApplication::processEvents();
    EXPECT_EQ(box.size(), expanded);
}

// None of these boxes is shown; the state after construction is enough for the image and the
// button row.
TEST_F(LogMessageBoxTest, TheImageFollowsTheItemsTypeAndTheButtonsItsCodes)
{
    struct Case {
        std::int32_t type;
        const char16_t* image; // empty: none
        int button1;
        int button2;
        int defaultButton;
        QStringList buttons;
    };
    // The codes 1, 2, 4 and 5 stand for Ok, Cancel, Yes and No. Codes 4 and 1 together give a
    // single "&Ok", while 4 and 5 give "&Yes" and "&No" with the star on the second, as the
    // default is 5.
    const Case cases[] = {
        {kvr::LogTypeWarning, u"Exclamation", 1, 2, 2, {"&Save Log", "&Ok", "&Cancel*"}},
        {kvr::LogTypeTrace, u"", 4, 1, 1, {"&Save Log", "&Ok*"}},
        {kvr::LogTypeInfo, u"Info", 4, 5, 5, {"&Save Log", "&Yes", "&No*"}},
        {kvr::LogTypeFatalError, u"Fatal", 1, 0, 1, {"&Save Log", "&Ok*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto data = LogMessageBox::createMessageBoxData(u"t", logItem(kvr::cat::MSG_WrongFormat, c.type),
                                                              c.button1, c.button2, c.defaultButton);
        // Without offering the details there is no "Show &Log", though the data has them.
        LogMessageBox box(*data, nullptr, LogMessageBox::settingsKey(), nullptr, false);
        EXPECT_TRUE(showsImage(box, c.image));
        EXPECT_EQ(buttonRow(box), c.buttons);
        EXPECT_EQ(box.getShowDetailsButton(), nullptr);
        EXPECT_TRUE(box.getLogView()->isHidden());
    }
}

TEST_F(LogMessageBoxTest, TheDataButtonFollowsTheAnchorOfTheList)
{
    // The item carries data, so the anchor alone decides whether the button is enabled.
    const kvr::LogItem withData = logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError, textData(u"data"));
    const auto data = LogMessageBox::createMessageBoxData(u"t", withData, 1, 0, 1);
    LogMessageBox box(*data, nullptr, LogMessageBox::settingsKey(), nullptr, true);
    box.show();
    box.setDetailsVisible(true);
    auto* list = box.findChild<LogHistoryListView*>("ListView");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(box.getCurrentList(), list);
    ASSERT_TRUE(processEventsUntil([&] { return list->topLevelItemCount() == 1; }));
    // Being in the list is not enough: the only entry has data, yet the button waits until that
    // entry becomes the anchor.
    EXPECT_FALSE(box.getDataButton()->isEnabled());
    list->setAnchorItem(list->topLevelItem(0));
    EXPECT_TRUE(box.getDataButton()->isEnabled());
    // Clearing the anchor must disable the button again, or it would stay clickable with no entry
    // to take data from.
    list->setAnchorItem(nullptr);
    EXPECT_FALSE(box.getDataButton()->isEnabled());
}

TEST_F(LogMessageBoxTest, ExecuteReturnsOneForOkAndZeroForTheCloseButton)
{
    const kvr::LogItem item = logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError);
    struct Case {
        const char* name;
        ModalAnswers::Answer answer;
        int result;
    };
    // Clicking the button named "ok" must end the call with 1, closing the window with 0.
    const Case cases[] = {
        {"ok", [](QWidget& w) { w.findChild<PushButton*>("ok")->click(); }, 1},
        {"close", [](QWidget& w) { w.close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created afresh for each case, so that seen() starts empty, and before showLogItem, which
        // returns only after the window is answered.
        ModalAnswers answers;
        answers.then(c.answer);
        EXPECT_EQ(LogMessageBox::showLogItem(nullptr, item, true, nullptr), c.result);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].caption, "Log");
    }
}

TEST_F(LogMessageBoxTest, SaveLogWritesALogThatOtherToolsReadAndACancelWritesNothing)
{
    const auto data = LogMessageBox::createMessageBoxData(u"Information", exceptionWithTwoCauses(), 1, 0, 1);
    LogMessageBox box(*data, nullptr, LogMessageBox::settingsKey(), nullptr, true);
    // Watches the whole test. Any window that opens counts as a failure, and it is closed so that
    // the test does not hang on it.
    ModalAnswers noError;
    noError.then([](QWidget& window) {
        const auto* shown = qobject_cast<LogMessageBox*>(&window);
        ADD_FAILURE() << "a window opened: "
                      << (shown ? shown->getLabel()->getTextLabel()->text() : window.windowTitle()).toStdString();
        window.close();
    });
    {
        // A null path plays the user who cancels the chooser. Each block has its own chooser, so
        // answers and recorded calls do not mix.
        ScriptedChooser chooser{{QString()}};
        box.getSaveLogButton()->click();
        EXPECT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].caption, "Save Log As");
    }
    {
        ScriptedChooser chooser{{QString::fromStdString(prefix.host("saved.log"))}};
        box.getSaveLogButton()->click();
    }
    ASSERT_TRUE(exists("saved.log"));
    // Asked only after the saved file was found, so that part is tested even where the tools are
    // missing.
    if (!haveTool("python3") || !haveTool("xmllint"))
        GTEST_SKIP() << "python3 or xmllint missing";
    // The password reaches the extraction through a private file, never a command line.
    write("password", hex(kvr::util::logFilePassword()), 0600);
    // Takes the archive, the password file and the target from the command line and unpacks the
    // entry log.xml, so a zip reader other than the program's own must accept the file.
    write("extract.py", R"(import sys, zipfile
archive, password, target = sys.argv[1:4]
with zipfile.ZipFile(archive) as z:
    z.setpassword(bytes.fromhex(open(password).read()))
    open(target, "wb").write(z.read("log.xml"))
)");
    // Has to succeed before going on, since the checks below read the log.xml it writes.
    ASSERT_EQ(run("python3 " + quoted("extract.py") + " " + quoted("saved.log") + " " + quoted("password") + " " +
                  quoted("log.xml")),
              0)
        << read("tool.log");
    // With --noout, xmllint prints no document and reports through its exit status whether the XML
    // parses.
    EXPECT_EQ(run("xmllint --noout " + quoted("log.xml")), 0) << read("tool.log");
    // For example, the bytes 3C 00 of a "<" become 3C alone, after which a plain text search
    // works. A byte order mark would stay in front and does not disturb the search.
    std::string xml; // UTF-16: the ASCII letters without their zero bytes
    for (char c : read("log.xml"))
        if (c != '\0')
            xml += c;
    EXPECT_NE(xml.find("<id>Sequences</id>"), std::string::npos) << xml.substr(0, 2000);
}

// A folder nobody may write into, root included: a read-only file system where the
// process may mount one, else a folder without write rights.
class ReadOnlyFolder {
public:
    // The folder must exist already, as it serves as the mount point.
    explicit ReadOnlyFolder(const std::string& path) : path_(path)
    {
        // Mounting needs privileges. When it fails, taking away the write bits is the fallback,
        // which stops ordinary users but not root.
        mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=4096") == 0;
        if (!mounted_)
            ::chmod(path.c_str(), 0555);
    }
    // Undoes only a mount made here. MNT_DETACH takes the folder out of the tree at once, even if
    // something still uses it, so the fixture can clean up afterwards.
    ~ReadOnlyFolder()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    // Not copyable: a copy would unmount the same path a second time.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False only for root without the mount, the one case in which the 0555 rights do not hold.
    bool isReadOnly() const { return mounted_ || ::geteuid() != 0; }

private:
    std::string path_;
    bool mounted_ = false;
};

TEST_F(LogMessageBoxTest, AFailedSaveIsShownToTheUser)
{
    makeDirectory("locked");
    // Local to the test body, so the mount is gone before the fixture itself is destroyed.
    const ReadOnlyFolder locked(prefix.host("locked"));
    if (!locked.isReadOnly())
        GTEST_SKIP() << "no read-only folder for a privileged user without mounting";
    const auto data = LogMessageBox::createMessageBoxData(u"Information", exceptionWithTwoCauses(), 1, 0, 1);
    LogMessageBox box(*data, nullptr, LogMessageBox::settingsKey(), nullptr, true);
    box.show();
    ModalAnswers answers;
    QString shownText;
    // Reads the text while the window exists; after the click only the copy is left. A window of
    // another kind leaves shownText empty, and the checks below then fail.
    answers.then([&shownText](QWidget& window) {
        if (auto* shown = qobject_cast<LogMessageBox*>(&window)) {
            shownText = shown->getLabel()->getTextLabel()->text();
            saveScreenshot(window, "LogMessageBox-save-failed");
        }
        window.close();
    });
    ScriptedChooser chooser{{QString::fromStdString(prefix.host("locked/saved.log"))}};
    box.getSaveLogButton()->click();
    ASSERT_EQ(answers.seen().size(), 1u);
    // The error window bears the caption of the file chooser, not that of the box it was started
    // from.
    EXPECT_EQ(answers.seen()[0].caption, "Save Log As");
    EXPECT_TRUE(shownText.startsWith("Error ")) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains("Could not save the log to")) << shownText.toStdString();
    EXPECT_FALSE(exists("locked/saved.log"));
}

} // namespace
} // namespace kvr::test
