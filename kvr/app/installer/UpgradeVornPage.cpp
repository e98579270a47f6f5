/*
 * Fills a sortable list with what the search for earlier installations found and turns the user's
 * clicks into the choice handed to the settings step. setInstallDir comes first: it replaces the
 * entries and the rows together, and a row holds its own copy of its entry. After that the
 * selected row decides which entry counts; updateState, checkCanGoToNextPage and upgradeSettings
 * read it afresh through selectedEntry. A click ends in updateState, which sets whether the page
 * is complete, while validatePage runs the checks that need the file system or an answer from the
 * user.
 */
#include "kvr/app/installer/UpgradeVornPage.h"

#include "kvr/LogItem.h"
#include "kvr/Translation.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/app/installer/SettingsUpgrade.h"
#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/os/FileSystem.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/ToQString.h"
#include "kvr/ui/qt/base/LogMessageBox.h"
#include "kvr/ui/qt/listview/Qt3ListView.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"

#include <QHeaderView>
#include <QStyle>
#include <QSpacerItem>

#include <algorithm>

namespace kvr::app::installer {

using kvr::os::FileSystem;
using kvr::os::WindowsPath;
using kvr::ui::qt::ButtonGroup;
using kvr::ui::qt::ImageProvider;
using kvr::ui::qt::Qt3ListView;
using kvr::ui::qt::Qt3ListViewItem;
using kvr::ui::qt::RadioButton;

namespace {

// The 20-pixel state pictures exist in the toolkit's table under the small size code.
constexpr int iconUsage = 11;

// Both pointers refer to string literals, so a look can be handed out by address. The text is
// untranslated; createListItem passes it through kvr::tr when it builds the tool tip.
struct StateLook {
    const char16_t* icon;
    const char16_t* text;
};

// Null for a state without a row.
const StateLook* lookOf(SettingsFileState state)
{
    // The position in this table is the state's distance from Usable, so the order must follow the
    // enumerators from Usable to NewerVersion without a gap. A state added between them needs its
    // line at the same place, or the later states show the wrong picture and text.
    static const StateLook looks[] = {
        {u"OkGreen", u"CMM settings file can be used"},
        {u"FailureRed", u"Unable to determine location of CMM settings file"},
        {u"FailureRed", u"CMM settings file can not be found"},
        {u"FailureRed", u"CMM settings file is corrupt"},
        {u"FailureOrange", u"CMM settings file can not be used because it is saved with a newer version of Vantrel"},
    };
    // Both bounds are tested before the subtraction indexes the table. Usable gives index 0, the
    // green picture; a state outside the range gives null, and setInstallDir then makes no row for
    // it.
    return state >= Usable && state <= NewerVersion ? &looks[state - Usable] : nullptr;
}

int sign(std::int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// 4 pixels beyond the text and the margins the view's cells keep on both sides.
int textWidth(const QWidget& widget, const char* text)
{
    // The margin counts once for the left and once for the right side. With a style margin of 2
    // this is 2 * (2 + 1) = 6 pixels, so the column becomes 10 pixels wider than its text.
    const int cellMargins = 2 * (widget.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &widget) + 1);
    return widget.fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 4 + cellMargins;
}

} // namespace

// --- rows ---------------------------------------------------------------------------

UpgradeVornPage::UpgradeVornListViewItem::UpgradeVornListViewItem(Qt3ListView* view, QTreeWidgetItem* after,
                                                                  const PreviousInstallation& entry)
    : Qt3ListViewItem(view, after, std::u16string()), entry_(entry)
{
    // The copied entry still carries the listItem of its source, so it is pointed at this row
    // here. createListItem sets the pointer of the source entry separately.
    entry_.listItem = this;
}

// The order is computed from the entries where the shown text would mislead, as with versions and
// dates, and from the row texts for paths and serial numbers. The direction is not applied here;
// it is only passed on to the nested calls.
int UpgradeVornPage::UpgradeVornListViewItem::compare(const UpgradeVornListViewItem& other, int column,
                                                      bool ascending) const
{
    const PreviousInstallation& a = entry_;
    const PreviousInstallation& b = other.entry_;
    switch (column) {
    case 0:
        return a.version < b.version ? -1 : b.version < a.version ? 1 : 0;
    case 1:
        // Equality is tested on the full paths but the order on the displayed texts, which may be
        // shortened to the part below the product data root.
        if (a.settingsFile == b.settingsFile)
            return compare(other, 0, ascending);
        return sign(text(1).compare(other.text(1)));
    case 2:
        if (a.fileDate.isValid() && b.fileDate.isValid()) {
            // Rows with the same date would otherwise compare as equal, so the version settles
            // their order.
            const int dates = sign(a.fileDate.compare(b.fileDate));
            return dates != 0 ? dates : compare(other, 0, ascending);
        }
        // A dated row counts as greater than one without a date. So undated rows come first in an
        // ascending sort and last in a descending one.
        if (a.fileDate.isValid() != b.fileDate.isValid())
            return a.fileDate.isValid() ? 1 : -1;
        return compare(other, 0, ascending);
    case 3:
        // Equal serial numbers go on to the file column, which itself goes on to the version. Two
        // rows with the same machine and the same file are thus ordered by version.
        if (a.serialNumber == b.serialNumber)
            return compare(other, 1, ascending);
        return sign(text(3).compare(other.text(3)));
    case 4:
        // States sort in the order of their enumerators, so Usable rows stand together ahead of
        // the failures when ascending.
        return a.state != b.state ? (a.state < b.state ? -1 : 1) : compare(other, 0, ascending);
    default:
        return 0;
    }
}

bool UpgradeVornPage::UpgradeVornListViewItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* row = dynamic_cast<const UpgradeVornListViewItem*>(&other);
    const QTreeWidget* view = treeWidget();
    // The sort column is known only from the view, and the values only from a row of this class.
    // Without either, the base class compares the items.
    if (!row || !view)
        return QTreeWidgetItem::operator<(other);
    // The view reverses the order of a descending sort itself.
    return compare(*row, view->sortColumn(), true) < 0;
}

