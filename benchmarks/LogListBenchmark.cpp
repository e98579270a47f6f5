// Rebuilding a log history list: a history of 100,000 items, a fifth of them with two
// causes, shown in a LogHistoryListView ("list"), against a plain QTreeWidget filled
// directly with the same texts and pictures, the causes as open child rows, in one
// insertion ("plain"). Each fill runs in a process of its own (this program started
// again with --fill), offscreen, after the history was built, so that the fill is the
// first the process makes: it measures the wall time from the start of the fill to the
// end of the event pass that follows, and the peak of its resident memory above what it
// held before (VmHWM, reset to the current size through clear_refs when the fill starts).
// The list's rebuild is the one its timer starts after setLogSequence, timed from
// inside update(). While it runs, a second thread keeps appending to the shown history;
// the longest time one append took, its wait for the sequence's lock included, is
// reported.
//
// Every fill is checked: each process writes a digest of its rows (the texts of every
// column but the time, which differs between the processes, the pictures' pixels, the
// order and the child rows), and the list's must equal the plain widget's once the rows
// of the items appended during the rebuild are left out.
//
// Counters: list_*/plain_* (min, median, max seconds; peak_MB is the largest peak
// growth), ratio (list median over plain median, target <= 2), memory_ratio (target
// <= 2), longest_lock_wait_ms and appended_rows (the appender's items that the rebuild
// copied, because they came before it took the lock).

#include "kvr/LogItem.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/base/LogListViews.h"

#include "benchmarks/ArchiveBenchmarkSupport.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int itemCount = 100000;
// The history's columns without the developer ones: Time, Type, data mark, Number,
// Description.
constexpr int columnCount = 5;

kvr::LogLocation site() { return {{&kvr::cat::FNC_write, &kvr::cat::CLS_Log}, {"kvr/benchmark", 7}}; }

// The item the appending thread adds during the rebuild.
const kvr::LogItem& appendedItem()
{
    static const kvr::LogItem item(kvr::LogTextBase(&kvr::cat::MSG_StringTooLong), site(), kvr::LogTypeWarning);
    return item;
}

// Room for the appended items, so that none of the first 100,000 goes.
kvr::base::SmartPointer<kvr::base::LogHistory> makeHistory()
{
    kvr::base::SmartPointer<kvr::base::LogHistory> history(new kvr::base::LogHistory(4 * itemCount));
    history->setName(u"History");
    const kvr::LogItem innermost(kvr::LogTextBase(&kvr::cat::MSG_StringEmpty), site(), kvr::LogTypeError);
    const kvr::LogItem cause(innermost, kvr::LogTextBase(&kvr::cat::MSG_NumberTooBig), site(), kvr::LogTypeFailure);
    for (int i = 0; i < itemCount; ++i) {
        if (i % 5 == 0) {
            history->append(
                kvr::LogItem(cause, kvr::LogTextBase(&kvr::cat::MSG_WrongFormat), site(), kvr::LogTypeError));
        } else {
            history->append(kvr::LogItem(kvr::LogText(&kvr::cat::MSG_Abort, kvr::StringConverter::intToWString(i)),
                                         site(), i % 2 ? kvr::LogTypeWarning : kvr::LogTypeInfo));
        }
    }
    return history;
}

long statusKilobytes(const char* field) { return benchsupport::statusKilobytes("/proc/self/status", field); }

// Sets the peak (VmHWM) to the current resident size: from here on it is the peak of
// what follows.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The plain widget: the texts and pictures the list shows, in the list's order (the
// history yields its newest item first, the list shows it last).
void fillPlain(QTreeWidget& tree, kvr::base::LogHistory& history)
{
    const auto cells = [](QTreeWidgetItem& row, const kvr::LogItemBase& item) {
        row.setText(0, QString::fromStdU16String(kvr::tr(item.getTime().toDisplayWString())));
        row.setText(1, QString::fromStdU16String(kvr::tr(kvr::logTypeDisplayName(item.getType()))));
        const char16_t* icon =
            kvr::base::MessageBoxData::iconName(kvr::base::MessageBoxData::iconForLogItemType(item.getType()));
        row.setIcon(1, QIcon(kvr::ui::qt::ImageProvider::getPixmap(2, icon ? icon : u"Empty")));
        row.setIcon(2, QIcon(kvr::ui::qt::ImageProvider::getPixmap(2, u"Empty")));
        row.setText(3, QString::fromStdU16String(kvr::tr(item.getNumberText())));
        row.setText(4, QString::fromStdU16String(kvr::tr(item.getMarkedReason())));
    };
    QList<QTreeWidgetItem*> rows;
    history.lock();
    const auto items = history.getItems(true);
    for (; !items->atEnd(); items->next()) {
        auto* row = new QTreeWidgetItem;
        cells(*row, items->current());
        for (const kvr::LogItemBase* cause = items->current().getCause(); cause; cause = cause->getCause()) {
            auto* child = new QTreeWidgetItem;
            cells(*child, *cause);
            row->addChild(child);
        }
        rows.append(row);
    }
    history.unlock();
    std::reverse(rows.begin(), rows.end());
    tree.insertTopLevelItems(0, rows);
    // By row number: finding an item's row searches its parent's children.
    QAbstractItemModel& model = *tree.model();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->childCount() > 0)
            tree.expand(model.index(i, 0));
}

