/*
 * Checks how context menus are put together from the widgets around the click: a menu starts at
 * one widget, walks up its parents and lets those that contribute add entries. The helper widgets
 * supply known entries, and one can fail on purpose inside its guarded event handler. Popups
 * block, so inspectNextPopup is called before a menu opens and records what it showed. The
 * permission set is shared by the process and decides whether the developer entry appears.
 */
#include "support/GuiTestSupport.h"
#include "support/LogRecorder.h"

#include "kvr/Messages.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/actions/Menu.h"
#include "kvr/ui/qt/Permissions.h"

#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace kvr::test {

using kvr::ui::qt::ContextMenu;
using kvr::ui::qt::Qt3ContextMenuOwner;

// A widget that adds its entries ("-" adds a separator) to context menus, and that
// opens one from its guarded context-menu handler.
class Contributor : public QWidget {
    Q_OBJECT

public:
    Contributor(QWidget* parent, const char* name, std::vector<QString> entries, bool raise = false)
        : QWidget(parent), entries_(std::move(entries)), raise_(raise)
    {
        setObjectName(QString::fromLatin1(name));
    }

    // Set after exec returns, so it stays false when an exception cut the handler short.
    bool menuHandled = false;

public slots:
    void populateContextMenu(ContextMenu& menu)
    {
        // Thrown before an entry is added, from inside the menu's walk over the widgets.
        if (raise_)
            throw Exception(LogTextBase(&cat::MSG_WrongFormat), KVR_SITE(cat::FNC_write, cat::CLS_Log));
        for (const QString& entry : entries_) {
            if (entry == QLatin1String("-"))
                menu.addSeparator();
            else
                menu.addAction(entry);
        }
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The exception must not travel through Qt's event dispatch. The guard stops it here and
        // logs it, and the rest of the lambda is skipped.
        kvr::ui::qt::guardQtEntry("Contributor::contextMenuEvent", [&] {
            ContextMenu menu(this);
            menu.exec(event->globalPos());
            menuHandled = true;
        });
    }

private:
    std::vector<QString> entries_;
    bool raise_;
};

// A contributor to Qt3 popup menus: one entry with a fixed item id.
class Qt3Contributor : public QWidget {
    Q_OBJECT

public:
    Qt3Contributor(QWidget* parent, int id) : QWidget(parent), id_(id) {}

public slots:
    void extendContextMenu(Qt3ContextMenuOwner& owner)
    {
        // The id is part of the label and is also what exec answers when this entry is chosen.
        owner.getPopupMenu().insertItem(u"Entry " + QString::number(id_).toStdU16String(), id_);
    }

private:
    int id_;
};

namespace {

class ContextMenuTest : public ::testing::Test {
protected:
    // Without this, a set granted by one test would add the developer entry to the menus of later
    // ones.
    void TearDown() override { kvr::base::setCurrentPermissionSet(nullptr); }

    static void grantDumpToDot()
    {
        kvr::base::SmartPointer<kvr::base::MutablePermissionSet> set(
            new kvr::base::MutablePermissionSet(u"developer", true));
        set->add(kvr::ui::qt::permission::DumpToDotView);
        kvr::base::setCurrentPermissionSet(set);
    }

    // window > outer > (plain widget) > inner
    QWidget window;
    // Members are initialised in order of declaration, so window exists before outer, and outer
    // before middle and inner. As the topmost parent, window deletes them.
    Contributor* outer = new Contributor(&window, "outer", {"-", "Outer B", "-", "-"});
    QWidget* middle = new QWidget(outer);
    Contributor* inner = new Contributor(middle, "", {"Inner A", "-"});
};

TEST_F(ContextMenuTest, AncestorsFillTheMenuInnermostFirst)
{
    window.setObjectName(QStringLiteral("window"));
    Shown shown;
    inspectNextPopup(shown, QStringLiteral("context-menu"));
    ContextMenu menu(inner);
    EXPECT_EQ(menu.exec(QPoint(10, 10)), nullptr);
    EXPECT_TRUE(shown.shown);
    // The raw sequence is Inner A, separator, separator, Outer B, separator, separator. The
    // doubled pair shows as one and the trailing pair vanishes.
    EXPECT_EQ(shown.entries, (QStringList{"Inner A", "Outer B"}));
    EXPECT_EQ(shown.visibleSeparators, 1) << "leading, trailing and doubled separators collapse";
    EXPECT_TRUE(shown.dotEntries.isEmpty());
}

TEST_F(ContextMenuTest, DumpToDotListsTheWidgetsWhenGranted)
{
    grantDumpToDot();
    window.setObjectName(QStringLiteral("window"));
    Shown shown;
    inspectNextPopup(shown, QStringLiteral("context-menu-dump-to-dot"));
    ContextMenu menu(inner);
    menu.exec(QPoint(10, 10));
    ASSERT_FALSE(shown.entries.isEmpty());
    EXPECT_EQ(shown.entries.last(), QStringLiteral("(dev) Dump to Dot"));
    // A label is the class name, followed by the object name in quotes if there is one; inner and
    // middle have none.
    EXPECT_EQ(shown.dotEntries, (QStringList{"kvr::test::Contributor", "QWidget", "kvr::test::Contributor, \"outer\"",
                                             "QWidget, \"window\""}));
    // Includes widgets that add no entries, such as middle and the window, again innermost first.
    EXPECT_EQ(menu.getDotWidgets(), (std::vector<QWidget*>{inner, middle, outer, &window}));
}

TEST_F(ContextMenuTest, AMenuWithoutEntriesIsNotShown)
{
    for (bool onlySeparators : {false, true}) {
        SCOPED_TRACE(onlySeparators);
        QWidget plainWindow;
        Contributor separators(&plainWindow, "", {"-", "-"});
        // Covers a chain that contributes nothing and one that contributes separators alone;
        // neither is worth a popup.
        QWidget* start = onlySeparators ? static_cast<QWidget*>(&separators) : &plainWindow;
        Shown shown;
        inspectNextPopup(shown, {});
        ContextMenu menu(start);
        EXPECT_EQ(menu.exec(QPoint(10, 10)), nullptr);
        // Gives a popup opened by mistake the chance to be noticed before the check.
        QApplication::processEvents();
        EXPECT_FALSE(shown.shown);
    }
}

TEST_F(ContextMenuTest, AFailingContributorLeavesTheProgramRunning)
{
    LogRecorder log;
    // A child of inner, so it is asked first and its failure prevents the whole menu, including
    // inner's entries.
    auto* failing = new Contributor(inner, "failing", {"Never"}, true);
    Shown shown;
    inspectNextPopup(shown, {});
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(10, 10));
    QApplication::sendEvent(failing, &event);
    QApplication::processEvents();
    EXPECT_FALSE(shown.shown);
    EXPECT_FALSE(failing->menuHandled);
    // Comparing the whole list also shows that the failure was logged once and that nothing else
    // was.
    EXPECT_EQ(log.messageIds(), std::vector<int>{cat::MSG_WrongFormat.id});

