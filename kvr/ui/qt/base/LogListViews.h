#pragma once
// The widgets that list log items: a list of one log sequence (one row per item, its
// nested causes as child rows), the same list in the column order of a history, the
// row of one item, and the tabbed holder of such lists. Sequences may be filled from
// any thread; the lists follow their change events and the log permissions on the GUI
// thread, and rebuild at most once per tenth of a second.

#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/ui/qt/AutoQPointer.h"
#include "kvr/ui/qt/listview/Qt3ListView.h"
#include "kvr/ui/qt/listview/Qt3ListViewItem.h"
#include "kvr/ui/qt/dialogs/TabWidget.h"

#include <memory>
#include <string>
#include <vector>

// Only declared: the meta-object compiler cannot read the headers of the log classes.
namespace kvr {
class LogItemBase;
}
namespace kvr::base {
class ChangeEvent;
class LogSequence;
class PermissionEvent;
} // namespace kvr::base

namespace kvr::ui::qt {
template <class Receiver, class Event>
class EventRouter;
}

namespace kvr::ui::qt::base {

class LogItemListViewItem;

class LogSequenceListView : public kvr::ui::qt::Qt3ListView {
    Q_OBJECT

public:
    // The column kinds; 3 to 9 are the developer columns, shown only while the
    // permission LogDetailsView is granted.
    enum ColumnKind : int {
        TimeColumn = 0,
        TypeColumn = 1,
        DescriptionColumn = 2,
        FunctionColumn = 3,
        ClassColumn = 4,
        NamespaceColumn = 5,
        CompanyColumn = 6,
        FileColumn = 7,
        LineColumn = 8,
        CommentColumn = 9,
        CountColumn = 10,
        NumberColumn = 11,
        DataColumn = 12,
        columnKindCount = 13,
    };
    // The delay between a change and the rebuild it asks for.
    static constexpr int updateDelay = 100;

    explicit LogSequenceListView(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~LogSequenceListView() override;

    // Sets the list up on the first call; the rows follow 100 ms later.
    void setLogSequence(const kvr::base::SmartPointer<kvr::base::LogSequence>& sequence);
    kvr::base::SmartPointer<kvr::base::LogSequence> getLogSequence() const;

    // The sequence's name; empty without a sequence.
    virtual std::u16string getTitle() const;
    // Does nothing here; a derived list sets its column order.
    virtual void defineColumnOrder();

    // Opens the data of the anchor item: a resolved stack trace, the data dialog or
    // the comment in a message box; nothing for an item that has neither.
    void showData(QWidget* parent);

    // How many times the rows were rebuilt (for observers that wait for a rebuild).
    std::uint64_t getRebuildCount() const { return rebuildCount_; }
    bool isUpdatePending() const { return updatePending_; }

signals:
    void logSequenceChanged(kvr::base::LogSequence* logSequence);

public slots:
    // Rebuilds every row from the sequence; without a sequence it only clears the list.
    virtual void update();

private slots:
    void onDoubleClicked(QTreeWidgetItem* item, int column);

private:
    using ChangeRouter = EventRouter<LogSequenceListView, kvr::base::ChangeEvent>;
    using PermissionRouter = EventRouter<LogSequenceListView, kvr::base::PermissionEvent>;

    void initialize();
    void createColumns();
    void scheduleUpdate();
    void unsubscribe();
    void onSequenceChange(kvr::base::ChangeEvent& event);
    void onPermissionsChange(kvr::base::PermissionEvent& event);
    void onDetailsPermissionChange(kvr::base::PermissionEvent& event);

    kvr::base::SmartPointer<kvr::base::LogSequence> sequence_;
    AutoQPointer<ChangeRouter> changeRouter_;
    // The sender the change router is registered with.
    kvr::base::SmartPointer<kvr::base::LogSequence> subscribedSender_;
    PermissionRouter* permissionsRouter_ = nullptr;
    PermissionRouter* detailsRouter_ = nullptr;
    // The kinds in the order the list defines, developer columns included.
    std::vector<int> definedOrder_;
    bool updatePending_ = false;
    bool initialized_ = false;
    std::uint64_t rebuildCount_ = 0;
};

// A log sequence in the column order of a history: Time, Type, the data mark, Number,
// Description and the developer columns; no Count.
class LogHistoryListView : public LogSequenceListView {
    Q_OBJECT

public:
    using LogSequenceListView::LogSequenceListView;

    void defineColumnOrder() override;
};

// The row of one log item; it owns a clone of the item.
class LogItemListViewItem : public kvr::ui::qt::Qt3ListViewItem {
public:
    static constexpr Uid uid = 0x230004;

    // A top-level row at the top of the list.
    LogItemListViewItem(LogSequenceListView* list, const kvr::LogItemBase& item);
    // A child row of `parent`, after `after` (first when null).
    LogItemListViewItem(LogItemListViewItem* parent, QTreeWidgetItem* after, const kvr::LogItemBase& item);
    // A row not yet in the list, whose cells follow the columns of `list`; it takes
    // the item over. The list inserts such rows in one call when it rebuilds.
    LogItemListViewItem(const LogSequenceListView& list, std::unique_ptr<kvr::LogItemBase> item);
    ~LogItemListViewItem() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Qt3ListViewItem::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogItemListViewItem"; }

    // Keeps a clone of the item and fills the cells of the list's columns.
    void setLogItem(const kvr::LogItemBase& item);
    const kvr::LogItemBase* getLogItem() const { return item_.get(); }

    // A text with a line feed makes the row show several lines.
    void setText(int column, const std::u16string& text) override;
    using Qt3ListViewItem::setText;
    // A row of several lines is 6 pixels taller than its text needs.
    int getExtraHeight() const override { return multiLinesEnabled() ? 6 : 0; }

private:
    void fillCells(const LogSequenceListView& list);

    std::unique_ptr<kvr::LogItemBase> item_;
};

// The tabbed holder of log lists: a single list shows bare, the second turns the
// holder into tabs.
class LogView : public kvr::ui::qt::TabLocationWidget {
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Adds the list as a location under its translated title.
    void addLogList(LogSequenceListView* list, const QIcon& icon);

signals:
    void logSequenceDataChanged();

private slots:
    void onLogSequenceChange(kvr::base::LogSequence* logSequence);
};

} // namespace kvr::ui::qt::base