// An order-sensitive digest of the rows: every column's text but the time's (only
// whether it is there), the pixels of every picture, the open state and the child rows.
class Digest {
public:
    void addRow(const QTreeWidgetItem& row, bool open)
    {
        add(row.text(0).isEmpty() ? u"-" : u"+");
        for (int column = 1; column < columnCount; ++column) {
            add(row.text(column).toStdU16String());
            addPicture(row.icon(column));
        }
        add(open ? u"open" : u"closed");
        for (int i = 0; i < row.childCount(); ++i)
            addRow(*row.child(i), row.child(i)->isExpanded());
        add(u"end");
    }
    std::uint64_t value() const { return hash_; }

private:
    void add(std::u16string_view text)
    {
        for (char16_t c : text) {
            hash_ = (hash_ ^ c) * 1099511628211u;
        }
        hash_ = (hash_ ^ 0xFFFF) * 1099511628211u;
    }
    void addPicture(const QIcon& icon)
    {
        if (icon.isNull()) {
            add(u"no picture");
            return;
        }
        const QPixmap pixmap = icon.pixmap(icon.availableSizes().value(0, QSize(16, 16)));
        auto known = pictures_.find(pixmap.cacheKey());
        if (known == pictures_.end()) {
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            std::uint64_t hash = 14695981039346656037u;
            for (int y = 0; y < image.height(); ++y) {
                const uchar* line = image.constScanLine(y);
                for (int x = 0; x < image.width() * 4; ++x)
                    hash = (hash ^ line[x]) * 1099511628211u;
            }
            known = pictures_.insert(pixmap.cacheKey(), hash);
        }
        hash_ = (hash_ ^ *known) * 1099511628211u;
    }

    std::uint64_t hash_ = 14695981039346656037u;
    QHash<qint64, std::uint64_t> pictures_;
};

// The rows' digest, leaving out the top-level rows of the appended item; `appended`
// counts those.
std::uint64_t digestOf(const QTreeWidget& tree, int& appended)
{
    const QString appendedReason = QString::fromStdU16String(kvr::tr(appendedItem().getMarkedReason()));
    Digest digest;
    appended = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem& row = *tree.topLevelItem(i);
        if (row.text(4) == appendedReason && row.childCount() == 0) {
            ++appended;
            continue;
        }
        // The open state by row number: QTreeWidgetItem::isExpanded searches the row.
        digest.addRow(row, tree.isExpanded(tree.model()->index(i, 0)));
    }
    return digest.value();
}

// The list whose first rebuild is measured from inside, so that the pending timer of
// setLogSequence runs the rebuild as it does in use, and the appending thread runs only
// while it does. The rebuilds that the appended items ask for are not made: the rows
// checked are those of the measured rebuild.
class MeasuredList : public kvr::ui::qt::base::LogHistoryListView {
public:
    std::atomic<bool> rebuilding{false};
    bool measured = false;
    long beforeKilobytes = 0;
    Clock::time_point start;

    void update() override
    {
        if (measured)
            return;
        if (!getLogSequence().isValid()) {
            LogHistoryListView::update();
            return;
        }
        beforeKilobytes = statusKilobytes("VmRSS");
        resetPeak();
        rebuilding = true;
        start = Clock::now();
        LogHistoryListView::update();
        rebuilding = false;
        measured = true;
    }
};

struct Result {
    double seconds = 0;
    long peakGrowthKilobytes = 0;
    double longestWait = 0;
    int rows = 0;
    int appended = 0;
    std::uint64_t digest = 0;
};

