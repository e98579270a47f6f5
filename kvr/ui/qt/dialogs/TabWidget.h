#pragma once
// Pages side by side as tabs: a tab bar that asks before it switches, a tab widget
// that passes the read-only state on to its pages and keeps its current page, and a
// frame of locations that shows a single page bare and turns into tabs from the
// second page on.

#include "kvr/Identifiable.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/ui/qt/ReadOnly.h"
#include "kvr/ui/qt/widgets/Frame.h"

#include <QIcon>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <string>

namespace kvr::ui::qt {

class GridLayout;

class TabBar : public QTabBar {
    Q_OBJECT

public:
    explicit TabBar(QWidget* parent = nullptr);

signals:
    // A receiver connected directly may set `allow` to false to keep the current tab.
    void vetoSelected(int id, bool& allow);

public slots:
    // Switches unless the index is current already or a receiver vetoes. Switches the
    // bar makes by itself (clicks) do not ask.
    virtual void setCurrentIndex(int index);
};

class TabWidget : public QTabWidget, public kvr::ui::ReadOnly, public kvr::Identifiable, public kvr::base::ArraySupport {
    Q_OBJECT

public:
    static constexpr kvr::Uid uid = 0xA000F;

    explicit TabWidget(QWidget* parent = nullptr);
    TabWidget(const TabWidget&) = delete;
    TabWidget& operator=(const TabWidget&) = delete;

    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"TabWidget"; }

    // The current page under "currentPage"; a stored index out of range is ignored.
    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

    int addTab(QWidget* page, const QIcon& icon, const std::u16string& label);
    using QTabWidget::addTab;
    TabBar* getTabBar() const;

    // Passes the state on to every page that has the read-only interface.
    void setReadOnly(bool state) override;

signals:
    void vetoSelected(int id, bool& allow);
    void closeFileAvailable(bool state);
    void showNextTabAvailable(bool state);
    void showPreviousTabAvailable(bool state);

public slots:
    // Removes the current tab (the page stays); hides the widget when it was the last.
    void onCloseTab();
    // The tab before the current one, wrapping from the first to the last.
    void onShowNextTab();
    // The tab after the current one, wrapping from the last to the first.
    void onShowPreviousTab();
    void setWindowTitle(std::u16string title);

protected:
    // Swallowed: the tabs offer no menu, and the parent's must not open over them.
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class TabLocationWidget : public Frame, public ReadOnly {
    Q_OBJECT

public:
    static constexpr kvr::Uid uid = 0xA0016;

    explicit TabLocationWidget(bool tabsAtTop, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TabLocationWidget() override;

    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"TabLocationWidget"; }

    // Handed on to the tab widget when there is one.
    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

    // The first page is shown bare; the second turns the frame into tabs, the first
    // page keeping its icon and label on its tab.
    void addLocation(QWidget* page, const QIcon& icon, const std::u16string& label);
    // Null for an index not below the number of locations.
    QWidget* getLocation(std::uint32_t index) const;
    std::uint32_t getLocationCount() const { return locationCount_; }
    // Null while there is at most one location.
    TabWidget* getTabWidget() const { return tabWidget_; }

    // Reaches the pages there are now; pages added later keep their own state.
    void setReadOnly(bool state) override;

signals:
    void currentChanged(QWidget* page);

private slots:
    void onCurrentChanged(int index);

private:
    TabWidget* tabWidget_ = nullptr;
    QWidget* singleLocation_ = nullptr;
    GridLayout* layout_;
    std::uint32_t locationCount_ = 0;
    std::unique_ptr<QIcon> singleIcon_;
    std::unique_ptr<std::u16string> singleLabel_;
    const bool tabsAtTop_;
};

} // namespace kvr::ui::qt
