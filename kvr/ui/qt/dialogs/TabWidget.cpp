/*
 * Shows pages as tabs, and starts with a bare page as long as there is just one. TabLocationWidget
 * begins with a plain child in its grid and builds a TabWidget when the second page arrives; from
 * then on its calls are handed to that widget. TabWidget installs a TabBar that asks through
 * vetoSelected before a switch made by its own setCurrentIndex, and relays that signal outwards.
 * The current page is saved and restored as an index, so pages have to be added before a state is
 * read back.
 */
#include "kvr/ui/qt/dialogs/TabWidget.h"

#include "kvr/base/data/Array.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/ToQString.h"

#include <QContextMenuEvent>

namespace kvr::ui::qt {

namespace {
constexpr char16_t currentPageId[] = u"currentPage";
}

// --- TabBar ----------------------------------------------------------------------------

TabBar::TabBar(QWidget* parent) : QTabBar(parent)
{
    const int size = ImageProviderBase::getWidth(0, true);
    setIconSize(QSize(size, size));
    // Clicking a tab does not take the keyboard focus away from the page.
    setFocusPolicy(Qt::NoFocus);
}

// QTabBar's function of this name is not virtual. A call through a QTabBar pointer, as QTabWidget
// makes in its own setCurrentIndex, goes to the base version and does not ask.
void TabBar::setCurrentIndex(int index)
{
    guardQtEntry("TabBar::setCurrentIndex", [this, index] {
        if (index == currentIndex())
            return;
        bool allow = true;
        // The receivers run inside the emit and write into this local variable, so the answer is
        // there on the next line. With no receiver it stays true and the switch goes ahead.
        emit vetoSelected(index, allow);
        if (allow)
            QTabBar::setCurrentIndex(index);
    });
}

// --- TabWidget -------------------------------------------------------------------------

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent)
{
    auto* bar = new TabBar(this);
    // QTabWidget wants its bar replaced before the first tab is added, so this belongs in the
    // constructor.
    setTabBar(bar);
    // Signal to signal: the reference is passed along, so a receiver of the widget's signal sets
    // the same variable that TabBar::setCurrentIndex reads.
    connect(bar, SIGNAL(vetoSelected(int, bool&)), this, SIGNAL(vetoSelected(int, bool&)));
    setStyleSheet("QTabBar QToolButton { background: palette(button); }");
}

// The cast relies on the constructor having installed a TabBar; a subclass that sets another kind
// of bar would break it.
TabBar* TabWidget::getTabBar() const { return static_cast<TabBar*>(tabBar()); }

void TabWidget::addToArray(kvr::base::Array& array) const
{
    array.addInt(currentPageId, currentIndex(), kvr::Iid::silent());
}