// The child process: builds the history, fills one widget and writes
// "<seconds> <peak growth kB> <longest lock wait s> <top-level rows> <appended rows> <digest>"
// to `resultPath`.
int fill(const std::string& kind, const std::string& resultPath)
{
    static int argc = 1;
    static char name[] = "kvr_log_list_benchmark";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto sets = kvr::base::installApplicationPermissionSets();
    auto history = makeHistory();
    // The pictures are decoded once, before the measurement.
    for (const char16_t* picture : {u"Empty", u"Info", u"Exclamation", u"Critical", u"Paperclip"})
        (void)kvr::ui::qt::ImageProvider::getPixmap(2, picture);

    Result result;
    if (kind == "plain") {
        QTreeWidget tree;
        tree.setColumnCount(columnCount);
        tree.resize(900, 600);
        tree.show();
        QApplication::processEvents();
        const long before = statusKilobytes("VmRSS");
        resetPeak();
        const auto start = Clock::now();
        fillPlain(tree, *history);
        QApplication::processEvents();
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        result.peakGrowthKilobytes = statusKilobytes("VmHWM") - before;
        result.rows = tree.topLevelItemCount();
        result.digest = digestOf(tree, result.appended);
    } else {
        MeasuredList list;
        list.resize(900, 600);
        list.show();
        QApplication::processEvents();
        std::atomic<bool> done{false};
        std::thread appender([&] {
            while (!done.load()) {
                if (!list.rebuilding.load()) {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    continue;
                }
                const auto asked = Clock::now();
                history->add(appendedItem(), kvr::Iid::null());
                result.longestWait =
                    std::max(result.longestWait, std::chrono::duration<double>(Clock::now() - asked).count());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        list.setLogSequence(history);
        while (!list.measured)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        result.seconds = std::chrono::duration<double>(Clock::now() - list.start).count();
        result.peakGrowthKilobytes = statusKilobytes("VmHWM") - list.beforeKilobytes;
        done = true;
        appender.join();
        result.rows = list.topLevelItemCount();
        result.digest = digestOf(list, result.appended);
    }
    std::ofstream(resultPath) << result.seconds << ' ' << result.peakGrowthKilobytes << ' ' << result.longestWait
                              << ' ' << result.rows << ' ' << result.appended << ' ' << result.digest << '\n';
    return 0;
}

struct Fill {
    const char* name;
};

void BM_LogHistoryListRebuildAgainstPlainTreeWidget(benchmark::State& state)
{
    const std::string resultPath = "/tmp/kvr-log-list-benchmark-" + std::to_string(::getpid());
    std::array<Fill, 2> fills = {Fill{"list"}, Fill{"plain"}};
    double longestWait = 0;
    int appended = 0;
    std::array<long, 2> peaks{};
    std::array<std::uint64_t, 2> digests{};
    benchsupport::runRounds<Fill>(state, fills, [&](Fill& fill, benchsupport::Run& run) -> std::string {
        std::remove(resultPath.c_str());
        const benchsupport::Run process = benchsupport::runProgram({"/proc/self/exe", "--fill", fill.name, resultPath});
        std::ifstream file(resultPath);
        Result result;
        if (process.seconds < 0 || !(file >> result.seconds >> result.peakGrowthKilobytes >> result.longestWait >>
                                     result.rows >> result.appended >> result.digest))
            return std::string(fill.name) + " failed";
        const std::size_t index = std::string(fill.name) == "list" ? 0 : 1;
        if (result.rows - result.appended != itemCount)
            return std::string(fill.name) + ": " + std::to_string(result.rows - result.appended) + " rows";
        if (digests[index] != 0 && digests[index] != result.digest)
            return std::string(fill.name) + ": other rows than in an earlier round";
        digests[index] = result.digest;
        if (digests[0] != 0 && digests[1] != 0 && digests[0] != digests[1])
            return "the list's rows differ from the plain widget's";
        run.seconds = result.seconds;
        run.peakKilobytes = result.peakGrowthKilobytes;
        peaks[index] = std::max(peaks[index], result.peakGrowthKilobytes);
        if (index == 0) {
            longestWait = std::max(longestWait, result.longestWait);
            appended = std::max(appended, result.appended);
        }
        return {};
    });
    std::remove(resultPath.c_str());
    state.counters["items"] = itemCount;
    state.counters["memory_ratio"] = peaks[1] > 0 ? double(peaks[0]) / double(peaks[1]) : 0;
    state.counters["longest_lock_wait_ms"] = longestWait * 1000;
    state.counters["appended_rows"] = appended;
}

BENCHMARK(BM_LogHistoryListRebuildAgainstPlainTreeWidget)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

// "--fill <list|plain> <result file>" measures one fill and exits; otherwise the
// benchmark runs.
int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--fill")
        return fill(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
