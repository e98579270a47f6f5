/*
 * Tests the views that show a log sequence as a tree: their columns and texts, the layout of rows
 * and causes, and the moments at which they rebuild. A change to the history or to a permission
 * only schedules a rebuild, which the event loop carries out later, so the tests go through
 * waitForRebuild() before they read the rows. The fixture's permissions decide whether developer
 * columns appear and which item types are listed. Further tests cover double clicks, the tabs of a
 * view that holds several lists, and a list that is destroyed before its sequence.
 */
#include "support/LogWidgetTestSupport.h"

#include "support/GuiTestSupport.h"

#include "kvr/Translation.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/base/LogDataDialog.h"
#include "kvr/ui/qt/base/LogListViews.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kvr::test {
namespace {

using kvr::base::LogHistory;
using kvr::base::LogSequence;
using kvr::ui::qt::base::LogHistoryListView;
using kvr::ui::qt::base::LogItemListViewItem;
using kvr::ui::qt::base::LogSequenceListView;
using kvr::ui::qt::base::LogView;

QStringList headersOf(const QTreeWidget& list)
{
    QStringList headers;
    for (int column = 0; column < list.columnCount(); ++column)
        headers << list.headerItem()->text(column);
    return headers;
}

// Takes top-level rows only; causes are children and do not appear in the result.
QStringList columnTexts(const QTreeWidget& list, int column)
{
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts << list.topLevelItem(row)->text(column);
    return texts;
}

// Compares pixels at the size of the expected picture, since a scaled icon would not match. A null
// icon fails for every name, so a row expected to show "Empty" must still carry a real icon.
bool samePicture(const QIcon& icon, const std::u16string& name)
{
    const QPixmap expected = kvr::ui::qt::ImageProvider::getPixmap(2, name);
    return !icon.isNull() && icon.pixmap(expected.size()).toImage() == expected.toImage();
}

class LogListViewsTest : public ::testing::Test {
protected:
    // The list title and the tab caption are checked against this name.
    void SetUp() override { history->setName(u"History"); }
    // Closes the dialogs that a double click has opened, so that no later test counts them.
    void TearDown() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->testAttribute(Qt::WA_DeleteOnClose))
                window->close();
        QApplication::processEvents();
    }

    // Waits for the rebuild that the list has scheduled.
    void waitForRebuild(LogSequenceListView& list)
    {
        // Read before waiting, so only a rebuild that runs after this point counts; call this
        // while one is still outstanding, or the wait fails at its time limit. The pending check
        // also waits out a further rebuild that was scheduled in the meantime.
        const std::uint64_t before = list.getRebuildCount();
        ASSERT_TRUE(processEventsUntil([&] { return list.getRebuildCount() > before && !list.isUpdatePending(); }));
    }

    void add(const kvr::LogItemBase& item) { history->add(item, kvr::Iid::null()); }

    // Shows the list of the history at the given size, rebuilt, with no row current or
    // selected, painted as a user sees it.
    void showUnselected(LogHistoryListView& list, int width, int height)
    {
        list.resize(width, height);
        list.setLogSequence(history);
        waitForRebuild(list);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        // Cleared after the window is exposed, because gaining focus can make a row current. A
        // highlighted row would bring colour into the cells that the picture test scans.
        list.setCurrentItem(nullptr);
        list.clearSelection();
        list.viewport()->repaint();
    }

    LogPermissions permissions;
    SmartPointer<LogHistory> history{new LogHistory(LogHistory::defaultCapacity)};
};

TEST_F(LogListViewsTest, AListWithoutSequenceIsEmptyAndUntitled)
{
    LogSequenceListView list;
    EXPECT_EQ(list.getTitle(), u"");
    // A direct call rebuilds at once, without the event loop. The count of 1 below also shows that
    // constructing the list had not rebuilt anything.
    list.update();
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_EQ(list.getRebuildCount(), 1u);
}