std::u16string UpgradeVornPage::displayedSettingsFile(const WindowsPath& settingsFile)
{
    // stripBasePath changes its argument, so it works on a copy and the entry keeps its full path
    // for the tool tip and the later checks.
    WindowsPath shown = settingsFile;
    const WindowsPath root = getProductDataRoot();
    if (kvr::os::isPathPrefix(root, shown))
        kvr::os::stripBasePath(root, shown);
    return shown.getText();
}

std::u16string UpgradeVornPage::leftOutReason(const PreviousInstallation& entry)
{
    return entry.unreadable ? notReadableByEveryUser(*entry.unreadable).getReason() : std::u16string();
}

UpgradeVornPage::UpgradeVornListViewItem* UpgradeVornPage::createListItem(PreviousInstallation& entry, Qt3ListView* view,
                                                                          QTreeWidgetItem* after)
{
    // The row copies the entry now. Later changes to the entry do not reach the row, and
    // reordering the vector that holds it does no harm to the row either.
    auto* row = new UpgradeVornListViewItem(view, after, entry);
    const std::u16string file = displayedSettingsFile(entry.settingsFile);
    std::u16string date;
    // A missing date is reported as a missing file only when a settings file is named. An entry
    // without any file name leaves both cells empty.
    if (entry.fileDate.isValid())
        date = entry.fileDate.format(markDeveloperText(u"%Y-%m-%d"));
    else if (!file.empty())
        date = u"File Not Found";
    row->setText(0, kvr::tr(entry.before13 ? std::u16string(u"Before 1.3") : entry.version.toWString(2)));
    row->setText(1, kvr::tr(markDeveloperText(file)));
    row->setText(2, kvr::tr(date));
    row->setText(3, kvr::tr(markDeveloperText(entry.serialNumber)));
    row->setToolTipText(1, entry.settingsFile.getText());
    row->setToolTipText(2, entry.fileDate.isValid() ? kvr::tr(entry.fileDate.toIsoWString()) : std::u16string());
    if (const StateLook* look = lookOf(entry.state)) {
        const std::u16string reason = leftOutReason(entry);
        // The reason about access rights, when there is one, goes on a second line below the text
        // of the state.
        row->setToolTipText(4, kvr::tr(look->text) + (reason.empty() ? std::u16string() : u"\n" + reason));
        row->setIcon(4, QIcon(ImageProvider::getPixmap(iconUsage, look->icon)));
    }
    entry.listItem = row;
    return row;
}

