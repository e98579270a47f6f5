/*
 * Drives a list view and its items much as a user would, with synthesised mouse, key and help
 * events, and checks the result through getters, signal spies and the pixels of a rendered
 * viewport. Items are created with the view or another item as parent, which then owns them, so
 * the plain pointers held here are valid only until the view or a deletion destroys the item.
 * Tests that read geometry or pixels size and show the view and let events run first, since item
 * rectangles and the drawn image depend on a finished layout. New items without a predecessor go
 * to the top, which is why rows are often created in reverse of the order they are shown in.
 */
#include "support/GuiTestSupport.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/ui/qt/listview/Qt3ListView.h"
#include "kvr/ui/qt/listview/Qt3ListViewItem.h"
#include "kvr/ui/qt/TextStyle.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace kvr::ui::qt;

// A shown view of two columns: "a" with the children "a1" and "a2", then "b".
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.addColumn(u"Name", 120);
        view.addColumn(u"Value", 120);
        view.setRootIsDecorated(true);
        // Created from the bottom up: b and then a give the rows a, b, and a2 before a1 gives the
        // children a1, a2. Swapping the lines changes which row the tests below find at which
        // place.
        b = new Qt3ListViewItem(&view, nullptr, u"b", u"2");
        a = new Qt3ListViewItem(&view, nullptr, u"a", u"1");
        a2 = new Qt3ListViewItem(a, nullptr);
        a2->setText(0, u"a2");
        a1 = new Qt3ListViewItem(a, nullptr);
        a1->setText(0, u"a1");
        // The children must be in an open branch, because visualItemRect gives no usable rectangle
        // for a hidden row and press and release aim at its centre.
        a->setExpanded(true);
        view.resize(300, 200);
        view.show();
        QApplication::processEvents();
    }

    // The rectangle is in viewport coordinates, so the mouse events built from it have to be sent
    // to the viewport and not to the view itself.
    QPoint centreOf(QTreeWidgetItem* item) const { return view.visualItemRect(item).center(); }
    // Press and release are separate so that a test can let go over another row than the one
    // pressed, or look at the state in between.
    void press(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(view.viewport(), button, Qt::NoModifier, centreOf(item));
    }
    void release(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(view.viewport(), button, Qt::NoModifier, centreOf(item));
    }

    Qt3ListView view;
    // These pointers do not own their items. Deleting a also ends a1 and a2, and nothing resets
    // the members then, so a test must not use them afterwards.
    Qt3ListViewItem* a = nullptr;
    Qt3ListViewItem* a1 = nullptr;
    Qt3ListViewItem* a2 = nullptr;
    Qt3ListViewItem* b = nullptr;
};

TEST_F(ListViewTest, UnsortedItemsGoToTheTopAndChildrenFollowTheirPredecessor)
{
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.topLevelItem(0), a);
    EXPECT_EQ(view.topLevelItem(1), b);
    EXPECT_EQ(a->child(0), a1);
    EXPECT_EQ(a->child(1), a2);
    EXPECT_EQ(a->getText(1), u"1");
    // Column -1 reads as an empty text, and writing to it is dropped without spilling over into
    // column 0.
    EXPECT_EQ(a->getText(-1), u"");
    a->setText(-1, u"ignored");
    EXPECT_EQ(a->getText(0), u"a");
}

TEST_F(ListViewTest, AClickMovesTheAnchorAndAPressReleasedElsewhereDoesNot)
{
    QSignalSpy anchorChanged(&view, SIGNAL(anchorChanged(QTreeWidgetItem*, QTreeWidgetItem*)));
    press(b);
    release(b);
    EXPECT_EQ(view.getAnchorItem(), b);
    // Press and release together give one signal. The press already moves the current item, but
    // that step must not announce a new anchor.
    EXPECT_EQ(anchorChanged.count(), 1);

    press(a1);
    EXPECT_EQ(view.currentItem(), a1) << "the current item follows the mouse";
    EXPECT_EQ(view.getAnchorItem(), b) << "the anchor waits for the release";
    // The button goes up over a2 although it went down on a1, so this is no click on either row
    // and the anchor stays at b.
    release(a2);
    EXPECT_EQ(view.getAnchorItem(), b);
    EXPECT_EQ(view.currentItem(), b) << "the current item returns to the anchor";

    // The same path with the right button, to show that the anchor does not depend on the left one
    // for this rule.
    press(a1, Qt::RightButton);
    release(a2, Qt::RightButton);
    EXPECT_EQ(view.getAnchorItem(), b);
}

TEST_F(ListViewTest, AVetoKeepsTheOldAnchor)
{
    // The anchor is set before the veto is connected: allow starts as false, so afterwards this
    // call would be refused as well.
    view.setAnchorItem(b);
    bool allow = false;
    // The slot answers by writing to the reference parameter, so it has to run while the signal is
    // being emitted. A connection to a lambda without a context object is direct and fulfils that.
    QObject::connect(&view, &Qt3ListView::vetoAnchorChanged,
                     [&allow](QTreeWidgetItem*, QTreeWidgetItem*, bool& answer) { answer = allow; });
    view.setAnchorItem(a1);
    EXPECT_EQ(view.getAnchorItem(), b);
    EXPECT_EQ(view.currentItem(), b) << "a vetoed change does not move the current item";
    // Pressed and released on the same row, this would normally move the anchor. The veto
    // therefore covers the mouse as well as setAnchorItem.
    press(a2);
    release(a2);
    EXPECT_EQ(view.getAnchorItem(), b);
    allow = true;
    view.setAnchorItem(a1);
    EXPECT_EQ(view.getAnchorItem(), a1);
}

TEST_F(ListViewTest, KeyboardMovesTheAnchor)
{
    view.setAnchorItem(a);
    view.setFocus();
    // The branch of a is open, so the next row down is its child a1 and not its sibling b.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.getAnchorItem(), a1);
}

TEST_F(ListViewTest, CollapsingTheAnchorsParentMakesItTheAnchor)
{
    view.setAnchorItem(a2);
    // A double-click on the item collapses it, as the branch sign does.
    const QPoint at = centreOf(a);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (a->isExpanded()) { // styles without double-click collapsing: collapse at the press
        press(a);
        a->setExpanded(false);
        release(a);
    }
    EXPECT_FALSE(a->isExpanded());
    // The anchor a2 disappears with the closed branch, and its parent a is the row that is still
    // shown.
    EXPECT_EQ(view.getAnchorItem(), a);
}