TEST_F(LogListViewsTest, TheDetailsPermissionAddsTheDeveloperColumnsAndRefillsTheRows)
{
    add(logItem(kvr::cat::MSG_NumberTooBig, kvr::LogTypeWarning));
    LogHistoryListView list;
    list.resize(1100, 300);
    list.setLogSequence(history);
    waitForRebuild(list);
    EXPECT_EQ(list.getTitle(), u"History");
    EXPECT_EQ(headersOf(list), QStringList({"Time", "Type", " ", "Number", "Description"}));
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(4), "Number is too big.");

    // No item is added here: the switch alone must schedule the rebuild. Seven developer columns
    // join the five, giving twelve, and the existing row has to be filled again to have texts in
    // them.
    permissions.grantDetails(true);
    waitForRebuild(list);
    EXPECT_EQ(headersOf(list),
              QStringList({"Time", "Type", " ", "Number", "Description", "(dev) Function", "(dev) Class",
                           "(dev) Namespace", "(dev) Company", "(dev) Comment", "(dev) File", "(dev) Line"}));
    ASSERT_EQ(list.topLevelItemCount(), 1);
    QTreeWidgetItem& row = *list.topLevelItem(0);
    EXPECT_EQ(row.text(3), "0001.0006");
    EXPECT_EQ(row.text(5), "(dev) FNC_write");
    EXPECT_EQ(row.text(6), "(dev) CLS_Log");
    EXPECT_EQ(row.text(11), "(dev) 42");
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_TRUE(saveScreenshot(list, "LogHistoryListView-developer-columns"));

    // Taking the permission away must also rebuild, and bring the twelve columns back to five.
    permissions.grantDetails(false);
    waitForRebuild(list);
    EXPECT_EQ(list.columnCount(), 5);
}

TEST_F(LogListViewsTest, ASequenceListShowsEveryColumnKindInItsOwnOrder)
{
    permissions.grantDetails(true);
    add(logItem(kvr::cat::MSG_NumberTooBig, kvr::LogTypeWarning, nullptr, u"why"));
    LogSequenceListView list;
    list.setLogSequence(history);
    waitForRebuild(list);
    // The order differs from the history list: Description stands at 2 instead of 4, the comment
    // follows the line, and there is a Count column. The column indexes checked below hold for
    // this order only.
    EXPECT_EQ(headersOf(list),
              QStringList({"Time", "Type", "Description", "(dev) Function", "(dev) Class", "(dev) Namespace",
                           "(dev) Company", "(dev) File", "(dev) Line", "(dev) Comment", "Count", "Number", " "}));
    QTreeWidgetItem& row = *list.topLevelItem(0);
    EXPECT_EQ(row.text(1), "Warning");
    EXPECT_EQ(row.text(9), "(dev) why");
    EXPECT_EQ(row.text(10), "1");
    EXPECT_EQ(row.text(7), "(dev) kvr/ui/qt/base/test");
}

TEST_F(LogListViewsTest, AHistoryShowsItsOldestItemFirstAndCausesAsOpenChildrenInOrder)
{
    add(logItem(kvr::cat::MSG_NumberTooSmall, kvr::LogTypeInfo));
    add(exceptionWithTwoCauses());
    add(logItem(kvr::cat::MSG_StringTooLong, kvr::LogTypeTrace));
    LogHistoryListView list;
    list.resize(700, 80); // room for two rows
    // Shown before the sequence is set, so the rebuilt rows are laid out in a viewport of real
    // height and the list has something to scroll.
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setLogSequence(history);
    waitForRebuild(list);

    // The causes are missing from this list because they hang below their exception, not beside
    // it.
    EXPECT_EQ(columnTexts(list, 4), QStringList({"Number is too small.", "Wrong format.", "String is too long."}));
    QTreeWidgetItem& exception = *list.topLevelItem(1);
    EXPECT_TRUE(exception.isExpanded());
    ASSERT_EQ(exception.childCount(), 2);
    EXPECT_EQ(exception.child(0)->text(4), "Number is too big.");
    EXPECT_EQ(exception.child(1)->text(4), "String is empty.");
    EXPECT_FALSE(list.topLevelItem(0)->isExpanded());

    // The type's picture: the severity image, none for a trace.
    EXPECT_TRUE(samePicture(list.topLevelItem(0)->icon(1), u"Info"));
    EXPECT_TRUE(samePicture(exception.icon(1), u"Critical"));
    EXPECT_TRUE(samePicture(list.topLevelItem(2)->icon(1), u"Empty"));

    // Scrolled down to the newest item without a cause, once the rows are laid out.
    EXPECT_TRUE(processEventsUntil([&] { return list.verticalScrollBar()->value() > 0; }, 2000));
    // A scroll value above zero only shows that the list moved; this shows that it moved to the
    // right row. Three items and two open causes make five rows, and with room for two the newest
    // cannot be seen unscrolled.
    const QRect newest = list.visualItemRect(list.topLevelItem(2));
    EXPECT_TRUE(list.viewport()->rect().intersects(newest)) << newest.y();
}