// --- the page -----------------------------------------------------------------------

UpgradeVornPage::UpgradeVornPage(QWidget* parent, const SearchBounds& bounds)
    : UpgradePage(u"Upgrade Vantrel", parent), bounds_(bounds), targetGroup_(new ButtonGroup(this)),
      listView_(new Qt3ListView(this)), reasonLabel_(new kvr::ui::qt::Label(this)), modeGroup_(new ButtonGroup(this))
{
    pageLayout()->addWidget(new kvr::ui::qt::Label(kvr::tr(u"A previous installation of Vantrel has been found."), this));

    auto* upgradeGroupLayout = new kvr::ui::qt::VBoxLayout();
    upgradeGroupLayout->setObjectName(QStringLiteral("upgradeGroupLayout"));
    upgradeGroupLayout->setSpacing(0);
    auto* ignoreButton = new RadioButton(kvr::tr(u"I&gnore Previous Installation"), this);
    auto* useButton = new RadioButton(kvr::tr(u"&Use Previous Installation"), this);
    upgradeGroupLayout->addWidget(ignoreButton);
    upgradeGroupLayout->addWidget(useButton);
    pageLayout()->addLayout(upgradeGroupLayout);
    targetGroup_->addButton(ignoreButton, IgnoreTarget);
    targetGroup_->addButton(useButton, UseTarget);
    // Checked before the signal is connected, so the slot does not run while the list and the mode
    // buttons are still being set up.
    useButton->setChecked(true);
    connect(targetGroup_, SIGNAL(idClicked(int)), this, SLOT(onUpgradeTargetChanged(int)));

    auto* usePreviousSettingsLayout = new kvr::ui::qt::HBoxLayout();
    usePreviousSettingsLayout->setObjectName(QStringLiteral("usePreviousSettingsLayout"));
    usePreviousSettingsLayout->setSpacing(0);
    pageLayout()->addLayout(usePreviousSettingsLayout);
    usePreviousSettingsLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto* inPreviousSettingsLayout = new kvr::ui::qt::VBoxLayout();
    inPreviousSettingsLayout->setObjectName(QStringLiteral("inPreviousSettingsLayout"));
    inPreviousSettingsLayout->setSpacing(6);
    usePreviousSettingsLayout->addLayout(inPreviousSettingsLayout);

    listView_->setObjectName(QStringLiteral("upgradeListView"));
    listView_->addColumn(kvr::tr(u"Version"));
    listView_->addColumn(kvr::tr(u"CMM Settings File"));
    // The date and serial number columns get their width from sample texts, so they do not depend
    // on what a search finds.
    listView_->addColumn(kvr::tr(u"File Date"), textWidth(*listView_, "0000-00-00"));
    listView_->addColumn(kvr::tr(u"CMM Serial Number"), textWidth(*listView_, "QN111222333-X444"));
    listView_->addColumn(std::u16string(), kvr::ui::qt::ImageProviderBase::getWidth(iconUsage, false) + 4);
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setAllColumnsShowFocus(true);
    listView_->header()->setSortIndicatorShown(true);
    // Sets the first order, newest version on top, while the list is still empty. The view keeps
    // the sort column and direction, so a choice the user makes later in the header also holds for
    // the rows of a new search.
    listView_->sortItems(0, Qt::DescendingOrder);
    listView_->setSortingEnabled(true);
    // The last column holds just the state picture. The spare width has to go to the file column
    // instead, whose paths are the longest texts.
    listView_->header()->setStretchLastSection(false);
    listView_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    listView_->setColumnElideMode(1, 1);
    inPreviousSettingsLayout->addWidget(listView_);
    connect(listView_, SIGNAL(itemSelectionChanged()), this, SLOT(onUpgradeSelectionChanged()));

    reasonLabel_->setObjectName(QStringLiteral("leftOutReason"));
    reasonLabel_->setWordWrap(true);
    reasonLabel_->setHidden(true);
    inPreviousSettingsLayout->addWidget(reasonLabel_);

    auto* cmmGroupLayout = new kvr::ui::qt::VBoxLayout();
    cmmGroupLayout->setObjectName(QStringLiteral("cmmGroupLayout"));
    cmmGroupLayout->setSpacing(0);
    auto* importButton = new RadioButton(kvr::tr(u"&Import CMM Settings"), this);
    auto* activateButton = new RadioButton(kvr::tr(u"&Activate CMM Settings"), this);
    cmmGroupLayout->addWidget(importButton);
    cmmGroupLayout->addWidget(activateButton);
    inPreviousSettingsLayout->addLayout(cmmGroupLayout);
    modeGroup_->addButton(importButton, ImportMode);
    modeGroup_->addButton(activateButton, ActivateMode);
    importButton->setChecked(true);

    // No row exists yet and "use" is checked, so the page starts out incomplete.
    updateState();
}