TEST_F(ListViewTest, ItemsDeletedByAnyMeansLeaveNoDanglingPointer)
{
    view.setAnchorItem(a1);
    press(a1); // a pressed item without its release
    // The destructor of a tree item deletes its children too, so a1, which is both the anchor and
    // the pressed row, goes with a. The view has to drop both references without being asked.
    delete a;  // not through deleteItem
    EXPECT_EQ(view.getAnchorItem(), nullptr);
    // This ends the press whose item no longer exists. The full click on b after it shows that the
    // left-over press does not keep the view from moving its anchor.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    press(b);
    release(b);
    EXPECT_EQ(view.getAnchorItem(), b);

    view.deleteItem(b);
    EXPECT_EQ(view.getAnchorItem(), nullptr) << "a top-level anchor moves to its parent, none";
    // The view is empty by now, so c becomes a top-level row with c1 as its child. Deleting c1
    // hands the anchor to c, while clear removes c as well and leaves none.
    auto* c = new Qt3ListViewItem(&view);
    auto* c1 = new Qt3ListViewItem(c, nullptr);
    view.setAnchorItem(c1);
    view.deleteItem(c1);
    EXPECT_EQ(view.getAnchorItem(), c);
    view.clear();
    EXPECT_EQ(view.getAnchorItem(), nullptr);
}

TEST_F(ListViewTest, RenamingStartsOnlyFromTheKeyboardOfAWritableView)
{
    b->setRenameEnabled(0, true);
    view.setAnchorItem(b);
    view.setFocus();

    // Column 0 of b may be renamed and b is the anchor, so nothing but the kind of trigger stops
    // the editor from opening here.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(b));
    EXPECT_FALSE(b->isRenaming());
    EXPECT_FALSE(view.isEditing());
    b->startRename(0);
    EXPECT_FALSE(b->isRenaming()) << "outside a key press";

    view.setReadOnly(true);
    // The item itself was not changed: it takes its read-only state from the view. That state also
    // stops F2, which works a few lines further down once the view is writable again.
    EXPECT_TRUE(b->isReadOnly());
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_FALSE(b->isRenaming());

    view.setReadOnly(false);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_TRUE(b->isRenaming());
    EXPECT_TRUE(view.isEditing());
    // Item views create their editors as children of the viewport, so the line edit is looked up
    // there.
    QWidget* editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selects the old text so that the typed one replaces it, whatever the editor selected when it
    // opened. Otherwise "b" could remain as part of the new name.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor closes from the event loop
    // A closed editor is disposed of with deleteLater, and processEvents does not deliver deferred
    // deletions. Without this line the next findChild could return the old editor instead of the
    // new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b->isRenaming());
    EXPECT_EQ(b->getText(0), u"renamed");

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_F2);
    editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The typed text differs from the stored one, so a commit by mistake would show: after Escape
    // the cell must still read "renamed".
    QTest::keyClicks(editor, QStringLiteral("dropped"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(b->isRenaming());
    EXPECT_EQ(b->getText(0), u"renamed");
}

TEST(ListViewItemBorder, AutomaticFlagsPerColumn)
{
    Qt3ListView view;
    auto* item = new Qt3ListViewItem(&view);
    item->setBorder(ListViewItemBorder::Auto);
    // The first argument adds 1 and the second adds 4 to a base of 10: 10 + 1 = 11, 10 + 4 = 14
    // and 10 + 1 + 4 = 15. An explicit value such as the 5 below is returned unchanged, whatever
    // the arguments are.
    EXPECT_EQ(item->getBorder(true, false), 11);
    EXPECT_EQ(item->getBorder(false, false), 10);
    EXPECT_EQ(item->getBorder(false, true), 14);
    EXPECT_EQ(item->getBorder(true, true), 15);
    item->setBorder(5);
    EXPECT_EQ(item->getBorder(true, true), 5);
}

TEST(ListViewItemBorder, AFlatViewDrawsRowAndColumnEdges)
{
    Qt3ListView view;
    for (const char16_t* name : {u"One", u"Two", u"Three"})
        view.addColumn(name, 80);
    QPalette palette = view.palette();
    // The border lines take the Dark colour of the palette. Pure red on a white base lets a single
    // pixel tell a line from the background.
    palette.setColor(QPalette::Dark, QColor(255, 0, 0));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    view.setPalette(palette);
    std::vector<Qt3ListViewItem*> rows;
    // The loop variable only sets the number of rows. The cells stay empty so that no letter can
    // cover a pixel that is tested.
    for (const char16_t* text : {u"c", u"b", u"a"}) {
        auto* row = new Qt3ListViewItem(&view, nullptr, u"", u"", u"");
        row->setBorder(ListViewItemBorder::Auto);
        (void)text;
        // Each new row goes to the top of the view, so inserting at the front keeps rows in the
        // order shown: rows[0] is the uppermost and the last one created.
        rows.insert(rows.begin(), row);
    }
    view.resize(280, 150);
    view.show();
    QApplication::processEvents();
    // The image has the viewport's logical size and a device pixel ratio of 1, so coordinates from
    // visualItemRect can be used as pixel positions without scaling.
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    view.viewport()->render(&image);
    kvr::test::saveScreenshot(view, QStringLiteral("list-view-borders"));

    const QColor red(255, 0, 0);
    const QRect first = view.visualItemRect(rows[0]);
    const int middleY = first.center().y();
    EXPECT_EQ(image.pixelColor(first.left(), middleY), red) << "left edge of column 0";
    // Three columns of 80 pixels end at x = 239, and column 0 ends at x = 79. The viewport is
    // wider than that, so the right edge belongs to the last column and not to the viewport's
    // border.
    EXPECT_EQ(image.pixelColor(3 * 80 - 1, middleY), red) << "right edge of the last column";
    EXPECT_NE(image.pixelColor(80 - 1, middleY), red) << "no right edge inside the row";
    EXPECT_EQ(image.pixelColor(40, first.bottom()), red) << "bottom line of every row";
    EXPECT_EQ(image.pixelColor(200, view.visualItemRect(rows[1]).bottom()), red);
    // This pixel row lies directly below the bottom line of rows[0]. A top line here would make
    // the border between two rows two pixels thick.
    EXPECT_NE(image.pixelColor(40, view.visualItemRect(rows[1]).top()), red) << "no top line in a flat list";
}

TEST(ListViewItemCommon, ATipShowsOnlyWhenTheTextIsShortenedOrExplicit)
{
    Qt3ListView view;
    view.addColumn(u"Text", 300);
    view.addColumn(u"Other", 100);
    auto* item = new Qt3ListViewItem(&view, nullptr, u"A rather long text in a list view cell", u"x");
    view.resize(420, 100);
    view.show();
    QApplication::processEvents();
    // Unlike update, repaint draws at once, so the cell has been painted at its present width
    // before its tip or shortened text is asked for. The same holds after each change below.
    view.viewport()->repaint();
    EXPECT_EQ(item->getToolTipText(0), u"");

    // At 300 pixels the text fits and needs no tip. At 60 it does not, and the tip then gives the
    // full text.
    view.setColumnWidth(0, 60);
    view.viewport()->repaint();
    EXPECT_FALSE(item->getShortenedText(0).empty());
    EXPECT_EQ(item->getToolTipText(0), u"A rather long text in a list view cell");

    item->setToolTipText(1, u"explicit");
    EXPECT_EQ(item->getToolTipText(1), u"explicit");
    // The view has two columns, so column 5 does not exist: the text is dropped and reading it
    // back gives an empty string.
    item->setToolTipText(5, u"outside");
    EXPECT_EQ(item->getToolTipText(5), u"");

    view.setColumnElideMode(0, FontMetrics::Left);
    view.viewport()->repaint();
    // Eliding on the left cuts off the beginning of the text, so the ellipsis has to be the first
    // character.
    EXPECT_EQ(item->getShortenedText(0).front(), u'\u2026');
}

TEST(Qt3ListView, ColumnsOrderAndElideModes)
{
    Qt3ListView view;
    // Without an order set, position and logical column are the same number, even for a column the
    // view does not have.
    EXPECT_EQ(view.getLogicalColumn(5), 5);
    EXPECT_EQ(view.getColumnPosition(0), 0);
    // Position 0 now shows logical column 2, position 1 shows 0 and position 2 shows 1.
    // getLogicalColumn reads this list and getColumnPosition searches it the other way, so column
    // 0 is found at position 1. Numbers outside the list give -1 in both directions.
    view.setColumnOrder({2, 0, 1});
    EXPECT_EQ(view.getLogicalColumn(5), -1);
    EXPECT_EQ(view.getLogicalColumn(0), 2);
    EXPECT_EQ(view.getColumnPosition(0), 1);
    EXPECT_EQ(view.getColumnPosition(7), -1);

    // 2 is the answer for a column without a mode of its own. Setting a mode for -1 is ignored,
    // while column 3 accepts one although the view has no columns yet, and column 1 is not
    // affected by it.
    EXPECT_EQ(view.getColumnElideMode(7), 2);
    view.setColumnElideMode(-1, 0);
    EXPECT_EQ(view.getColumnElideMode(-1), 2);
    view.setColumnElideMode(3, 1);
    EXPECT_EQ(view.getColumnElideMode(3), 1);
    EXPECT_EQ(view.getColumnElideMode(1), 2);
}

TEST(Qt3ListView, APlainViewOffersNoEditOperation)
{
    Qt3ListView view;
    const char* availability[] = {SIGNAL(cutAvailable(bool)),
                                  SIGNAL(copyAvailable(bool)),
                                  SIGNAL(pasteDefaultAvailable(bool)),
                                  SIGNAL(pasteAsValueAvailable(bool)),
                                  SIGNAL(pasteAsReferenceAvailable(bool)),
                                  SIGNAL(createAvailable(bool)),
                                  SIGNAL(deleteAvailable(bool))};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* signal : availability)
        spies.push_back(std::make_unique<QSignalSpy>(&view, signal));
    // Invoked by name through the meta-object. With true, each of the signals arrives once
    // although nothing in the new view has become available, so a listener learns the initial
    // state.
    QMetaObject::invokeMethod(&view, "checkAlterableEditActions", Q_ARG(bool, true));
    for (std::size_t i = 0; i < spies.size(); ++i) {
        SCOPED_TRACE(availability[i]);
        // Has to stop the test when the count is wrong, because the next line reads the first
        // emission and an empty spy has none.
        ASSERT_EQ(spies[i]->count(), 1);
        EXPECT_FALSE(spies[i]->first().first().toBool());
    }
}