TEST_F(LogListViewsTest, EveryRowWithCausesIsOpenAtItsOwnPlace)
{
    // Rows 1 and 4 of five: rows counted from the other end would open others.
    add(logItem(kvr::cat::MSG_NumberTooSmall, kvr::LogTypeInfo));
    add(exceptionWithTwoCauses());
    add(logItem(kvr::cat::MSG_StringTooLong, kvr::LogTypeWarning));
    add(logItem(kvr::cat::MSG_NumberTooBig, kvr::LogTypeInfo));
    add(exceptionWithTwoCauses());
    LogHistoryListView list;
    list.setLogSequence(history);
    waitForRebuild(list);
    std::vector<bool> open;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        open.push_back(list.topLevelItem(row)->isExpanded());
    // Counting from the other end would turn rows 1 and 4 into 3 and 0 and give true, false,
    // false, true, false.
    EXPECT_EQ(open, (std::vector<bool>{false, true, false, false, true}));
}

TEST_F(LogListViewsTest, TheDataColumnMarksWhatShowDataCanOpen)
{
    struct Case {
        const char* name;
        bool data;
        const char16_t* comment;
        bool details;
        const char16_t* picture;
    };
    // The same rule as for opening: data earns the paper clip without the details permission, a
    // comment only with it.
    const Case cases[] = {
        {"data", true, u"", false, u"Paperclip"},
        {"comment without details", false, u"note", false, u"Empty"},
        {"comment with details", false, u"note", true, u"Paperclip"},
        {"neither", false, u"", true, u"Empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        permissions.grantDetails(c.details);
        QApplication::processEvents();
        // The history is shared by all rounds, so the item of the previous case must go before the
        // single row is asserted.
        history->clear(kvr::Iid::null());
        add(logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError, c.data ? textData(u"some data") : nullptr,
                    c.comment));
        LogHistoryListView list;
        list.setLogSequence(history);
        waitForRebuild(list);
        ASSERT_EQ(list.topLevelItemCount(), 1);
        EXPECT_TRUE(samePicture(list.topLevelItem(0)->icon(2), c.picture));
    }
}

TEST_F(LogListViewsTest, TenAppendsFromAWorkerWithinATenthOfASecondGiveOneRebuild)
{
    LogHistoryListView list;
    list.setLogSequence(history);
    waitForRebuild(list);
    const std::uint64_t before = list.getRebuildCount();
    // The join lets all ten appends finish before the event loop runs again, so no rebuild can
    // come between them or slip in before the wait begins.
    std::thread([this] {
        for (int i = 0; i < 10; ++i)
            add(logItem(kvr::cat::MSG_NumberTooBig, kvr::LogTypeWarning));
    }).join();
    waitForRebuild(list);
    EXPECT_EQ(list.topLevelItemCount(), 10);
    // Nothing further is scheduled: a later rebuild would show here.
    QTest::qWait(3 * LogSequenceListView::updateDelay);
    // If the count stood at 1 before the appends, it is now 2 and not 11: requests that arrive
    // while a rebuild is pending are merged into it.
    EXPECT_EQ(list.getRebuildCount(), before + 1);
}

TEST_F(LogListViewsTest, RevokingAnItemTypeRebuildsWithoutItsItemsAndKeepsTheColumns)
{
    add(logItem(kvr::cat::MSG_NumberTooBig, kvr::LogTypeWarning));
    add(logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError));
    LogHistoryListView list;
    list.setLogSequence(history);
    waitForRebuild(list);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    // The switch comes from another thread, so the list learns of it through the event loop like
    // any other change.
    LogPermissions::switchFromThread(permissions.warnings, false);
    waitForRebuild(list);
    // The test removes nothing from the history. The warning goes because the rebuild leaves out a
    // type that is no longer permitted.
    EXPECT_EQ(columnTexts(list, 4), QStringList({"Wrong format."}));
    EXPECT_EQ(list.columnCount(), 5);
}