UpgradeVornPage::~UpgradeVornPage() = default;

void UpgradeVornPage::setInstallDir(const WindowsPath& directory)
{
    // The old rows, entries and warning go before the search starts. If the search raises, nothing
    // from the previous directory is left to be chosen.
    listView_->clear();
    installations_.clear();
    searchWarning_.reset();
    SearchResult found = searchPreviousInstallations(directory, bounds_);
    installations_ = std::move(found.installations);
    searchWarning_ = std::move(found.stopped);
    if (installations_.empty()) {
        updateState();
        return;
    }
    // The rows are created in this order, each inserted after the one before. The entries must not
    // be moved while the loop runs, since it works on references to them.
    std::sort(installations_.begin(), installations_.end(), byVersionNewestFirst);
    // The rows are sorted once they hold their entries, not while they are made.
    listView_->setSortingEnabled(false);
    QTreeWidgetItem* previous = nullptr;
    for (PreviousInstallation& entry : installations_)
        if (lookOf(entry.state))
            previous = createListItem(entry, listView_, previous);
    listView_->setSortingEnabled(true);
    // Reorders only the vector, not the rows; the listItem pointers move along with their entries.
    // The front entry is now the one written last, and its pointer leads to the row to select. If
    // that entry has no row, nothing is selected.
    std::sort(installations_.begin(), installations_.end(), byDateNewestFirst);
    if (QTreeWidgetItem* row = installations_.front().listItem) {
        listView_->setCurrentItem(row);
        row->setSelected(true);
    }
    updateState();
}

// The qualified name is needed because the member function hides the free function of the same
// name. The same holds for upgradeSettings below.
bool UpgradeVornPage::isUpgradeNeeded() { return kvr::app::installer::isUpgradeNeeded(installations_); }

std::optional<LogItem> UpgradeVornPage::upgradeSettings()
{
    SettingsUpgradeChoice choice;
    choice.haveInstallations = !installations_.empty();
    choice.ignore = targetGroup_->checkedId() == IgnoreTarget;
    // Import is the fallback: any checked id other than ActivateMode, even none, counts as import.
    choice.import = modeGroup_->checkedId() != ActivateMode;
    // Points into the selected row's copy of the entry, so it is valid only until the rows are
    // replaced by the next setInstallDir.
    choice.selected = selectedEntry();
    return kvr::app::installer::upgradeSettings(choice, getDataDirectory());
}

const PreviousInstallation* UpgradeVornPage::selectedEntry() const
{
    const QList<QTreeWidgetItem*> selected = listView_->selectedItems();
    if (selected.isEmpty() || !kvr::ui::qt::isListViewItemKindOf(selected.front(), Qt3ListViewItem::uid))
        return nullptr;
    const auto* row = dynamic_cast<const UpgradeVornListViewItem*>(selected.front());
    return row ? &row->getEntry() : nullptr;
}

