/*
 * Shows a log sequence as a tree: one top-level row for each item the sequence yields, with its
 * causes as child rows. Changes of the sequence and of permissions reach the list through event
 * routers and end in scheduleUpdate(), which gathers them into one delayed update(). That method
 * copies the items under the sequence's lock, releases it and rebuilds all rows from the copies.
 * Cells are addressed by column kind and not by position, because the developer columns exist only
 * while LogDetailsView is granted. setLogSequence() has to come first, as it sets up the columns
 * and the routers.
 */
#include "kvr/ui/qt/base/LogListViews.h"

#include "kvr/AnsiTime.h"
#include "kvr/LogItem.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/permission/PermissionEvent.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/base/thread/Event.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/EventRouter.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/Timer.h"
#include "kvr/ui/qt/ToQString.h"
#include "kvr/ui/qt/widgets/Widget.h"

#include <QFont>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QTimer>

#include <algorithm>

namespace kvr::ui::qt::base {

namespace {

using kvr::base::LogSequence;
using kvr::base::SmartPointer;

// What createColumns() needs to know about one kind of column. The width is a lower bound, which
// standardTextWidth() may raise.
struct ColumnSpec {
    const char16_t* header;
    bool developer;
    Qt3ListView::WidthMode widthMode;
    Qt::Alignment alignment;
    int width; // negative: left to the width mode
};

// Indexed by column kind, so the order of the rows must follow the values of the kind constants; a
// new kind needs its row at the same place.
const ColumnSpec columnSpecs[LogSequenceListView::columnKindCount] = {
    {u"Time", false, Qt3ListView::Manual, Qt::AlignRight, 140},
    {u"Type", false, Qt3ListView::Manual, Qt::AlignLeft, 70},
    {u"Description", false, Qt3ListView::Manual, Qt::AlignLeft, 400},
    {u"Function", true, Qt3ListView::Manual, Qt::AlignLeft, 175},
    {u"Class", true, Qt3ListView::Manual, Qt::AlignLeft, 175},
    {u"Namespace", true, Qt3ListView::Manual, Qt::AlignLeft, 175},
    {u"Company", true, Qt3ListView::Manual, Qt::AlignLeft, 75},
    {u"File", true, Qt3ListView::Manual, Qt::AlignLeft, 175},
    {u"Line", true, Qt3ListView::Manual, Qt::AlignRight, 25},
    {u"Comment", true, Qt3ListView::Manual, Qt::AlignLeft, 175},
    {u"Count", false, Qt3ListView::Maximum, Qt::AlignRight, 50},
    {u"Number", false, Qt3ListView::Maximum, Qt::AlignHCenter, 1},
    {u" ", false, Qt3ListView::Maximum, Qt::AlignHCenter, -1},
};

constexpr int smallImageUsage = 2;

// Kinds outside the table count as ordinary columns, so the table is not read past its ends.
bool isDeveloperColumn(int kind)
{
    return kind >= 0 && kind < LogSequenceListView::columnKindCount && columnSpecs[kind].developer;
}

bool detailsGranted() { return kvr::base::isPermissionGranted(kvr::base::permission::LogDetailsView); }

std::u16string developerCell(const std::u16string& value) { return kvr::tr(kvr::devText(value)); }

// The picture of the data column: whether the item has something that showData opens.
bool showsPaperclip(const LogItemBase& item)
{
    // Must agree with showData(): data opens for everyone, a comment alone only with
    // LogDetailsView.
    return item.getData() != nullptr || (!item.getComment().empty() && detailsGranted());
}

std::u16string typeImageName(std::int32_t type)
{
    const char16_t* name = kvr::base::MessageBoxData::iconName(kvr::base::MessageBoxData::iconForLogItemType(type));
    // A type without an icon gets the picture "Empty", so the caller always has a name to look up.
    return name ? name : u"Empty";
}

// The width of the widest text the toolkit itself puts into a column, so that no such
// text is cut: a full time stamp in a child row (the deepest rows of a list are the
// causes), the name of every item type with its picture; 0 for other columns.
int standardTextWidth(const LogSequenceListView& list, int column, int kind)
{
    int widest = 0;
    if (kind == LogSequenceListView::TimeColumn) {
        // Digits of the widest kinds, in every field of the date and the time.
        for (const int digit : {0, 8}) {
            kvr::AnsiTime time(0);
            // Every field has its full number of digits in both rounds: digit 0 gives 10:50:50 on
            // day 20 of month 10 in 2000, digit 8 gives 18:58:58 on day 28 of month 12 in 2088.
            // Both are measured because either digit may be the wider one in the font.
            time.set(10 + digit, 50 + digit, 50 + digit, 2000 + 11 * digit, 10 + digit / 4, 20 + digit);
            widest = std::max(widest, list.getCellWidth(column, kvr::tr(time.toDisplayWString()), QIcon(), 1));
        }
    } else if (kind == LogSequenceListView::TypeColumn) {
        // The range begins at -1 and includes LogTypeDiagnostic; a type added above that would not
        // be measured.
        for (std::int32_t type = -1; type <= kvr::LogTypeDiagnostic; ++type) {
            const QIcon picture(qt::ImageProvider::getPixmap(smallImageUsage, typeImageName(type)));
            widest = std::max(widest, list.getCellWidth(column, kvr::tr(kvr::logTypeDisplayName(type)), picture));
        }
    }
    return widest;
}

// What a rebuild copies under the sequence's lock: a clone of an accepted item (with
// its causes) and which of its causes the filter lets through.
struct CopiedItem {
    // Entry n of causeShown belongs to the n-th cause in the chain, counted from 0 at the item's
    // direct cause. The clone keeps the hidden causes too, so the two stay aligned.
    std::unique_ptr<LogItemBase> item;
    std::vector<bool> causeShown;
};

} // namespace

// --- LogSequenceListView -------------------------------------------------------------------

LogSequenceListView::LogSequenceListView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : Qt3ListView(parent, name, flags), changeRouter_(new ChangeRouter(&LogSequenceListView::onSequenceChange, this))
{}

LogSequenceListView::~LogSequenceListView()
{
    // Must come before the router is dropped, because the listener is removed by the router's
    // address.
    unsubscribe();
    changeRouter_.reset();
}

void LogSequenceListView::unsubscribe()
{
    if (subscribedSender_.isValid() && !changeRouter_.isNull())
        subscribedSender_->removeListener(changeRouter_.get(), &ChangeRouter::routeEvent);
    // Releases the list's second reference to the sequence; sequence_ may still hold it.
    subscribedSender_ = SmartPointer<LogSequence>();
}

// Runs from the first setLogSequence() and not from the constructor, since defineColumnOrder() is
// virtual and a derived class's version would not be called during construction.
void LogSequenceListView::initialize()
{
    initialized_ = true;
    setRootIsDecorated(true);
    setSortingEnabled(false);
    setAutoScroll(true);
    setAllColumnsShowFocus(true);
    setColumnMovingEnabled(false);
    if (kvr::base::PermissionEventSender* sender = kvr::base::getGroupEventSender(kvr::base::permissionGroupLogView))
        permissionsRouter_ = new PermissionRouter(*sender, this, &LogSequenceListView::onPermissionsChange);
    if (kvr::base::PermissionEventSender* sender =
            kvr::base::getPermissionEventSender(kvr::base::permission::LogDetailsView))
        detailsRouter_ = new PermissionRouter(*sender, this, &LogSequenceListView::onDetailsPermissionChange);
    defineColumnOrder();
    // The full order is read back and remembered here, because createColumns() replaces the list's
    // order with a shorter one when details are not granted and needs the full one again after a
    // later grant.
    definedOrder_.clear();
    for (int position = 0; position < columnKindCount; ++position) {
        const int kind = getLogicalColumn(position);
        if (kind < 0 || kind >= columnKindCount)
            break;
        definedOrder_.push_back(kind);
    }
    createColumns();
    connect(this, SIGNAL(itemDoubleClicked(QTreeWidgetItem*, int)), this, SLOT(onDoubleClicked(QTreeWidgetItem*, int)));
}

void LogSequenceListView::defineColumnOrder() {}

// Expects a list without columns, as it adds new ones and numbers them from 0. For the order of
// LogHistoryListView, without the permission, the seven developer kinds drop out and Time, Type,
// Data, Number and Description remain as columns 0 to 4.
void LogSequenceListView::createColumns()
{
    // Without the developer columns the list's own order leaves them out, so that the
    // column of a kind is found at its place among the columns that exist.
    const bool details = detailsGranted();
    std::vector<int> kinds;
    for (int kind : definedOrder_)
        if (details || !isDeveloperColumn(kind))
            kinds.push_back(kind);
    setColumnOrder(kinds);
    for (int column = 0; column < static_cast<int>(kinds.size()); ++column) {
        addColumn(std::u16string());
        const ColumnSpec& spec = columnSpecs[kinds[column]];
        const std::u16string header = spec.developer ? kvr::tr(kvr::devText(spec.header)) : kvr::tr(spec.header);
        if (kinds[column] == DataColumn)
            setColumnText(column, qt::ImageProvider::getIconSet(smallImageUsage, u"Paperclip"), header);
        else
            setColumnText(column, header);
        headerItem()->setTextAlignment(column, spec.alignment | Qt::AlignVCenter);
        setColumnWidthMode(column, spec.widthMode);
        // A negative width, as the data column has, leaves the size to the width mode. Otherwise
        // the larger value wins: a time stamp measured at 160 widens the 140 of the table, one of
        // 120 does not.
        if (spec.width >= 0)
            setColumnWidth(column, std::max(spec.width, standardTextWidth(*this, column, kinds[column])));
    }
}

void LogSequenceListView::setLogSequence(const SmartPointer<LogSequence>& sequence)
{
    if (!initialized_)
        initialize();
    sequence_ = sequence;
    // Setting the same sequence again adds no second listener, which would double every event. A
    // null sequence ends the subscription, and the update scheduled below then empties the list.
    if (sequence_.get() != subscribedSender_.get()) {
        unsubscribe();
        if (sequence_.isValid()) {
            sequence_->addListener(changeRouter_->makeListener());
            // Kept apart from sequence_, which already names the new sequence when unsubscribe()
            // has to remove the listener from the old one.
            subscribedSender_ = sequence_;
        }
    }
    scheduleUpdate();
}

SmartPointer<LogSequence> LogSequenceListView::getLogSequence() const { return sequence_; }

std::u16string LogSequenceListView::getTitle() const
{
    return sequence_.isValid() ? sequence_->getName() : std::u16string();
}

void LogSequenceListView::scheduleUpdate()
{
    // A burst costs one rebuild: if a hundred changes arrive before the timer fires, the first
    // starts it and the other ninety-nine return here.
    if (updatePending_)
        return;
    updatePending_ = true;
    // The string is what Qt's SLOT(update()) macro expands to, with the leading 1 marking a slot.
    // It is resolved at run time, so renaming update() requires changing it too.
    Timer::singleShot(updateDelay, this, "1update()");
}

void LogSequenceListView::onSequenceChange(kvr::base::ChangeEvent&)
{
    scheduleUpdate();
    // Emitted at once, before the delayed rebuild, so a receiver must not expect the rows to show
    // the change yet.
    emit logSequenceChanged(sequence_.get());
}

// Rebuilds the rows only; the set of columns depends on LogDetailsView alone, which has its own
// handler below.
void LogSequenceListView::onPermissionsChange(kvr::base::PermissionEvent&) { scheduleUpdate(); }

void LogSequenceListView::onDetailsPermissionChange(kvr::base::PermissionEvent&)
{
    // Rows and columns go before createColumns() runs, since it appends its columns. The rows come
    // back with the scheduled update, filled for the new columns.
    clear();
    setColumnCount(0);
    createColumns();
    scheduleUpdate();
}

void LogSequenceListView::update()
{
    guardQtEntry("LogSequenceListView::update", [this] {
        // Reset before the work starts, so that a change arriving during the rebuild can schedule
        // the next one, and an exception does not leave updates blocked.
        updatePending_ = false;
        clear();
        ++rebuildCount_;
        if (!sequence_.isValid())
            return;

        // Only copies are made under the sequence's lock: a thread that logs waits for
        // them, not for the widgets.
        std::vector<CopiedItem> copied;
        {
            sequence_->lock();
            // Unlocks on every way out of the block, also when a clone throws. It is declared
            // before the iterator and so destroyed after it: the iterator never outlives the lock.
            struct Unlock {
                LogSequence& sequence;
                ~Unlock() { sequence.unlock(); }
            } unlock{*sequence_};
            const std::unique_ptr<kvr::base::LogSequenceIterator> items = sequence_->getItems(true);
            const LogItemFilter* filter = items->getFilter();
            copied.reserve(sequence_->size());
            for (; !items->atEnd(); items->next()) {
                const LogItemBase& item = items->current();
                CopiedItem copy{kvr::cloneAs<LogItemBase>(item), {}};
                // The filter is asked here because its pointer comes from the iterator, which ends
                // with this block. Without a filter, or with one that has no patterns, every cause
                // is shown.
                for (const LogItemBase* cause = item.getCause(); cause; cause = cause->getCause())
                    copy.causeShown.push_back(!filter || filter->patterns().empty() || filter->matches(*cause));
                copied.push_back(std::move(copy));
            }
        }

        // The sequence yields its newest item first, and the list shows it last, as
        // rows inserted one by one at the top would stand. One insertion of all rows
        // keeps the rebuild linear.
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<qsizetype>(copied.size()));
        // The rows to open, by row number: the index of an item is found by searching its
        // parent's rows, which would make opening them quadratic.
        std::vector<int> opened;
        LogItemListViewItem* newestWithoutCause = nullptr;
        // Walks the copies backwards: if the sequence yields C, B, A with C the newest, the rows
        // become A, B, C.
        for (auto it = copied.rbegin(); it != copied.rend(); ++it) {
            std::vector<std::unique_ptr<LogItemBase>> causes;
            std::size_t index = 0;
            // Flattens the chain: an item caused by X, which was caused by Y, gets X and Y as two
            // children side by side, less those the filter hides.
            for (const LogItemBase* cause = it->item->getCause(); cause; cause = cause->getCause(), ++index)
                if (it->causeShown[index])
                    causes.push_back(kvr::cloneAs<LogItemBase>(*cause));
            // Read before the item is moved into the row on the next line, after which the copy's
            // pointer is null.
            const bool hasCause = it->item->getCause() != nullptr;
            auto* row = new LogItemListViewItem(*this, std::move(it->item));
            for (std::unique_ptr<LogItemBase>& cause : causes)
                row->addChild(new LogItemListViewItem(*this, std::move(cause)));
            // The size before the append is this row's own number: with two rows already
            // collected, the third is noted as 2.
            if (hasCause)
                opened.push_back(static_cast<int>(rows.size()));
            else
                newestWithoutCause = row; // the last one made is the first one yielded
            rows.append(row);
        }
        QTreeWidget::insertTopLevelItems(0, rows);
        // The collected numbers are valid as model rows because the list was cleared above and all
        // rows went in at position 0. Rows can be opened only now, once they belong to the tree.
        for (int row : opened)
            expand(model()->index(row, 0));
        if (newestWithoutCause) {
            // Once the new rows are laid out, which the view does on its next pass.
            const QPersistentModelIndex newest(indexFromItem(newestWithoutCause));
            // The persistent index turns invalid if another rebuild removes the row before this
            // runs, and passing the list as context drops the call if the list is destroyed first.
            QTimer::singleShot(0, this, [this, newest] {
                if (newest.isValid())
                    scrollTo(newest);
            });
        }
    });
}