TEST_F(LogListViewsTest, AHighImportanceDescriptionIsBoldAndALineBreakMakesTheRowTaller)
{
    add(logItem(kvr::cat::MSG_NumberTooBig, kvr::LogTypeWarning, nullptr, {}, kvr::LogImportanceHigh));
    add(kvr::LogItem(kvr::LogText(&kvr::cat::MSG_Abort, u"first line\nsecond line"), testSite(), kvr::LogTypeWarning));
    LogHistoryListView list;
    list.resize(700, 300);
    list.show();
    list.setLogSequence(history);
    waitForRebuild(list);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The downcast relies on the list creating its rows as LogItemListViewItem.
    auto* important = static_cast<LogItemListViewItem*>(list.topLevelItem(0));
    auto* twoLines = static_cast<LogItemListViewItem*>(list.topLevelItem(1));
    EXPECT_TRUE(important->font(4).bold());
    EXPECT_FALSE(twoLines->font(4).bold());
    EXPECT_EQ(twoLines->text(4), "Abort: first line\nsecond line");
    EXPECT_FALSE(important->multiLinesEnabled());
    EXPECT_TRUE(twoLines->multiLinesEnabled());
    const int lineSpacing = QFontMetrics(list.font()).lineSpacing();
    // Two lines of text and at least six pixels more: with a line spacing of 16 the row must be 38
    // or higher.
    EXPECT_GE(list.visualItemRect(twoLines).height(), 2 * lineSpacing + 6);
}

// The cells of a row carry only their column's horizontal alignment: in a row of two
// lines the texts start at the top, and the type's picture stands in the middle.
TEST_F(LogListViewsTest, InARowOfTwoLinesTheTypePictureStandsInTheMiddle)
{
    add(kvr::LogItem(kvr::LogText(&kvr::cat::MSG_Abort, u"first line\nsecond line"), testSite(), kvr::LogTypeWarning));
    LogHistoryListView list;
    showUnselected(list, 700, 200);
    const QImage image = list.viewport()->grab().toImage();
    EXPECT_TRUE(saveScreenshot(list, "LogHistoryListView-two-lines"));

    QTreeWidgetItem* twoLines = list.topLevelItem(0);
    const QRect row = list.visualItemRect(twoLines);
    // Fatal, because in a row of one line the top and the middle nearly coincide and the check of
    // the centre would prove nothing.
    ASSERT_GE(row.height(), 2 * QFontMetrics(list.font()).lineSpacing());
    // The picture is the only coloured thing in the cell; texts and borders are grey.
    const QRect typeCell = list.visualRect(list.indexFromItem(twoLines, LogHistoryListView::TypeColumn));
    // Stays at -1 until a coloured pixel is found. The scan runs downwards, so the first hit fixes
    // top while every later one moves bottom; one such pixel is enough for a line, hence the
    // break.
    int top = -1;
    int bottom = -1;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = typeCell.left(); x <= typeCell.right(); ++x)
            if (QColor(image.pixel(x, y)).hsvSaturation() > 100) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0) << "no picture";
    // One pixel of tolerance absorbs the integer halving. A picture from 12 to 27 in a row from 0
    // to 39 has both centres at 19 and passes; placed at the top, from 0 to 15, its centre would
    // be 7 and fail.
    EXPECT_LE(std::abs((top + bottom) / 2 - (row.top() + row.bottom()) / 2), 1)
        << "picture " << top << " to " << bottom << ", row " << row.top() << " to " << row.bottom();
}