    // The widgets work on: the next menu opens.
    inspectNextPopup(shown, {});
    QApplication::sendEvent(inner, &event);
    EXPECT_TRUE(shown.shown);
    EXPECT_TRUE(inner->menuHandled);
}

TEST(Menu, SubmenusFollowTheirEntries)
{
    kvr::ui::qt::Menu top;
    auto* hidden = new kvr::ui::qt::Menu(u"hidden", &top);
    // A submenu whose entries are all hidden disappears from the parent menu.
    hidden->addAction(QStringLiteral("a"))->setVisible(false);
    auto* disabled = new kvr::ui::qt::Menu(u"disabled", &top);
    // The separator does not count as an entry to use: with its one real entry disabled, this
    // submenu stays visible but is disabled.
    disabled->addSeparator();
    disabled->addAction(QStringLiteral("b"))->setEnabled(false);
    auto* plain = new QMenu(QStringLiteral("plain"), &top);
    plain->addAction(QStringLiteral("c"))->setVisible(false);
    top.addMenu(hidden);
    top.addMenu(disabled);
    top.addMenu(plain);

    bool anyVisible = false;
    bool anyEnabled = false;
    // Both flags start false, so true comes from this call. The plain submenu is the one left both
    // visible and enabled.
    top.updateSubmenuStates(anyVisible, anyEnabled);
    EXPECT_FALSE(hidden->menuAction()->isVisible());
    EXPECT_TRUE(disabled->menuAction()->isVisible());
    EXPECT_FALSE(disabled->menuAction()->isEnabled());
    EXPECT_TRUE(plain->menuAction()->isVisible()) << "only framework menus are adjusted";
    EXPECT_TRUE(anyVisible);
    EXPECT_TRUE(anyEnabled);
}

TEST_F(ContextMenuTest, Qt3OwnerCollectsItemsAndAnswersTheChosenId)
{
    Qt3ContextMenuOwner empty;
    // Nothing was collected, so this returns at once without a popup; no inspector is waiting to
    // close one.
    EXPECT_EQ(empty.exec(QPoint(10, 10), 0), -1);

    grantDumpToDot();
    QWidget view;
    auto* item = new Qt3Contributor(&view, 7);
    Qt3ContextMenuOwner owner;
    owner.getPopupMenu().insertItem(u"Own entry");
    owner.populate(item);
    Shown shown;
    // Chooses the entry by its id and not by its position, then confirms it with Return as a user
    // would.
    inspectNextPopup(shown, QStringLiteral("qt3-context-menu"), [](QMenu& menu) {
        for (QAction* action : menu.actions())
            if (kvr::ui::qt::Qt3PopupMenu::itemId(action) == 7)
                menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    EXPECT_EQ(owner.exec(QPoint(10, 10), 99), 7);
    EXPECT_EQ(shown.entries, (QStringList{"Own entry", "Entry 7", "(dev) Dump to Dot (Qt3)"}));
    EXPECT_EQ(shown.dotEntries, (QStringList{"kvr::test::Qt3Contributor", "QWidget"}));

    // Id 7 is taken by the contributor, and 0 is the lowest one free.
    EXPECT_EQ(kvr::ui::qt::Qt3PopupMenu::itemId(owner.getPopupMenu().actions().value(0)), 0)
        << "an entry without an id gets the first free one";

    // Starts a fresh record, or the flag left from the first popup would satisfy the last check.
    shown = Shown();
    inspectNextPopup(shown, {});
    EXPECT_EQ(owner.exec(QPoint(10, 10), 0), -1) << "closed without a choice";
    EXPECT_TRUE(shown.shown);
}

} // namespace
} // namespace kvr::test

#include "MenuTest.moc"
