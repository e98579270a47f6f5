/*
 * Shows log lists in a dialog that can save them to a file and open the data of the selected row,
 * and builds on it a message box with a text and a foldable log. A log item is turned into message
 * box data, and execute runs a modal box over it. The box takes its history from that data, hands
 * it to a list inside a log view, and gives the view to the base dialog, which follows the list in
 * front through its anchor signal. The history must therefore be set before the list is made, and
 * the label and view must exist before the saved state is bound.
 */
#include "kvr/ui/qt/base/LogMessageBox.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/LogItem.h"
#include "kvr/base/log/LogFileData.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/CompositeLabel.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/dialogs/FileDialog.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/LogFile.h"
#include "kvr/ui/qt/base/ImageProvider.h"
#include "kvr/ui/qt/base/LogListViews.h"
#include "kvr/ui/qt/base/Messages.h"

namespace kvr::ui::qt::base {

namespace {

constexpr int tabIconUsage = 0;
// The module number written into the manifest of a saved log.
constexpr std::uint16_t logFileModuleNumber = 11;

// Merges the three button codes into one mask. A box made by createMessageBoxData passes 0 as its
// third code.
int buttonFlags(const kvr::base::MessageBoxData& data)
{
    return toButtonFlag(static_cast<int>(data.getButton1())) | toButtonFlag(static_cast<int>(data.getButton2())) |
           toButtonFlag(static_cast<int>(data.getButton3()));
}

int defaultFlag(const kvr::base::MessageBoxData& data)
{
    return toButtonFlag(static_cast<int>(data.getDefaultButton()));
}

} // namespace

// --- LogViewDialog -------------------------------------------------------------------------

LogViewDialog::LogViewDialog(kvr::util::PersistentSettings* settings, QWidget* parent, int buttons, int defaultButton,
                             const std::u16string& title)
    : KvrDialog(settings, parent)
{
    saveLogButton_ = new PushButton(kvr::tr(u"&Save Log"), this);
    saveLogButton_->setObjectName("saveLog");
    buttonLayout->addWidget(saveLogButton_);
    connect(saveLogButton_, SIGNAL(clicked()), this, SLOT(onSaveLog()));
    dataButton_ = new PushButton(kvr::tr(u"&Data"), this);
    dataButton_->setObjectName("data");
    buttonLayout->addWidget(dataButton_);
    connect(dataButton_, SIGNAL(clicked()), this, SLOT(onShowData()));
    // There is no list yet, so Data starts disabled; onCurrentItemChanged enables it once a
    // suitable row is the anchor.
    dataButton_->setEnabled(false);
    createButtons(buttons, defaultButton, true);
    setWindowTitle(title);
    setWindowIcon(QIcon(ImageProvider::getPixmap(ImageProvider::windowIconUsage, u"ErrorLog")));
}

LogViewDialog::~LogViewDialog()
{
    // The lists go with the view: nothing may reach them from here on.
    if (currentList_)
        disconnect(currentList_, nullptr, this, nullptr);
    currentList_ = nullptr;
    if (logView_)
        disconnect(logView_.get(), nullptr, this, nullptr);
}

// Replaces the shown view. The old list and view are disconnected before logView_ lets go of them,
// so their signals cannot arrive here during the change. A null view leaves the dialog without a
// list and with Data disabled.
void LogViewDialog::setLogView(LogView* view)
{
    if (currentList_)
        disconnect(currentList_, nullptr, this, nullptr);
    currentList_ = nullptr;
    if (logView_)
        disconnect(logView_.get(), nullptr, this, nullptr);
    logView_.reset(view);
    if (!view) {
        dataButton_->setEnabled(false);
        return;
    }
    // Qt hides a widget when its parent changes, so the show() below is needed even for a view
    // that was visible before.
    view->setParent(workFrame);
    view->move(0, 0);
    view->show();
    frameLayout->addWidget(view);
    connect(view, SIGNAL(currentChanged(QWidget*)), this, SLOT(onOtherLogActivated(QWidget*)));
    // A list added before the connect above has already had its currentChanged, so the first
    // location is activated by hand.
    onOtherLogActivated(view->getLocation(0));
}

void LogViewDialog::onOtherLogActivated(QWidget* widget)
{
    guardQtEntry("LogViewDialog::onOtherLogActivated", [&] {
        // Only the list in front stays connected. Cutting the old connection first also keeps a
        // list that is activated twice from reporting each anchor change twice.
        if (currentList_)
            disconnect(currentList_, nullptr, this, nullptr);
        if (!widget) {
            currentList_ = nullptr;
            dataButton_->setEnabled(false);
            return;
        }
        if (auto* list = qobject_cast<LogSequenceListView*>(widget)) {
            currentList_ = list;
            connect(list, SIGNAL(anchorChanged(QTreeWidgetItem*, QTreeWidgetItem*)), this,
                    SLOT(onCurrentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)));
            // The signal reports later changes only, so the row that is already the anchor sets
            // the button state here.
            onCurrentItemChanged(list->getAnchorItem(), nullptr);
            return;
        }
        dataButton_->setEnabled(false);
    });
}