void TabWidget::fromArray(const kvr::base::Array& array, bool)
{
    if (!array.contains(currentPageId))
        return;
    const int index = array.getInt(currentPageId);
    // With three pages 0 to 2 are accepted. The -1 that addToArray stores for an empty widget is
    // dropped here.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

int TabWidget::addTab(QWidget* page, const QIcon& icon, const std::u16string& label)
{
    return QTabWidget::addTab(page, icon, toQString(label));
}

void TabWidget::setReadOnly(bool state)
{
    ReadOnly::setReadOnly(state);
    // Goes over all pages, not just the current one. The cast crosses from QWidget to an unrelated
    // base and gives null for pages without the interface.
    for (int i = 0; i < count(); ++i)
        if (auto* page = dynamic_cast<kvr::ui::ReadOnlyBase*>(widget(i)))
            page->setReadOnly(state);
}

void TabWidget::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void TabWidget::onCloseTab()
{
    guardQtEntry("TabWidget::onCloseTab", [this] {
        const int before = count();
        if (before <= 0)
            return;
        removeTab(currentIndex());
        if (before == 1)
            hide();
        // Availability can change just when two tabs become one or one becomes none, so closing
        // one of three or more emits nothing. From two tabs the signals carry true, false, false;
        // from one, false three times.
        if (before <= 2) {
            emit closeFileAvailable(count() > 0);
            emit showNextTabAvailable(count() > 1);
            emit showPreviousTabAvailable(count() > 1);
        }
    });
}

void TabWidget::onShowNextTab()
{
    guardQtEntry("TabWidget::onShowNextTab", [this] {
        if (count() <= 1)
            return;
        const int index = currentIndex();
        // Next lowers the index: with three tabs 2 goes to 1, 1 to 0 and 0 to 2. onShowPreviousTab
        // runs the other way round.
        setCurrentIndex(index <= 0 ? count() - 1 : index - 1);
        emit showNextTabAvailable(count() > 1);
    });
}

void TabWidget::onShowPreviousTab()
{
    guardQtEntry("TabWidget::onShowPreviousTab", [this] {
        if (count() <= 1)
            return;
        const int index = currentIndex();
        setCurrentIndex(index + 1 >= count() ? 0 : index + 1);
        emit showPreviousTabAvailable(count() > 1);
    });
}

void TabWidget::setWindowTitle(std::u16string title) { QTabWidget::setWindowTitle(toQString(title)); }

// --- TabLocationWidget -----------------------------------------------------------------

TabLocationWidget::TabLocationWidget(bool tabsAtTop, QWidget* parent, Qt::WindowFlags flags)
    : Frame(parent, flags), layout_(new GridLayout(this)), tabsAtTop_(tabsAtTop)
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

TabLocationWidget::~TabLocationWidget() = default;

void TabLocationWidget::addToArray(kvr::base::Array& array) const
{
    // With no page or a bare one there is no index to keep, so nothing is stored; fromArray
    // likewise ignores its array then.
    if (tabWidget_)
        tabWidget_->addToArray(array);
}

void TabLocationWidget::fromArray(const kvr::base::Array& array, bool notify)
{
    if (tabWidget_)
        tabWidget_->fromArray(array, notify);
}

void TabLocationWidget::addLocation(QWidget* page, const QIcon& icon, const std::u16string& label)
{
    if (locationCount_ == 0) {
        singleLocation_ = page;
        const QSize size = page->size();
        // Clearing the window type makes a former top-level page an ordinary child. setParent also
        // hides the page, hence the show() below, and the size is read beforehand so that it can
        // be put back.
        page->setParent(this, page->windowFlags() & ~Qt::WindowType_Mask);
        page->move(0, 0);
        page->resize(size);
        layout_->addWidget(page, 0, 0);
        page->show();
        // The bare page has no tab to hold its icon and label, so copies wait here until the
        // second page comes.
        singleIcon_ = std::make_unique<QIcon>(icon);
        singleLabel_ = std::make_unique<std::u16string>(label);
        ++locationCount_;
        // There is no tab widget yet to report the page. The count is raised first, so a receiver
        // can already fetch it with getLocation(0).
        emit currentChanged(page);
        return;
    }
    if (locationCount_ == 1) {
        layout_->removeWidget(singleLocation_);
        tabWidget_ = new TabWidget(this);
        tabWidget_->setTabPosition(tabsAtTop_ ? QTabWidget::North : QTabWidget::South);
        layout_->addWidget(tabWidget_, 0, 0);
        tabWidget_->addTab(singleLocation_, *singleIcon_, *singleLabel_);
        // From here on getLocation and setReadOnly reach the page through the tab widget; at most
        // one of the two pointers is set.
        singleLocation_ = nullptr;
        tabWidget_->show();
        // Connected after the first page went in, because that makes it current and would report a
        // page already announced.
        connect(tabWidget_, SIGNAL(currentChanged(int)), this, SLOT(onCurrentChanged(int)));
        singleIcon_.reset();
        singleLabel_.reset();
    }
    tabWidget_->addTab(page, icon, label);
    ++locationCount_;
}

QWidget* TabLocationWidget::getLocation(std::uint32_t index) const
{
    if (index >= locationCount_)
        return nullptr;
    if (singleLocation_)
        return singleLocation_;
    return tabWidget_ ? tabWidget_->widget(static_cast<int>(index)) : nullptr;
}

void TabLocationWidget::setReadOnly(bool state)
{
    if (tabWidget_)
        tabWidget_->setReadOnly(state);
    if (auto* page = dynamic_cast<kvr::ui::ReadOnlyBase*>(singleLocation_))
        page->setReadOnly(state);
    ReadOnly::setReadOnly(state);
}

void TabLocationWidget::onCurrentChanged(int index)
{
    // When the last tab goes, the index is -1, widget() gives null and receivers get a null page.
    guardQtEntry("TabLocationWidget::onCurrentChanged",
                 [this, index] { emit currentChanged(tabWidget_ ? tabWidget_->widget(index) : nullptr); });
}

} // namespace kvr::ui::qt