TEST(Qt3ListView, AGrowingColumnShowsItsWholeHeaderWithTheSortIndicator)
{
    // Filled unsorted, as a list is filled in one go: turning sorting off hides the sort
    // indicator while the short rows are measured.
    Qt3ListView view;
    view.addColumn(u"Version");
    view.addColumn(u"File", 200);
    view.setSortingEnabled(false);
    new QTreeWidgetItem(&view, QStringList{QStringLiteral("1.4"), QStringLiteral("a")});
    // Showing the sort indicator again makes the header need more room than it did while the row
    // was added. The cell text "1.4" is shorter than the header, so the width must come from the
    // header itself.
    view.setSortingEnabled(true);
    view.show();
    EXPECT_GE(view.columnWidth(0), view.header()->sectionSizeHint(0));
}

TEST(Qt3ListView, SavedWidthsAndSorting)
{
    Qt3ListView view;
    view.addColumn(u"Grows");
    view.addColumn(u"Fixed", 50);
    view.setColumnWidth(0, 77);
    view.setSortingEnabled(true);
    view.sortByColumn(1, Qt::DescendingOrder);
    kvr::base::SmartPointer<kvr::base::Array> saved = view.toArray();
    const kvr::base::SmartPointer<kvr::base::Array> widths = saved->getArray(u"columnWidths");
    ASSERT_EQ(widths->getSize(), 2u);
    EXPECT_EQ(widths->getInt(0u), 77);
    // A column created with a fixed width is saved as -1 instead of its width. On restoring, such
    // a column keeps the 50 pixels from its own addColumn.
    EXPECT_EQ(widths->getInt(1u), -1);
    EXPECT_EQ(saved->getInt(u"sortColumn"), 1);
    // false stands for descending order.
    EXPECT_FALSE(saved->getBool(u"sortOrder"));

    Qt3ListView restored;
    restored.addColumn(u"Grows");
    restored.addColumn(u"Fixed", 50);
    restored.setSortingEnabled(true);
    // Starts with the other column and the other direction, so the checks below can only pass if
    // the saved sorting was applied.
    restored.sortByColumn(0, Qt::AscendingOrder);
    restored.fromArray(*saved, false);
    EXPECT_EQ(restored.columnWidth(0), 77);
    EXPECT_EQ(restored.columnWidth(1), 50);
    EXPECT_EQ(restored.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(restored.header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // This view has one column while two widths were saved. Applying them by position would give
    // column 0 a width of 77.
    Qt3ListView other;
    other.addColumn(u"Only");
    const int before = other.columnWidth(0);
    other.fromArray(*saved, false);
    EXPECT_EQ(other.columnWidth(0), before) << "widths of another column count are ignored";
}

TEST(Qt3CheckListItem, AReadOnlyViewKeepsItsTicks)
{
    QWidget window;
    auto* view = new Qt3ListView(&window);
    view->addColumn(u"Option", 200);
    view->resize(240, 120);
    window.resize(240, 120);
    auto* second = new Qt3CheckListItem(view, Qt3CheckListItem::CheckBox);
    second->setText(0, u"Second option");
    auto* first = new Qt3CheckListItem(view, Qt3CheckListItem::CheckBox);
    first->setText(0, u"First option");
    // Ticked while the view is still writable, because setOn has no effect once the view is
    // read-only. This gives the test a tick that must survive as well as a box that must stay
    // empty.
    second->setOn(true);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(first->rtti(), 1001);
    // The temporary item joins the view and leaves it again when it is destroyed at the end of the
    // statement, so the rows are the same as before.
    EXPECT_EQ(Qt3ListViewItem(view).rtti(), 1002);
    // The comparison is exact: a check item does not count as Qt3ListViewItem::uid. A plain tree
    // item matches neither that value nor 0, and a null item gives false.
    EXPECT_TRUE(isListViewItemKindOf(first, Qt3CheckListItem::uid));
    EXPECT_FALSE(isListViewItemKindOf(first, Qt3ListViewItem::uid));
    QTreeWidgetItem plain(view);
    EXPECT_FALSE(isListViewItemKindOf(&plain, Qt3ListViewItem::uid));
    EXPECT_FALSE(isListViewItemKindOf(&plain, 0));
    EXPECT_FALSE(isListViewItemKindOf(nullptr, Qt3ListViewItem::uid));
    // The plain item is a local variable, so it must not stay in the view as an owned row. Taking
    // it out returns the ownership, and its destructor then has no view to deal with.
    view->QTreeWidget::takeTopLevelItem(view->indexOfTopLevelItem(&plain));

    view->setReadOnly(true);
    EXPECT_TRUE(first->isReadOnly());
    // A read-only view refuses a change by all three ways tried here: setOn, activate and a click
    // on the box.
    first->setOn(true);
    EXPECT_FALSE(first->isOn());
    first->activate();
    EXPECT_FALSE(first->isOn());
    // A click on the check box.
    const QRect row = view->visualItemRect(first);
    // Ten pixels from the left edge of the row lie on the drawn box, not on the text beside it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 10, row.center().y()));
    EXPECT_FALSE(first->isOn());
    EXPECT_TRUE(second->isOn());
    kvr::test::saveScreenshot(window, QStringLiteral("check-list-read-only"));

    view->setReadOnly(false);
    first->activate();
    EXPECT_TRUE(first->isOn());
    first->setOn(false);
    EXPECT_FALSE(first->isOn());
    EXPECT_EQ(first->getText(-1), u"");
}

TEST(Qt3CheckListItem, ARadioButtonSwitchesItsSiblingsOff)
{
    Qt3ListView view;
    view.addColumn(u"Choice");
    auto* two = new Qt3CheckListItem(&view, Qt3CheckListItem::RadioButton);
    auto* one = new Qt3CheckListItem(&view, Qt3CheckListItem::RadioButton);
    // Switched on first so that there is something to switch off. Both buttons are top-level rows
    // and thus siblings, and turning two on must clear one.
    one->setOn(true);
    two->setOn(true);
    EXPECT_FALSE(one->isOn());
    EXPECT_TRUE(two->isOn());
}

} // namespace

namespace {

// Offers cut (available), copy (offered, not available) and delete (available) for
// any item, and records the operations run.
class EditableView : public Qt3ListView {
public:
    using Qt3ListView::Qt3ListView;
    // A state of 0 offers an operation enabled and 1 offers it disabled. An operation not
    // overridden here is left out of the menu, and getEditState(2) below shows the state 2 for
    // such a one.
    int cutState(QTreeWidgetItem*) override { return 0; }
    int copyState(QTreeWidgetItem*) override { return 1; }
    // Depends on the item, so deleting becomes available only once there is a current one. The
    // test relies on this when it sets the current item and asks for the states again.
    int deleteState(QTreeWidgetItem* item) override { return item ? 0 : 1; }
    void cut() override { ran.push_back("cut"); }
    void del() override { ran.push_back("delete"); }

    // Holds the operations in the order they ran. cut records itself too, so an operation run by
    // mistake would show up beside "delete".
    std::vector<std::string> ran;
};

TEST(Qt3ListView, TheContextMenuOffersTheDeclaredOperations)
{
    EditableView view;
    view.addColumn(u"Name", 150);
    auto* item = new Qt3ListViewItem(&view, nullptr, u"item");
    view.resize(200, 100);
    view.show();
    QApplication::processEvents();

    std::vector<std::string> entries;
    kvr::test::Shown shown;
    // Has to be registered before the event is sent, since the popup opens as a result of that
    // event. The callback writes to entries by reference, so entries must live until the menu has
    // been handled.
    kvr::test::inspectNextPopup(shown, QStringLiteral("list-view-edit-menu"), [&entries](QMenu& menu) {
        // Notes each visible entry without its mnemonic sign and adds "+" for enabled or "-" for
        // disabled, so an enabled "&Delete" becomes "Delete+".
        for (QAction* action : menu.actions())
            if (!action->isSeparator() && action->isVisible())
                entries.push_back(action->text().remove(QLatin1Char('&')).toStdString() +
                                  (action->isEnabled() ? "+" : "-"));
        for (QAction* action : menu.actions())
            if (action->text() == QStringLiteral("&Delete")) {
                menu.setActiveAction(action);
                action->trigger();
                menu.close();
                return;
            }
        // The menu is closed on this path too, so a missing Delete entry ends in a failed
        // comparison below and not in a popup left open.
        menu.close();
    });
    const QPoint at = view.visualItemRect(item).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    QApplication::processEvents();
    // Checked first, because without a popup the list of entries would be empty for another reason
    // than a wrong menu.
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(entries, (std::vector<std::string>{"Cut+", "Copy-", "Delete+"}));
    EXPECT_EQ(view.ran, std::vector<std::string>{"delete"});

    // The availability follows the states for the current item.
    QSignalSpy deleteAvailable(&view, SIGNAL(deleteAvailable(bool)));
    view.setCurrentItem(item);
    QMetaObject::invokeMethod(&view, "checkAlterableEditActions", Q_ARG(bool, false));
    EXPECT_EQ(view.getEditState(6), 0);
    EXPECT_EQ(view.getEditState(1), 1);
    EXPECT_EQ(view.getEditState(2), 2);
    view.setReadOnly(true);
    ASSERT_FALSE(deleteAvailable.isEmpty());
    // The overrides take no notice of the read-only flag, so the state sent after the switch is
    // still true for the current item.
    EXPECT_TRUE(deleteAvailable.last().first().toBool()) << "setReadOnly announces every state again";
}

TEST(Qt3ListView, ATipShowsTheFullTextOfAShortenedCell)
{
    Qt3ListView view;
    view.addColumn(u"Text", 440);
    auto* item = new Qt3ListViewItem(&view, nullptr, u"A rather long text in a list view cell");
    view.resize(460, 100);
    view.show();
    QApplication::processEvents();
    QToolTip::hideText();
    // hideText closes a tip only after a short delay. Waiting for it keeps a tip left from
    // elsewhere from being taken for one of this cell.
    kvr::test::processEventsUntil([] { return !QToolTip::isVisible(); }, 2000);
    const QPoint at(view.visualItemRect(item).left() + 10, view.visualItemRect(item).center().y());
    auto askForTip = [&] {
        view.viewport()->repaint();
        // Sends the event that Qt delivers when the mouse rests on a spot, which avoids waiting
        // for the tip's delay.
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
    };
    askForTip();
    EXPECT_FALSE(QToolTip::isVisible()) << "a cell that fits shows no tip";

    view.setColumnWidth(0, 60);
    askForTip();
    EXPECT_TRUE(QToolTip::isVisible());
    // Qt takes a tip that starts with a tag for rich text, which it can wrap over several lines.
    // The empty element adds nothing visible but is part of the string compared.
    EXPECT_EQ(QToolTip::text(), QStringLiteral("<b></b>A rather long text in a list view cell"));
    QToolTip::hideText();
}

TEST(ListViewItemBorder, BetweenALastChildAndTheNextTopLevelItemTheLowerRowDrawsTheLine)
{
    Qt3ListView view;
    view.addColumn(u"Tree", 150);
    view.setRootIsDecorated(true);
    view.setIndentation(30);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Dark, QColor(255, 0, 0));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    view.setPalette(palette);
    // Created before parent, so it ends up below it. With the branch open the rows are parent,
    // child, next, which gives one step to a deeper row and one back to a shallower one.
    auto* next = new Qt3ListViewItem(&view, nullptr, u"next");
    auto* parent = new Qt3ListViewItem(&view, nullptr, u"parent");
    auto* child = new Qt3ListViewItem(parent, nullptr);
    child->setText(0, u"child");
    for (Qt3ListViewItem* item : {next, parent, child})
        item->setBorder(ListViewItemBorder::Top | ListViewItemBorder::Bottom);
    parent->setExpanded(true);
    // The colour of a current or selected row could cover the pixels tested below.
    view.setCurrentItem(nullptr);
    view.clearSelection();
    view.resize(200, 120);
    view.show();
    QApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    view.viewport()->render(&image);

    const QColor red(255, 0, 0);
    const QRect childRow = view.visualItemRect(child);
    const QRect nextRow = view.visualItemRect(next);
    // The child's cell begins at 60, the top-level cells at 30.
    EXPECT_EQ(image.pixelColor(45, nextRow.top()), red) << "the shallower row below draws a top line across its cell";
    // x = 100 lies in the cells of both rows, x = 45 only in the top-level one. A line drawn by
    // the child would begin at 60 and leave the stretch from 30 to 59 open, so the row below draws
    // it.
    EXPECT_EQ(image.pixelColor(100, nextRow.top()), red);
    EXPECT_NE(image.pixelColor(100, childRow.bottom()), red) << "the last child draws no bottom line";
    EXPECT_EQ(image.pixelColor(100, view.visualItemRect(parent).bottom()), red) << "above a deeper row: bottom line";
    EXPECT_NE(image.pixelColor(100, view.visualItemRect(parent).top()), red) << "no deeper row above the parent";
}

TEST(Qt3ListView, ResizeModeThreeStretchesOnlyTheFirstColumn)
{
    Qt3ListView view;
    view.addColumn(u"Wide", 50);
    view.addColumn(u"Narrow", 50);
    // The columns ask for 100 of about 300 pixels. The first takes what is left over and the
    // second keeps its 50. The limit of 150 leaves room for the frame of the current style.
    view.setColumnResizeMode(Qt3ListView::FirstColumn);
    view.resize(300, 100);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.header()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_NE(view.header()->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_GT(view.columnWidth(0), 150);
    EXPECT_EQ(view.columnWidth(1), 50);
    view.setColumnResizeMode(-1);
    EXPECT_EQ(view.header()->sectionResizeMode(0), QHeaderView::Stretch) << "a negative mode changes nothing";
}

TEST(Qt3ListView, AGrowingColumnWidensForLongerTextsAndAFixedOneDoesNot)
{
    Qt3ListView view;
    view.addColumn(u"Grows");
    view.addColumn(u"Fixed", 40);
    const int before = view.columnWidth(0);
    auto* item = new Qt3ListViewItem(&view, nullptr, u"short", u"a text much wider than forty pixels");
    const int afterShort = view.columnWidth(0);
    // Not strictly greater, because the header may already be wider than the short text.
    EXPECT_GE(afterShort, before);
    item->setText(0, u"a considerably longer text that needs more room than before");
    EXPECT_GT(view.columnWidth(0), afterShort);
    // The second cell holds a text far wider than 40 pixels from the start, so a column that grew
    // in spite of its fixed width would show here.
    EXPECT_EQ(view.columnWidth(1), 40);
    const int wide = view.columnWidth(0);
    item->setText(0, u"x");
    EXPECT_EQ(view.columnWidth(0), wide) << "a growing column never shrinks by itself";
}

} // namespace

namespace {

// A shown view of two columns and three rows in which several rows may be selected.
struct ThreeRows {
    ThreeRows()
    {
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.addColumn(u"Name", 100);
        view.addColumn(u"Value", 100);
        // Added in reverse, so the rows read a, b, c from the top.
        for (const char16_t* name : {u"c", u"b", u"a"})
            new Qt3ListViewItem(&view, nullptr, name, u"1");
        view.resize(260, 160);
        view.show();
        // A fatal assertion returns from the function and cannot be used in a constructor, so a
        // window that is not exposed is recorded as a failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The sections that report a click on their middle.
    std::vector<int> clickedSections()
    {
        QHeaderView& header = *view.header();
        // The spy is local to the call, so it holds just the clicks made in the loop below and
        // none from before.
        QSignalSpy clicked(&header, &QHeaderView::sectionClicked);
        for (int section = 0; section < header.count(); ++section) {
            // Takes the middle of the section, well away from its edges, where a press would start
            // resizing instead. A section at 0 that is 100 pixels wide is clicked at x = 50.
            const QPoint middle(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                                header.height() / 2);
            QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier, middle);
        }
        std::vector<int> sections;
        for (const QList<QVariant>& arguments : clicked)
            sections.push_back(arguments.first().toInt());
        return sections;
    }

    Qt3ListView view;
};

TEST(Qt3ListView, SelectAllOfTheBaseViewAndClicksOnSingleColumns)
{
    struct Case {
        const char* name;
        std::function<void(Qt3ListView&)> act;
        std::vector<int> clicked;
    };
    const Case cases[] = {
        {"select-all of the base view selects nothing", [](Qt3ListView& view) { view.selectAll(); }, {0, 1}},
        {"the keyboard's select-all goes through the same slot",
         [](Qt3ListView& view) {
             view.setFocus();
             QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
         },
         {0, 1}},
        {"only column 1 is dead", [](Qt3ListView& view) { view.setColumnClickEnabled(false, 1); }, {0}},
        {"a negative section switches every column",
         [](Qt3ListView& view) { view.setColumnClickEnabled(false, -1); },
         {}},
        {"one column back among dead ones",
         [](Qt3ListView& view) {
             // The order matters: the call for -1 changes every column, so the single column has
             // to be enabled after it.
             view.setColumnClickEnabled(false, -1);
             view.setColumnClickEnabled(true, 1);
         },
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so columns disabled in one do not stay dead in the next.
        ThreeRows rows;
        rows.view.clearSelection();
        c.act(rows.view);
        // In extended selection the select-all of QTreeWidget would mark all three rows. An empty
        // result shows that this view answers the call in its own way.
        EXPECT_EQ(rows.view.selectedItems().size(), 0);
        EXPECT_EQ(rows.clickedSections(), c.clicked);
    }
}

// The rows of a grabbed view: the first image row at or below `top` and above
// `bottom` in which a pixel between `left` and `right` is darker than the background.
int firstDarkRow(const QImage& image, int left, int right, int top, int bottom)
{
    // Scans from the top down, so the first hit is the highest dark row. right and bottom are
    // exclusive, and -1 means that no pixel was dark, which callers must rule out before they
    // calculate with the result.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

// A view in black on white without selection or focus, grabbed as the user sees it.
void makePlain(Qt3ListView& view)
{
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    view.setPalette(palette);
}

QImage grabRows(Qt3ListView& view)
{
    // The colours of the current row, a selection or the focus would upset tests that tell dark
    // from white pixels. The view is left without any of them, and the events are processed before
    // the grab so that it is up to date.
    view.setCurrentItem(nullptr);
    view.clearSelection();
    view.clearFocus();
    QApplication::processEvents();
    return view.viewport()->grab().toImage();
}

TEST(Qt3ListViewItem, EveryCellOfARowOfSeveralLinesStartsAtTheTop)
{
    Qt3ListView view;
    makePlain(view);
    view.addColumn(u"Name", 120);
    view.addColumn(u"Text", 200);
    auto* twoLines = new Qt3ListViewItem(&view, nullptr, u"Hg", u"first line\nsecond line");
    twoLines->setMultiLinesEnabled(true);
    auto* oneLine = new Qt3ListViewItem(&view, nullptr, u"Hg", u"one line");
    view.resize(360, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage image = grabRows(view);
    kvr::test::saveScreenshot(view, QStringLiteral("list-view-several-lines"));

    const QRect single = view.visualItemRect(oneLine);
    const QRect several = view.visualItemRect(twoLines);
    // Confirms that the row really became taller. In a row of one line, text at the top and
    // centred text could not be told apart.
    ASSERT_GE(several.height(), 2 * view.fontMetrics().lineSpacing());
    // Only the first column is scanned. Both rows show "Hg" there, so their letters begin at the
    // same height within the text and the two results can be compared.
    const int singleTop = firstDarkRow(image, 0, 120, single.top(), single.bottom() + 1);
    const int severalTop = firstDarkRow(image, 0, 120, several.top(), several.bottom() + 1);
    ASSERT_GE(singleTop, 0);
    ASSERT_GE(severalTop, 0);
    // A centred text would stand half a line lower; a row of several lines leaves
    // 4 pixels above its texts.
    const int lowerBy = (severalTop - several.top()) - (singleTop - single.top());
    // Compares the distance of the letters from the top of their own row. If they begin 4 pixels
    // down in one row and 6 in the other, the difference is 2.
    EXPECT_GE(lowerBy, -1);
    EXPECT_LE(lowerBy, 4);
}

TEST(Qt3ListViewItem, APictureWithoutTextStandsWhereTheColumnAlignsIt)
{
    struct Case {
        const char* name;
        Qt::Alignment alignment;
    };
    const Case cases[] = {{"left", Qt::AlignLeft}, {"centred", Qt::AlignHCenter}, {"right", Qt::AlignRight}};
    QPixmap red(16, 16);
    red.fill(Qt::red);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qt3ListView view;
        makePlain(view);
        view.addColumn(u"Name", 80);
        view.addColumn(u"Picture", 120);
        auto* item = new Qt3ListViewItem(&view, nullptr, u"row");
        item->setIcon(1, QIcon(red));
        // Vertical centring is the same in each case, so the pixel row through the middle of the
        // item is sure to cross the picture.
        item->setTextAlignment(1, c.alignment | Qt::AlignVCenter);
        view.resize(260, 100);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QImage image = grabRows(view);

        const int left = view.header()->sectionViewportPosition(1);
        const int right = left + view.header()->sectionSize(1); // first pixel after the column
        const int y = view.visualItemRect(item).center().y();
        int first = -1;
        int last = -1;
        for (int x = left; x < right; ++x)
            if (image.pixelColor(x, y) == QColor(Qt::red)) {
                // first keeps the first red pixel found while last moves on with every further
                // one, so both are set together and testing first is enough.
                first = first < 0 ? x : first;
                last = x;
            }
        ASSERT_GE(first, 0);
        if (c.alignment == Qt::AlignLeft) {
            EXPECT_LT(first - left, 8);
        } else if (c.alignment == Qt::AlignHCenter) {
            // With the column from 80 to 200 the middle is 140. A picture of 16 pixels at 132 to
            // 147 gives (132 + 147) / 2 = 139, well within the tolerance.
            EXPECT_LE(std::abs((first + last) / 2 - (left + right) / 2), 4);
        } else {
            EXPECT_GT(last, right - 12) << "the picture ends at the column's right edge";
            EXPECT_GT(first, (left + right) / 2);
        }
    }
}

// In a row of several lines a picture stands where the vertical flag of its cell puts
// it: in the middle of the row without one (while the text beside it starts at the
// top), at the top for top and for vertical centring, which such a row turns into top,
// and at the bottom for bottom, where the text ends too, whole.
TEST(Qt3ListViewItem, APictureInARowOfSeveralLinesStandsByItsVerticalFlag)
{
    enum class Place { Top, Middle, Bottom };
    struct Case {
        const char* name;
        std::optional<Qt::Alignment> alignment; // none: the item sets none
        Place place;
    };
    const Case cases[] = {
        {"no alignment set", std::nullopt, Place::Middle},
        {"left", Qt::AlignLeft, Place::Middle},
        {"left and vertically centred", Qt::AlignLeft | Qt::AlignVCenter, Place::Top},
        {"left and top", Qt::AlignLeft | Qt::AlignTop, Place::Top},
        {"left and bottom", Qt::AlignLeft | Qt::AlignBottom, Place::Bottom},
    };
    QPixmap red(16, 16);
    red.fill(Qt::red);
    Qt3ListView view;
    makePlain(view);
    view.addColumn(u"Picture", 90);
    view.addColumn(u"Alignment", 220);
    std::vector<Qt3ListViewItem*> rows;
    for (const Case& c : cases) {
        // Each row names the one before it as its predecessor, so the view shows the rows in the
        // order of cases and rows[i] belongs to cases[i]. The loop over the image depends on this
        // pairing.
        auto* row = new Qt3ListViewItem(&view, rows.empty() ? nullptr : rows.back(), u"Hg",
                                        kvr::StringConverter::fromUtf8(c.name) + u"\nsecond line\nthird line");
        row->setMultiLinesEnabled(true);
        row->setIcon(0, QIcon(red));
        // Without a value the call is left out altogether, since an item with no alignment is a
        // case of its own and not the same as one set to a default.
        if (c.alignment)
            row->setTextAlignment(0, *c.alignment);
        rows.push_back(row);
    }
    // High enough for all five rows of three lines, because the grab contains only what is visible
    // in the viewport.
    view.resize(340, 320);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage image = grabRows(view);
    kvr::test::saveScreenshot(view, QStringLiteral("list-view-several-lines-pictures"));

    // The first and the last image row of `row` with a pixel between `left` and
    // `right` that is darker than the background (red counts as dark).
    const auto darkRows = [&](int left, int right, const QRect& row) {
        std::pair<int, int> rowsFound{-1, -1};
        // qGray weights red with 11/32, so pure red gives 255 * 11 / 32 = 87, which is below 128.
        // The picture therefore counts as dark, and a search for text has to start to the right of
        // it.
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = left; x < right; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    rowsFound.first = rowsFound.first < 0 ? y : rowsFound.first;
                    rowsFound.second = y;
                    // One dark pixel settles the image row. This leaves the inner loop only, and
                    // the scan goes on with the next row so that second ends at the lowest hit.
                    break;
                }
        return rowsFound;
    };
    // The first column starts at 0, so its width is also the first x of the second column. It is
    // used as the end of one search and the start of the other.
    const int right = view.header()->sectionSize(0);
    int textHeight = -1; // of "Hg", drawn whole
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QRect row = view.visualItemRect(rows[i]);
        ASSERT_GE(row.height(), 3 * view.fontMetrics().lineSpacing());
        int top = -1;
        int bottom = -1;
        int pictureEnd = -1;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 0; x < right; ++x)
                if (image.pixelColor(x, y) == QColor(Qt::red)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    // The right-most red pixel over all image rows. The text search begins one
                    // pixel after it.
                    pictureEnd = std::max(pictureEnd, x);
                }
        ASSERT_GE(top, 0) << "no picture";
        // The full 16 pixels prove that the picture is neither scaled nor cut off at an edge of
        // the row.
        EXPECT_EQ(bottom - top + 1, 16);
        switch (c.place) {
        case Place::Top:
            EXPECT_EQ(top, row.top());
            break;
        case Place::Middle:
            // A picture of an even height has no exact middle pixel and both divisions round,
            // hence the tolerance of one pixel.
            EXPECT_LE(std::abs((top + bottom) / 2 - (row.top() + row.bottom()) / 2), 1);
            break;
        case Place::Bottom:
            EXPECT_EQ(bottom, row.bottom());
            break;
        }

        // The text beside the picture: as high as in every other row (a text aligned
        // to the bottom is not cut off), from the top with the lines of the other
        // column unless aligned to the bottom.
        const auto [textTop, textBottom] = darkRows(pictureEnd + 1, right, row);
        ASSERT_GE(textTop, 0) << "no text beside the picture";
        // The first case supplies the measure and the later ones must match it exactly. "Hg" has
        // both a tall letter and one that reaches below the line, so a text cut off at either end
        // would come out shorter.
        if (textHeight < 0)
            textHeight = textBottom - textTop + 1;
        EXPECT_EQ(textBottom - textTop + 1, textHeight);
        if (c.place == Place::Bottom) {
            // A single line at the bottom of a row of three lines lies wholly in its lower half.
            EXPECT_GT(textTop, row.center().y());
        } else {
            const int otherTop = darkRows(right, image.width(), row).first;
            ASSERT_GE(otherTop, 0);
            // The two columns begin with different letters, whose tops may differ slightly
            // although the lines start at the same height.
            EXPECT_LE(std::abs(textTop - otherTop), 2);
        }
    }
}

// A selected row shows the selection colour in its first column; in the others only
// while the view shows focus in all columns.
TEST(Qt3ListViewItem, TheSelectionColourFillsTheOtherColumnsOnlyWithAllColumnsFocus)
{
    const QColor highlight(0, 0, 255);
    for (const bool allColumns : {false, true}) {
        SCOPED_TRACE(allColumns ? "all columns show focus" : "plain view");
        Qt3ListView view;
        makePlain(view);
        QPalette palette = view.palette();
        // Set for both groups, because a view without focus or in an inactive window may be drawn
        // with the Inactive colours.
        for (auto group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Highlight, highlight);
        view.setPalette(palette);
        view.addColumn(u"Name", 100);
        view.addColumn(u"Value", 100);
        view.setAllColumnsShowFocus(allColumns);
        auto* second = new Qt3ListViewItem(&view, nullptr, u"b", u"2");
        auto* first = new Qt3ListViewItem(&view, nullptr, u"a", u"1");
        view.resize(240, 120);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        first->setSelected(true);
        view.clearFocus();
        QApplication::processEvents();
        // Grabbed directly and not with grabRows, which would clear the selection this test is
        // about.
        const QImage image = view.viewport()->grab().toImage();
        kvr::test::saveScreenshot(view, allColumns ? QStringLiteral("list-view-selection-all-columns")
                                                   : QStringLiteral("list-view-selection-first-column"));

        // Right of the short texts, where only the background shows.
        const int y = view.visualItemRect(first).center().y();
        // 80 pixels into a column of 100 is far beyond the single letter in the cell but still
        // inside the column.
        const int inFirst = view.header()->sectionViewportPosition(0) + 80;
        const int inSecond = view.header()->sectionViewportPosition(1) + 80;
        EXPECT_EQ(image.pixelColor(inFirst, y), highlight);
        EXPECT_EQ(image.pixelColor(inSecond, y), allColumns ? highlight : QColor(Qt::white));
        const int below = view.visualItemRect(second).center().y();
        EXPECT_EQ(image.pixelColor(inFirst, below), QColor(Qt::white)) << "the row not selected";
        EXPECT_EQ(image.pixelColor(inSecond, below), QColor(Qt::white));
    }
}

TEST(Qt3CheckListItem, RadioButtonsAndCheckBoxesAtTheWizardsSize)
{
    QWidget window;
    window.resize(500, 450);
    auto* view = new Qt3ListView(&window);
    view->setGeometry(window.rect());
    makePlain(*view);
    view->addColumn(u"Option", 480);
    struct Row {
        Qt3CheckListItem::Type type;
        const char16_t* text;
    };
    const Row rows[] = {{Qt3CheckListItem::CheckBox, u"Copy the program files"},
                        {Qt3CheckListItem::CheckBox, u"Create a desktop shortcut"},
                        {Qt3CheckListItem::RadioButton, u"Install for all users"},
                        {Qt3CheckListItem::RadioButton, u"Install for the current user only"}};
    std::vector<Qt3CheckListItem*> items;
    // Walks the table backwards because each new item goes to the top. Inserting at the front then
    // gives items the order of rows, so an index means the same in both.
    for (auto row = std::rbegin(rows); row != std::rend(rows); ++row) {
        auto* item = new Qt3CheckListItem(view, row->type);
        item->setText(0, row->text);
        items.insert(items.begin(), item);
    }
    // Ticks one item of each type and leaves items[1] and items[3] unticked for the comparison of
    // the indicators and for the click at the end.
    items[0]->setOn(true);
    items[2]->setOn(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage image = grabRows(*view);
    EXPECT_TRUE(kvr::test::saveScreenshot(window, QStringLiteral("check-list-check-boxes-and-radio-buttons")));

    // The indicators of an unticked check box and an unticked radio button differ. An
    // indicator is the first run of image columns at the row's left that are not
    // plain background.
    const auto indicatorOf = [&](QTreeWidgetItem* item) {
        const QRect row = view->visualItemRect(item);
        const auto isBackground = [&](int x) {
            // A column of pixels counts as background only if it is white over the whole height of
            // the row, so one coloured pixel is enough to mark the start of the indicator or to
            // keep it going.
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return false;
            return true;
        };
        int left = row.left();
        while (left < row.right() && isBackground(left))
            ++left;
        int right = left;
        while (right < row.right() && !isBackground(right))
            ++right;
        // The copy keeps the full height of the row. Two indicators then differ if their width or
        // any of their pixels differs.
        return image.copy(left, row.top(), right - left, row.height());
    };
    EXPECT_NE(indicatorOf(items[1]), indicatorOf(items[3]));
    EXPECT_NE(indicatorOf(items[1]), indicatorOf(items[0])) << "a ticked box looks ticked";

    // The whole text is shown, and a click on the drawn box ticks it.
    for (Qt3CheckListItem* item : items)
        EXPECT_TRUE(item->getShortenedText(0).empty());
    const QRect row = view->visualItemRect(items[3]);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 10, row.center().y()));
    EXPECT_TRUE(items[3]->isOn());
    // items[2] was switched on above, so this shows that a click clears the other radio button in
    // the same way as setOn does.
    EXPECT_FALSE(items[2]->isOn());
}

} // namespace