// Decides whether Data has something to open for the new anchor row. An item with data enables it
// for everyone; an item with only a comment enables it just while LogDetailsView is granted. The
// permission is read when the anchor changes.
void LogViewDialog::onCurrentItemChanged(QTreeWidgetItem* newItem, QTreeWidgetItem*)
{
    guardQtEntry("LogViewDialog::onCurrentItemChanged", [&] {
        bool enable = false;
        // The static_cast below relies on this check: only a row of this kind may be treated as a
        // LogItemListViewItem.
        if (isListViewItemKindOf(newItem, LogItemListViewItem::uid)) {
            const auto* row = kvr::downcast<const LogItemListViewItem>(static_cast<const Qt3ItemBase*>(newItem));
            if (const LogItemBase* item = row->getLogItem())
                enable = item->getData() != nullptr ||
                         (kvr::base::isPermissionGranted(kvr::base::permission::LogDetailsView) &&
                          !item->getComment().empty());
        }
        dataButton_->setEnabled(enable);
    });
}

void LogViewDialog::onShowData()
{
    guardQtEntry("LogViewDialog::onShowData", [this] {
        if (currentList_)
            currentList_->showData(this);
    });
}

// An apply event acts like a press of Data. The event does not pass through the button, so the
// enabled state has to be tested here to keep rows without data from being opened.
void LogViewDialog::customEvent(QEvent* event)
{
    if (event->type() != applyEventType)
        return;
    guardQtEntry("LogViewDialog::customEvent", [this] {
        if (dataButton_->isEnabled() && currentList_)
            currentList_->showData(this);
    });
}

void LogViewDialog::onSaveLog()
{
    guardQtEntry("LogViewDialog::onSaveLog", [this] {
        const kvr::os::WindowsPath path =
            FileDialog::saveAsDialog(kvr::util::LogFile::getDefaultFileName(), kvr::util::LogFile::getFileFilter(), 0,
                                     this, kvr::tr(u"Save Log As"), false);
        if (path.isEmpty())
            return;
        // The file gets the sequences of all tabs, not just the one in front; locations that are
        // no log list or have no sequence are skipped. A folded log is saved too, since visibility
        // plays no part.
        kvr::base::LogFileData fileData;
        if (logView_) {
            for (std::uint32_t i = 0; i < logView_->getLocationCount(); ++i)
                if (auto* list = qobject_cast<LogSequenceListView*>(logView_->getLocation(i)))
                    if (list->getLogSequence().isValid())
                        fileData.addSequence(list->getLogSequence());
        }
        try {
            kvr::util::LogFile::writeToZipArchive(fileData, logFileModuleNumber, path, false);
        } catch (const kvr::Exception& error) {
            // The user must learn that the log was not saved, not only the process log.
            const LogItem failure(error,
                                  LogText(&kvr::util::cat::MSG_CouldNotSaveLog, kvr::markDeveloperText(path.getText())),
                                  KVR_SITE(cat::FNC_onSaveLog, cat::CLS_LogViewDialog), LogTypeError);
            // The failure is logged before the box opens, because the call below returns only
            // after the user has closed it.
            Log::write(failure);
            LogMessageBox::showLogItem(nullptr, kvr::tr(u"Save Log As"), failure, 1, 0, 1, true, this);
        }
    });
}

// Dialog and view write into the same array, so fromArray passes that array to both as well.
void LogViewDialog::addToArray(kvr::base::Array& array) const
{
    KvrDialog::addToArray(array);
    if (logView_)
        logView_->addToArray(array);
}

void LogViewDialog::fromArray(const kvr::base::Array& array, bool notify)
{
    KvrDialog::fromArray(array, notify);
    if (logView_)
        logView_->fromArray(array, notify);
}

// --- LogMessageBox -------------------------------------------------------------------------

const kvr::base::ItemPath& LogMessageBox::settingsKey()
{
    static const kvr::base::ItemPath key(u"base.LogMessageBox", u".");
    return key;
}