void LogSequenceListView::onDoubleClicked(QTreeWidgetItem* item, int column)
{
    guardQtEntry("LogSequenceListView::onDoubleClicked", [&] {
        if (!item || !isListViewItemKindOf(item, LogItemListViewItem::uid))
            return;
        auto* row = kvr::downcast<LogItemListViewItem>(static_cast<Qt3ItemBase*>(item));
        // The column is looked up from the row, as its position varies with the permission.
        // showData() takes the list's anchor item and not the row passed in here.
        if (column == row->getColumnPosition(DataColumn))
            showData(parentWidget());
    });
}

// --- LogHistoryListView --------------------------------------------------------------------

void LogHistoryListView::defineColumnOrder()
{
    // The count column is left out, so fillCells() finds no position for it and skips that cell.
    setColumnOrder({TimeColumn, TypeColumn, DataColumn, NumberColumn, DescriptionColumn, FunctionColumn, ClassColumn,
                    NamespaceColumn, CompanyColumn, CommentColumn, FileColumn, LineColumn});
}

// --- LogItemListViewItem -------------------------------------------------------------------

LogItemListViewItem::LogItemListViewItem(LogSequenceListView* list, const LogItemBase& item) : Qt3ListViewItem(list)
{
    setLogItem(item);
}

LogItemListViewItem::LogItemListViewItem(LogItemListViewItem* parent, QTreeWidgetItem* after, const LogItemBase& item)
    : Qt3ListViewItem(parent, after)
{
    setLogItem(item);
}

