/*
 * Checks two page containers: one that shows a single page bare and turns into tabs when a second
 * arrives, and a tab widget whose switches can be vetoed and whose current page can be stored and
 * restored. The tests act through the tab bar, the slots and the stored state, and read the
 * outcome from the current index and from signal spies that are set up before the step they watch.
 */
#include "support/GuiTestSupport.h"

#include "kvr/base/data/Array.h"
#include "kvr/ui/qt/ReadOnly.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/dialogs/TabWidget.h"

#include <QSignalSpy>
#include <QTabBar>

#include <gtest/gtest.h>

namespace kvr::test {

using kvr::ui::qt::TabBar;
using kvr::ui::qt::TabLocationWidget;
using kvr::ui::qt::TabWidget;

// A page that keeps the read-only state it is given.
class ReadOnlyPage : public kvr::ui::qt::Label, public kvr::ui::ReadOnly {
public:
    explicit ReadOnlyPage(const std::u16string& text) : Label(text) {}
};

// Sets `allow` as told; connected directly, as a veto must be.
class Vetoer : public QObject {
    Q_OBJECT

public:
    bool allow = true;
    // -1 means that no veto was asked for since the last reset, as tab ids start at 0.
    int asked = -1;

public slots:
    // The answer goes back through the reference, into the variable of whoever emits the signal.
    void veto(int id, bool& allowed)
    {
        asked = id;
        allowed = allow;
    }
};

TEST(TabLocationWidget, OnePageIsBareAndTheSecondMakesTabsKeepingTheFirstIconAndLabel)
{
    TabLocationWidget locations(false);
    locations.resize(360, 200);
    // Made before the first page is added, so that the signal for that page is counted too.
    QSignalSpy current(&locations, SIGNAL(currentChanged(QWidget*)));
    auto* first = new ReadOnlyPage(u"First page");
    const QIcon firstIcon = kvr::ui::qt::ImageProvider::getIconSet(0, u"Copy");
    locations.addLocation(first, firstIcon, u"First");
    locations.show();
    EXPECT_EQ(locations.getTabWidget(), nullptr);
    EXPECT_TRUE(locations.findChildren<QTabBar*>().isEmpty());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &locations);
    EXPECT_EQ(locations.getLocation(0), first);
    EXPECT_EQ(locations.getLocation(1), nullptr);
    EXPECT_EQ(current.count(), 1);
    EXPECT_TRUE(saveScreenshot(locations, "TabLocationWidget-single"));

    locations.setReadOnly(true);
    EXPECT_TRUE(first->isReadOnly());

    auto* second = new ReadOnlyPage(u"Second page");
    locations.addLocation(second, QIcon(), u"Second");
    TabWidget* tabs = locations.getTabWidget();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "First");
    // Copies of a QIcon share their cache key, so equal keys show that the icon was carried over
    // to the tab.
    EXPECT_EQ(tabs->tabIcon(0).cacheKey(), firstIcon.cacheKey());
    EXPECT_EQ(tabs->tabText(1), "Second");
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
    EXPECT_EQ(locations.getLocation(0), first);
    EXPECT_EQ(locations.getLocation(1), second);
    EXPECT_EQ(locations.getLocation(2), nullptr);
    // Pages added after setReadOnly keep their own state; the next call reaches every tab.
    EXPECT_FALSE(second->isReadOnly());
    // The first page is still read-only from the earlier call. Clearing it shows that the next
    // call really reaches both pages.
    locations.setReadOnly(false);
    EXPECT_FALSE(first->isReadOnly());
    locations.setReadOnly(true);
    EXPECT_TRUE(first->isReadOnly());
    EXPECT_TRUE(second->isReadOnly());
    EXPECT_TRUE(tabs->isReadOnly());

    tabs->setCurrentIndex(1);
    // One signal came from the first page and one from this switch, so turning into tabs sent
    // none.
    ASSERT_EQ(current.count(), 2);
    EXPECT_EQ(current.last().at(0).value<QWidget*>(), second);
    EXPECT_TRUE(saveScreenshot(locations, "TabLocationWidget-tabs"));
}

TEST(TabWidget, VetoKeepsTheCurrentTab)
{
    TabWidget tabs;
    for (const char16_t* label : {u"A", u"B", u"C"})
        tabs.addTab(new QWidget, QIcon(), label);
    Vetoer vetoer;
    // The slot has to run before the emitter reads the bool again; a queued call could not carry
    // the reference back.
    QObject::connect(&tabs, SIGNAL(vetoSelected(int, bool&)), &vetoer, SLOT(veto(int, bool&)), Qt::DirectConnection);
    TabBar* bar = tabs.getTabBar();
    EXPECT_EQ(bar->iconSize(), QSize(20, 20));
    vetoer.allow = false;
    bar->setCurrentIndex(2);
    EXPECT_EQ(vetoer.asked, 2);
    EXPECT_EQ(tabs.currentIndex(), 0);
    vetoer.allow = true;
    bar->setCurrentIndex(2);
    EXPECT_EQ(tabs.currentIndex(), 2);
    vetoer.asked = -1;
    bar->setCurrentIndex(2);
    EXPECT_EQ(vetoer.asked, -1) << "the current tab is not asked for again";
}

TEST(TabWidget, NextPreviousCloseAndTheStoredCurrentPage)
{
    TabWidget tabs;
    for (const char16_t* label : {u"A", u"B", u"C"})
        tabs.addTab(new QWidget(&tabs), QIcon(), label);
    tabs.show();
    // The spies start after the tabs are added and shown, so signals from the set-up are not
    // counted.
    QSignalSpy next(&tabs, SIGNAL(showNextTabAvailable(bool)));
    QSignalSpy previous(&tabs, SIGNAL(showPreviousTabAvailable(bool)));
    QSignalSpy close(&tabs, SIGNAL(closeFileAvailable(bool)));
    tabs.onShowNextTab();
    EXPECT_EQ(tabs.currentIndex(), 2);
    tabs.onShowPreviousTab();
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(previous.count(), 1);

    // The rows build on each other: the first leaves index 1, and since 3 equals the count and -1
    // is negative, both are ignored and 1 stays.
    const struct {
        const char* name;
        int stored;
        int expected;
    } cases[] = {{"in range", 1, 1}, {"count", 3, 1}, {"negative", -1, 1}, {"first", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvr::base::SmartPointer<kvr::base::Array> state(new kvr::base::Array);
        state->addInt(u"currentPage", c.stored, kvr::Iid::silent());
        tabs.fromArray(*state, true);
        EXPECT_EQ(tabs.currentIndex(), c.expected);
        // The stored value is the tab really shown, not the refused one.
        EXPECT_EQ(tabs.toArray()->getInt(u"currentPage"), c.expected);
    }

    tabs.onCloseTab();
    EXPECT_EQ(close.count(), 0) << "nothing to say while tabs are left to switch between";
    // Two tabs become one: closing is now announced as available, while a next tab no longer is.
    tabs.onCloseTab();
    ASSERT_EQ(close.count(), 1);
    EXPECT_TRUE(close.last().at(0).toBool());
    EXPECT_FALSE(next.last().at(0).toBool());
    // With the last tab gone the widget hides itself and closing is no longer offered.
    tabs.onCloseTab();
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_FALSE(tabs.isVisible());
    EXPECT_FALSE(close.last().at(0).toBool());
    EXPECT_FALSE(previous.last().at(0).toBool());
}

} // namespace kvr::test

#include "TabWidgetTest.moc"