void UpgradeVornPage::updateState()
{
    const PreviousInstallation* entry = selectedEntry();
    // Ignoring needs no selection. Using needs a selected entry in state Usable: with a
    // NewerVersion row selected the page is incomplete, and a click on "ignore" completes it.
    if (targetGroup_->checkedId() != UseTarget)
        complete_ = true;
    else
        complete_ = entry && entry->state == Usable;
    const std::u16string reason = entry ? leftOutReason(*entry) : std::u16string();
    reasonLabel_->setText(reason);
    reasonLabel_->setHidden(reason.empty());
    emit completeChanged();
}

void UpgradeVornPage::onUpgradeTargetChanged(int id)
{
    kvr::ui::qt::guardQtEntry("UpgradeVornPage::onUpgradeTargetChanged", [this, id] {
        const bool use = id == UseTarget;
        // Disabling the list leaves its selection in place, so switching back to "use" finds the
        // same entry. For this reason the target has to be tested besides the selection wherever
        // the choice is read.
        listView_->setEnabled(use);
        for (QAbstractButton* button : modeGroup_->buttons())
            button->setEnabled(use);
        updateState();
    });
}

void UpgradeVornPage::onUpgradeSelectionChanged()
{
    kvr::ui::qt::guardQtEntry("UpgradeVornPage::onUpgradeSelectionChanged", [this] { updateState(); });
}

bool UpgradeVornPage::validatePage()
{
    // Stays false unless the check runs to its end, so a failure inside the guard keeps the user
    // on this page.
    bool valid = false;
    kvr::ui::qt::guardQtEntry("UpgradeVornPage::validatePage", [this, &valid] { valid = checkCanGoToNextPage(); });
    return valid;
}

bool UpgradeVornPage::showMessage(const kvr::MessageEntry& message, const std::u16string& file, const char16_t* title,
                                  bool question)
{
    // A question is logged as a warning and offers two buttons, a plain message is logged as an
    // error and offers one. The callers that show an error ignore the result and refuse the step
    // themselves.
    const LogItem item(LogText(&message, markDeveloperText(file)),
                       KVR_SITE(cat::FNC_checkCanGoToNextPage, cat::CLS_UpgradeVornPage),
                       question ? LogTypeWarning : LogTypeError);
    constexpr int ok = 1, cancel = 2, proceed = 8;
    const int answer = question
                           ? kvr::ui::qt::base::LogMessageBox::showLogItem(nullptr, kvr::tr(title), item, proceed,
                                                                          cancel, cancel, false, this)
                           : kvr::ui::qt::base::LogMessageBox::showLogItem(nullptr, kvr::tr(title), item, ok, 0, ok,
                                                                          false, this);
    return answer == 1;
}

bool UpgradeVornPage::checkCanGoToNextPage()
{
    const PreviousInstallation* entry = selectedEntry();
    if (targetGroup_->checkedId() != UseTarget || !entry)
        return true;
    if (modeGroup_->checkedId() == ImportMode) {
        const WindowsPath dataDirectory = getDataDirectory();
        WindowsPath folder;
        folder.setToDirectoryOf(entry->settingsFile);
        // A file that already lies in the data directory cannot be imported there, since source
        // and target would be the same file.
        if (folder == dataDirectory) {
            showMessage(cat::MSG_SettingsFileInDefaultDirectory, entry->settingsFile.getText(),
                        u"Import CMM Settings", false);
            return false;
        }
        WindowsPath name;
        name.setToNameOf(entry->settingsFile);
        // The copy keeps the name of its source: for a file "old\abc.dat" the name checked is
        // "abc.dat" directly in the data directory.
        WindowsPath target = dataDirectory + name.getText();
        target.normalize();
        // Anything at that name in the data directory (a file, a folder, a link, another
        // user's) keeps the import from putting its copy there. What stands in the way of
        // the data directory itself is the settings step's to tell.
        if (FileSystem::isDirectory(dataDirectory) && !FileSystem::isAbsent(target)) {
            showMessage(cat::MSG_SettingsFileExists, target.getText(), u"Import CMM Settings", false);
            return false;
        }
        return true;
    }
    if (modeGroup_->checkedId() == ActivateMode)
        return showMessage(cat::MSG_SettingsFileMayBecomeUnusable, entry->settingsFile.getText(),
                           u"Activate CMM Settings", true);
    return true;
}

} // namespace kvr::app::installer