// The offerDetails flag governs only the Show Log button. The list is built whenever there is
// detail data, because saving reads the sequences from the view even while it is hidden.
LogMessageBox::LogMessageBox(const kvr::base::MessageBoxData& data, kvr::util::PersistentSettings* settings,
                             const kvr::base::ItemPath& settingsKey, QWidget* parent, bool offerDetails)
    : LogViewDialog(settings, parent, buttonFlags(data), defaultFlag(data), data.getTitle())
{
    if (offerDetails && data.hasDetailData()) {
        showDetailsButton_ = new PushButton(kvr::tr(u"Show &Log"), this);
        showDetailsButton_->setObjectName("_showDetailsButton");
        buttonLayout->insertWidget(2, showDetailsButton_);
        connect(showDetailsButton_, SIGNAL(clicked()), this, SLOT(onShowDetails()));
    }
    label_ = new CompositeLabel(workFrame, true);
    label_->setObjectName("_label");
    // Must run after the label exists, as it writes to it, and before the list is made, as it sets
    // history_.
    setData(data);
    frameLayout->addWidget(label_);
    if (data.hasDetailData()) {
        auto* list = new LogHistoryListView(workFrame, "ListView");
        list->setLogSequence(history_);
        auto* logView = new LogView(nullptr);
        logView->addLogList(list, ImageProvider::getIconSet(tabIconUsage, u"ErrorLog"));
        setLogView(logView);
        // Has to follow setLogView, which shows the view it is given.
        logView->hide();
        if (!settings)
            setDetailsVisible(false);
    }
    // Comes last because setDetailsVisible, with which fromArray ends, works on the label, the
    // view and the button.
    usePersistentSettings(settingsKey);
}

LogMessageBox::~LogMessageBox() = default;

kvr::base::SmartPointer<kvr::base::LogSequence> LogMessageBox::getLogSequence() const
{
    return kvr::base::SmartPointer<kvr::base::LogSequence>(history_.get());
}

// Fills the box and may be called again with new data. The first details become history_; later
// ones are copied into that same object, because the list is bound to it and would not notice a
// replaced pointer.
void LogMessageBox::setData(const kvr::base::MessageBoxData& data)
{
    // Without an icon name the label keeps the pixmap it had.
    if (const char16_t* icon = kvr::base::MessageBoxData::iconName(data.getIcon()))
        label_->setPixmap(kvr::ui::qt::ImageProvider::getPixmap(ImageProvider::messageIconUsage, icon));
    label_->setText(kvr::tr(data.getText()));
    if (!history_.isValid()) {
        if (data.hasDetailData())
            history_ = data.getDetailData();
        else
            getSaveLogButton()->hide();
        // Data acts on a row of the list, so it shows only while the list does. During
        // construction there is no view yet, which leaves the button hidden.
        getDataButton()->setVisible(history_.isValid() && getLogView() && !getLogView()->isHidden());
    } else if (data.hasDetailData()) {
        const kvr::base::SmartPointer<kvr::base::LogHistory> details = data.getDetailData();
        // The same data may be set twice; a history must not be copied into itself.
        if (details.get() != history_.get())
            details->copyTo(*history_, Iid::null());
    }
    setWindowTitle(kvr::tr(data.getTitle()));
    // The base constructor or an earlier call has already made buttons, so they are removed before
    // the new set is created.
    deleteButtons();
    createButtons(buttonFlags(data), defaultFlag(data), false);
}

// Folds the log in or out and resizes the box to match. For example, a 400 by 500 box with the
// view ending at 480 and the label at 180 shrinks by 300 to 400 by 200, remembers 400 by 500, and
// returns to that size when unfolded.
void LogMessageBox::setDetailsVisible(bool show)
{
    if (LogView* view = getLogView()) {
        const QSize current = size();
        if (show) {
            if (showDetailsButton_)
                showDetailsButton_->setText(kvr::tr(u"Hide &Log"));
            view->show();
            activateLayout();
            resize(rememberedWidth_, rememberedHeight_);
        } else {
            if (showDetailsButton_)
                showDetailsButton_->setText(kvr::tr(u"Show &Log"));
            // A second fold must do nothing here: it would overwrite the remembered size with the
            // folded one and shrink the box again.
            if (!view->isHidden()) {
                rememberedWidth_ = current.width();
                rememberedHeight_ = current.height();
                // Both rectangles are relative to workFrame and can be subtracted directly. They
                // are read before hide() and the new layout, which may move them.
                const int shrink = view->geometry().bottom() - label_->geometry().bottom();
                view->hide();
                activateLayout();
                resize(current.width(), current.height() - shrink);
            }
        }
    }
    getDataButton()->setVisible(history_.isValid() && getLogView() && !getLogView()->isHidden());
}