TEST_F(LogListViewsTest, TheTimeAndTypeColumnsShowTheToolkitsOwnTextsWhole)
{
    // At the wizard's size: a warning, an exception whose causes are open children, and
    // a description of two lines.
    add(logItem(kvr::cat::MSG_NumberTooSmall, kvr::LogTypeInfo));
    add(logItem(kvr::cat::MSG_NumberTooBig, kvr::LogTypeWarning));
    add(exceptionWithTwoCauses());
    add(logItem(kvr::cat::MSG_StringTooLong, kvr::LogTypeFailure));
    add(kvr::LogItem(kvr::LogText(&kvr::cat::MSG_Abort, u"first line\nsecond line"), testSite(), kvr::LogTypeWarning));
    LogHistoryListView list;
    showUnselected(list, 500, 450);
    EXPECT_TRUE(saveScreenshot(list, "LogHistoryListView-warning-and-causes"));

    EXPECT_GE(list.columnWidth(0), 140) << "the widths of the table stay the least";
    EXPECT_GE(list.columnWidth(1), 70);
    ASSERT_EQ(list.topLevelItemCount(), 5);
    EXPECT_EQ(list.topLevelItem(1)->text(1), "Warning");
    ASSERT_EQ(list.topLevelItem(2)->childCount(), 2);
    // The causes are collected too: a child is indented in the first column, so its time text has
    // less room than that of a top-level row.
    std::vector<LogItemListViewItem*> rows;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        rows.push_back(static_cast<LogItemListViewItem*>(list.topLevelItem(row)));
        for (int child = 0; child < list.topLevelItem(row)->childCount(); ++child)
            rows.push_back(static_cast<LogItemListViewItem*>(list.topLevelItem(row)->child(child)));
    }
    for (LogItemListViewItem* row : rows)
        for (int column : {0, 1}) {
            SCOPED_TRACE(row->text(column).toStdString());
            // An empty result means that the text did not have to be shortened to fit the column.
            EXPECT_EQ(row->getShortenedText(column), u"");
        }

    // Every type name fits, whatever type a later item has.
    const int typeWidth = list.columnWidth(1);
    // Runs through the type values from 0 to LogTypeDiagnostic, including types that none of the
    // rows above has, so the width must not depend on the items present.
    for (std::int32_t type = 0; type <= kvr::LogTypeDiagnostic; ++type) {
        // The cell width covers picture and text together, so a picture is passed; the same one
        // serves for every type.
        const QIcon picture(kvr::ui::qt::ImageProvider::getPixmap(2, u"Exclamation"));
        EXPECT_LE(list.getCellWidth(1, kvr::tr(kvr::logTypeDisplayName(type)), picture), typeWidth) << type;
    }
}

TEST_F(LogListViewsTest, ADoubleClickOpensTheDataOnlyInTheDataColumn)
{
    add(logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError, textData(u"the attached data")));
    QWidget window;
    window.resize(700, 200);
    auto* list = new LogHistoryListView(&window);
    list->resize(700, 200);
    list->setLogSequence(history);
    waitForRebuild(*list);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTreeWidgetItem* row = list->topLevelItem(0);
    const auto dataDialogs = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += widget->isVisible() && qobject_cast<kvr::ui::qt::base::LogDataDialog*>(widget) ? 1 : 0;
        return count;
    };
    // Column 4 has to come first: it must leave the count at 0, whereas the dialog opened from
    // column 2 stays open and would be counted in a later round.
    for (int column : {4, 2}) {
        const QRect cell = list->visualRect(list->indexFromItem(row, column));
        // The events go to the viewport because visualRect() is in its coordinates. The plain
        // click comes first, as the first half of a user's double click would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        EXPECT_EQ(dataDialogs(), column == 2 ? 1 : 0) << column;
    }
}

TEST_F(LogListViewsTest, ALogViewTabsItsListsAndPassesTheirChangesOn)
{
    SmartPointer<LogHistory> second(new LogHistory(10));
    second->setName(u"Summary");
    LogView view;
    auto* first = new LogHistoryListView;
    first->setLogSequence(history);
    auto* other = new LogHistoryListView;
    other->setLogSequence(second);
    view.addLogList(first, QIcon());
    // One list is shown without tabs. The tab widget appears with the second list and then holds
    // both, captioned with the names of their sequences.
    EXPECT_EQ(view.getTabWidget(), nullptr);
    view.addLogList(other, QIcon());
    ASSERT_NE(view.getTabWidget(), nullptr);
    EXPECT_EQ(view.getTabWidget()->tabText(0), "History");
    EXPECT_EQ(view.getTabWidget()->tabText(1), "Summary");
    QSignalSpy changed(&view, SIGNAL(logSequenceDataChanged()));
    // Only the sequence in the second tab changes, so the signal must come through that list and
    // not just the first.
    second->add(logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError), kvr::Iid::null());
    EXPECT_TRUE(processEventsUntil([&] { return changed.count() > 0; }));
}

TEST_F(LogListViewsTest, AListThatGoesBeforeItsSequenceLeavesNoListenerBehind)
{
    {
        // The inner block destroys the list while the history lives on and the rebuild requested
        // by setLogSequence() may still be pending.
        LogHistoryListView list;
        list.setLogSequence(history);
    }
    EXPECT_FALSE(history->hasValidListeners());
    // A listener left behind would be called here, or during the event pass that follows, after
    // its list is gone.
    add(logItem(kvr::cat::MSG_WrongFormat, kvr::LogTypeError));
    QApplication::processEvents();
}

} // namespace
} // namespace kvr::test