// For rows built in bulk by update(): the row is in no tree yet and treeWidget() would be null, so
// the list is passed in. It takes over the item without cloning it again.
LogItemListViewItem::LogItemListViewItem(const LogSequenceListView& list, std::unique_ptr<LogItemBase> item)
    : Qt3ListViewItem(nullptr), item_(std::move(item))
{
    fillCells(list);
}

LogItemListViewItem::~LogItemListViewItem() = default;

void LogItemListViewItem::setLogItem(const LogItemBase& item)
{
    // The row keeps its own clone, so the caller's item may change or go away afterwards.
    item_ = kvr::cloneAs<LogItemBase>(item);
    // Outside a LogSequenceListView there are no column kinds to look up, and the row gets its
    // border but no texts.
    if (const auto* list = dynamic_cast<const LogSequenceListView*>(treeWidget()))
        fillCells(*list);
    else
        setBorder(Left | Top | Right | Bottom);
}

void LogItemListViewItem::fillCells(const LogSequenceListView& list)
{
    const LogItemBase& item = *item_;
    using View = LogSequenceListView;
    // Skips kinds that have no column at present and returns the position, which the description
    // needs for its bold font.
    const auto cell = [&](int kind, const std::u16string& text) {
        const int column = list.getColumnPosition(kind);
        if (column >= 0)
            setText(column, text);
        return column;
    };
    const auto picture = [&](int kind, const std::u16string& name) {
        const int column = list.getColumnPosition(kind);
        if (column >= 0)
            setIcon(column, QIcon(qt::ImageProvider::getPixmap(smallImageUsage, name)));
    };

    cell(View::TimeColumn, kvr::tr(item.getTime().toDisplayWString()));
    cell(View::TypeColumn, kvr::tr(kvr::logTypeDisplayName(item.getType())));
    picture(View::TypeColumn, typeImageName(item.getType()));
    const int description = cell(View::DescriptionColumn, kvr::tr(item.getMarkedReason()));
    if (description >= 0 && item.isHighImportance()) {
        Font bold(list.font());
        bold.setWeight(QFont::Bold);
        setFont(description, bold);
    }
    cell(View::FunctionColumn, developerCell(item.getFunctionName()));
    cell(View::ClassColumn, developerCell(item.getLogClassName()));
    cell(View::NamespaceColumn, developerCell(item.getNamespaceName()));
    cell(View::CompanyColumn, developerCell(kvr::logCompanyName(item.getCompany())));
    cell(View::FileColumn, developerCell(item.getSourceFileName()));
    cell(View::LineColumn, developerCell(item.getLineText()));
    cell(View::CommentColumn, developerCell(item.getComment()));
    cell(View::CountColumn, item.getCountText());
    cell(View::NumberColumn, kvr::tr(item.getNumberText()));
    // The picture is decided when the row is filled; a change of LogDetailsView reaches it through
    // the rebuild that onDetailsPermissionChange() schedules.
    picture(View::DataColumn, showsPaperclip(item) ? u"Paperclip" : u"Empty");
    for (int kind = 0; kind < View::columnKindCount; ++kind) {
        const int column = list.getColumnPosition(kind);
        if (column >= 0)
            setTextAlignment(column, columnSpecs[kind].alignment);
    }
    setBorder(Left | Top | Right | Bottom);
}

void LogItemListViewItem::setText(int column, const std::u16string& text)
{
    // One cell with a line break switches the whole row to several lines; nothing here switches it
    // back.
    if (text.find(u'\n') != std::u16string::npos)
        setMultiLinesEnabled(true);
    Qt3ListViewItem::setText(column, text);
}

// --- LogView -----------------------------------------------------------------------------------

LogView::LogView(QWidget* parent, Qt::WindowFlags flags) : TabLocationWidget(true, parent, flags) {}

void LogView::addLogList(LogSequenceListView* list, const QIcon& icon)
{
    // The title is read once, at this moment, and is empty while the list has no sequence, so
    // setLogSequence() should come before this call.
    addLocation(list, icon, kvr::tr(list->getTitle()));
    connect(list, SIGNAL(logSequenceChanged(kvr::base::LogSequence*)), this,
            SLOT(onLogSequenceChange(kvr::base::LogSequence*)));
}

// Merges the signals of all added lists into one that no longer tells which sequence changed.
void LogView::onLogSequenceChange(kvr::base::LogSequence*) { emit logSequenceDataChanged(); }

} // namespace kvr::ui::qt::base