void LogMessageBox::activateLayout()
{
    // The minimum size that bounds the resize must already follow the view's state.
    workFrame->layout()->activate();
    if (layout())
        layout()->activate();
}

void LogMessageBox::onShowDetails()
{
    guardQtEntry("LogMessageBox::onShowDetails", [this] {
        LogView* view = getLogView();
        setDetailsVisible(!(view && !view->isHidden()));
    });
}

void LogMessageBox::addToArray(kvr::base::Array& array) const
{
    LogViewDialog::addToArray(array);
    const LogView* view = getLogView();
    // The test is isHidden, not isVisible, because isVisible is also false for an unfolded view
    // whose dialog is not on screen.
    const bool visible = view && !view->isHidden();
    const Iid originator = Iid::null();
    array.addBool(u"Info_visible", visible, originator);
    // While folded, the remembered unfolded size is stored instead of the current one. A box
    // folded to 400 by 200 that remembers 400 by 500 stores 400 and 500.
    array.addInt(u"Info_width", visible ? width() : rememberedWidth_, originator);
    array.addInt(u"Info_height", visible ? height() : rememberedHeight_, originator);
}

void LogMessageBox::fromArray(const kvr::base::Array& array, bool notify)
{
    LogViewDialog::fromArray(array, notify);
    // The sizes are read before setDetailsVisible, which resizes to them when it unfolds. Missing
    // entries fall back to the current size and a folded log.
    rememberedWidth_ = array.getInt(u"Info_width", width());
    rememberedHeight_ = array.getInt(u"Info_height", height());
    setDetailsVisible(array.getBool(u"Info_visible", false));
}

// Builds the text from type, number and reason: "Error", "42" and "Disk full" give "Error 42", an
// empty line, then "Disk full". The parts are translated one by one here, since setData sees only
// the assembled text. The item itself goes along and also decides the icon.
kvr::base::SmartPointer<kvr::base::MessageBoxData> LogMessageBox::createMessageBoxData(const std::u16string& title,
                                                                                       const LogItemBase& item,
                                                                                       int button1, int button2,
                                                                                       int defaultButton)
{
    const std::u16string typeText = kvr::tr(kvr::logTypeDisplayName(item.getType()));
    const std::u16string numberText = kvr::tr(item.getNumberText());
    const std::u16string reason = kvr::tr(item.getMarkedReason());
    const std::u16string text =
        kvr::StringConverter::formatString(std::u16string(1, kvr::developerTextMarker) + u"%1 %2\n\n%3",
                                           {typeText, numberText, reason, u"", u"", u"", u"", u"", u""});
    return kvr::base::SmartPointer<kvr::base::MessageBoxData>(
        new kvr::base::MessageBoxData(title, text, item, kvr::base::MessageBoxData::iconForLogItemType(item.getType()),
                                      static_cast<std::uint32_t>(button1), static_cast<std::uint32_t>(button2), 0,
                                      static_cast<std::uint32_t>(defaultButton)));
}

// Runs the box modally and returns the result of exec(). The data is dereferenced unchecked and
// must not be null; settings may be null, and the log then starts folded.
int LogMessageBox::execute(kvr::util::PersistentSettings* settings,
                           const kvr::base::SmartPointer<kvr::base::MessageBoxData>& data, bool offerDetails,
                           QWidget* parent)
{
    LogMessageBox box(*data, settings, settingsKey(), parent, offerDetails);
    box.setObjectName("LogMessageBox");
    return box.exec();
}

int LogMessageBox::showLogItem(kvr::util::PersistentSettings* settings, const std::u16string& title,
                               const LogItemBase& item, int button1, int button2, int defaultButton, bool offerDetails,
                               QWidget* parent)
{
    const kvr::base::SmartPointer<kvr::base::MessageBoxData> data =
        createMessageBoxData(title, item, button1, button2, defaultButton);
    return execute(settings, data, offerDetails, parent);
}

// Short form with the title "Log" and a single button, code 1, which is also the default.
int LogMessageBox::showLogItem(kvr::util::PersistentSettings* settings, const LogItemBase& item, bool offerDetails,
                               QWidget* parent)
{
    return showLogItem(settings, u"Log", item, 1, 0, 1, offerDetails, parent);
}

} // namespace kvr::ui::qt::base
