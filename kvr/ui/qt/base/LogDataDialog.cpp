/*
 * Opens what a log item carries, starting from LogSequenceListView::showData() at the end. A stack
 * trace is tried first through openStackTrace(); if that shows nothing, the item's data goes into
 * a LogDataDialog, and an item without data has its comment shown in a message box. The dialog
 * asks the registered factories for a panel and falls back to plain text, or to an error label
 * when a panel fails. The windows opened here are not modal and delete themselves on closing, so
 * they outlive the call that made them.
 */
#include "kvr/ui/qt/base/LogDataDialog.h"

#include "kvr/Exception.h"
#include "kvr/LogItem.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/base/param/FileFilter.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/oswin32/StackTrace.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/CompositeLabel.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/dialogs/FileDialog.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/dialogs/MessageBox.h"
#include "kvr/ui/qt/actions/PermissionControlledAction.h"
#include "kvr/ui/qt/Permissions.h"
#include "kvr/ui/qt/widgets/TextEdit.h"
#include "kvr/ui/qt/base/ImageProvider.h"
#include "kvr/ui/qt/base/LogListViews.h"
#include "kvr/ui/qt/base/Messages.h"

#include <optional>
#include <vector>

namespace kvr::ui::qt::base {

namespace {

// The list is a local static, made on first use, so a factory may also be added while other static
// objects are still being initialised. It has no lock of its own.
std::vector<GlobalLogDataPanelProvider::Factory>& factories()
{
    static std::vector<GlobalLogDataPanelProvider::Factory> list;
    return list;
}

// The message box's own icon for a log item type.
int messageBoxIconOf(std::int32_t type)
{
    switch (kvr::base::MessageBoxData::iconForLogItemType(type)) {
    case kvr::base::MessageBoxData::IconInfo:
        return kvr::ui::qt::MessageBox::InformationIcon;
    case kvr::base::MessageBoxData::IconExclamation:
        return kvr::ui::qt::MessageBox::ExclamationIcon;
    case kvr::base::MessageBoxData::IconQuestion:
        return kvr::ui::qt::MessageBox::QuestionIcon;
    case kvr::base::MessageBoxData::IconCritical:
        return kvr::ui::qt::MessageBox::CriticalIcon;
    case kvr::base::MessageBoxData::IconFatal:
        return kvr::ui::qt::MessageBox::FatalIcon;
    default:
        return kvr::ui::qt::MessageBox::NoIcon;
    }
}

// The text of data that may hold a stack trace; nullopt for data of any other kind.
std::optional<std::u16string> stackTraceCandidate(const kvr::LogDataBase& data)
{
    // Text data is returned whole, whether or not it holds a trace; openStackTrace() tests that.
    if (data.isOfType(kvr::LogDataWString::uid))
        return kvr::tr(data.toWString());
    if (data.isOfType(kvr::base::LogDataArray::uid)) {
        const auto& arrayData = *kvr::downcast<const kvr::base::LogDataArray>(&data);
        const kvr::base::SmartPointer<kvr::base::Array> array = arrayData.getArray();
        // Only an array of exactly one element with the id "Text" counts. Any other array gives an
        // empty string and not nullopt, and the difference matters to openStackTrace(): an empty
        // string still lets the comment be tried, while nullopt ends the attempt.
        if (array.isValid() && array->getSize() == 1 && array->getId(0) == u"Text")
            return array->getWString(0);
        return std::u16string();
    }
    return std::nullopt;
}

} // namespace

// --- GlobalLogDataPanelProvider -----------------------------------------------------------

void GlobalLogDataPanelProvider::addFactory(Factory factory) { factories().push_back(std::move(factory)); }

void GlobalLogDataPanelProvider::clearFactories() { factories().clear(); }

// Factories are asked in the order they were added, and the first panel ends the search, so a
// factory for a special kind of data must be added before a more general one.
LogDataPanel* GlobalLogDataPanelProvider::getLogDataPanel(const kvr::LogDataBase& data, QWidget* parent)
{
    static constexpr char sourceFile[] = "kvr/ui/qt/base/globallogdatapanelprovider";
    LogDataPanel* panel = nullptr;
    try {
        for (const Factory& factory : factories()) {
            panel = factory(data, parent);
            if (panel)
                break;
        }
    } catch (const kvr::Exception& error) {
        throw kvr::Exception(error, LogTextBase(&cat::MSG_CouldNotCreateDataPanel),
                             LogLocation({&cat::FNC_getLogDataPanel, &cat::CLS_GlobalLogDataPanelProvider},
                                         SourceLocation(sourceFile, 0)),
                             nullptr, LogImportanceNormal);
    }
    // Outside the try block: an exception of setLogData() leaves as it is, without the "could not
    // create" text around it. The dialog's constructor catches both kinds.
    if (panel)
        panel->setLogData(data);
    return panel;
}

// --- LogDataDialog -------------------------------------------------------------------------

const kvr::base::ItemPath& LogDataDialog::settingsKey()
{
    static const kvr::base::ItemPath key(u"base.LogDataDialog", u".");
    return key;
}

// The body has three outcomes: a factory's panel, the data as read-only text when no factory takes
// it, or an error label when a kvr::Exception is thrown on the way. The buttons, title, icon and
// stored settings below are common to all three.
LogDataDialog::LogDataDialog(kvr::util::PersistentSettings* settings, const kvr::LogDataBase& data,
                             const std::u16string& title, QWidget* parent)
    : KvrDialog(settings, parent)
{
    setObjectName("LogDataDialog");
    try {
        if (LogDataPanel* panel = GlobalLogDataPanelProvider::getLogDataPanel(data, workFrame)) {
            frameLayout->addWidget(panel);
            if (panel->isSavable()) {
                // The wrapper's action is put into no menu or toolbar here; it serves to follow
                // the permission, and its changed() signal drives the visibility of the button.
                saveWrapper_ = new PermissionControlledActionWrapper(this);
                saveWrapper_->setPermission(kvr::ui::qt::base::permission::SaveLogDataView);
                saveButton_ = new PushButton(kvr::tr(kvr::devText(u"Save data...")), this);
                saveButton_->setObjectName("saveData");
                buttonLayout->addWidget(saveButton_);
                connect(saveButton_, SIGNAL(clicked()), panel, SLOT(saveData()));
                connect(saveWrapper_, SIGNAL(changed()), this, SLOT(onChanged()));
                // setPermission() ran before changed() was connected, so the button's first
                // visibility has to be set by hand.
                onChanged();
            }
        } else {
            auto* text = new TextEdit(workFrame);
            text->setObjectName("text");
            text->setReadOnly(true);
            text->setPlainText(kvr::tr(data.toWString()));
            frameLayout->addWidget(text);
        }
    } catch (const kvr::Exception&) {
        // The exception's own text is not shown; the dialog still opens, with a fixed message in
        // place of the data.
        auto* label = new CompositeLabel(workFrame, true);
        label->setObjectName("error");
        label->setPixmap(kvr::ui::qt::ImageProvider::getPixmap(ImageProvider::messageIconUsage, u"Exclamation"));
        label->setText(kvr::tr(u"Internal error.") + u"\r\n\r\n" + kvr::tr(u"Data cannot be shown."));
        frameLayout->addWidget(label);
    }
    createButtons(Close, Close, true);
    setWindowTitle(title);
    setWindowIcon(QIcon(ImageProvider::getPixmap(ImageProvider::windowIconUsage, u"ErrorLog")));
    // Comes last, when the contents and buttons that the stored state applies to exist.
    usePersistentSettings(settingsKey());
}

void LogDataDialog::onChanged()
{
    guardQtEntry("LogDataDialog::onChanged", [this] {
        // Both pointers stay null unless a savable panel was made.
        if (saveButton_ && saveWrapper_)
            saveButton_->setVisible(saveWrapper_->isVisible());
    });
}

// --- stack traces ----------------------------------------------------------------------------

bool openStackTrace(const kvr::LogDataBase* data, const std::u16string& comment, QWidget* parent)
{
    std::u16string candidate;
    if (data) {
        const std::optional<std::u16string> text = stackTraceCandidate(*data);
        // Data that is neither text nor an array ends the attempt here, even if the comment holds
        // a trace.
        if (!text)
            return false;
        candidate = *text;
        if (!kvr::os::containsStackTrace(candidate))
            candidate.clear();
    }
    if (!kvr::base::isPermissionGranted(kvr::base::permission::LogDetailsView))
        return false;
    // The build kind is read from the comment only. A trace found in the data keeps the unknown
    // kind, so its caption reads "Open a debug/release stack trace"; a comment marked as a debug
    // trace gives "Open a debug stack trace".
    std::int32_t buildKind = kvr::os::StackTraceUnknown;
    if (!comment.empty() && kvr::os::containsStackTrace(comment)) {
        candidate = comment;
        buildKind = kvr::os::getStackTraceBuildKind(comment);
    }
    if (candidate.empty())
        return false;

    const std::u16string kindText = kvr::markDeveloperText(buildKind == kvr::os::StackTraceUnknown ? u"debug/release"
                                                           : buildKind == kvr::os::StackTraceDebug ? u"debug"
                                                                                                   : u"release");
    const std::u16string caption =
        kvr::StringConverter::formatString(kvr::markDeveloperText(u"Open a %1 stack trace"), kvr::tr(kindText));
    // Programs on this system have no extension of their own: the second entry lets
    // the user pick any file.
    kvr::base::FileFilter filter(kvr::markDeveloperText(u"Programs"), u"*.exe");
    filter.addFilter(u"All files", u"*");
    const kvr::os::WindowsPath program = FileDialog::openFileDialog(kvr::os::FileSystem::getProgramFilesDirectory(),
                                                                    filter, 0, parent, kvr::tr(caption));
    if (program.isEmpty())
        return false;
    const std::u16string resolved = kvr::os::resolveStackTrace(program, candidate);
    // A local object that ends with this function while the dialog stays open, so a panel must
    // copy what it needs in setLogData() and keep no reference to the data.
    const kvr::LogDataWString resolvedData(kvr::markDeveloperText(resolved));
    auto* dialog = new LogDataDialog(nullptr, resolvedData, u"Stack Trace", parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
    return true;
}

// --- LogSequenceListView::showData ---------------------------------------------------------

void LogSequenceListView::showData(QWidget* parent)
{
    QTreeWidgetItem* anchor = getAnchorItem();
    // The kind is tested before the cast below, which relies on the row being a
    // LogItemListViewItem.
    if (!anchor || !isListViewItemKindOf(anchor, LogItemListViewItem::uid))
        return;
    const auto* row = kvr::downcast<const LogItemListViewItem>(static_cast<const Qt3ItemBase*>(anchor));
    if (!row->getLogItem())
        return;
    // Works on a clone: while the file dialog of openStackTrace() waits for the user, update() may
    // rebuild the list and delete the row together with its item.
    const std::unique_ptr<LogItemBase> item = kvr::cloneAs<LogItemBase>(*row->getLogItem());
    if (openStackTrace(item->getData(), item->getComment(), parent))
        return;
    // Data goes before the comment: an item that has both opens the data dialog, and its comment
    // is not shown here. The comment alone needs the permission LogDetailsView, the same condition
    // under which showsPaperclip() marks the row.
    if (const kvr::LogDataBase* data = item->getData()) {
        auto* dialog = new LogDataDialog(nullptr, *data, kvr::tr(item->getNumberText()), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(false);
        dialog->show();
    } else if (!item->getComment().empty() && kvr::base::isPermissionGranted(kvr::base::permission::LogDetailsView)) {
        auto* box = new kvr::ui::qt::MessageBox(kvr::tr(item->getNumberText()), item->getComment(),
                                                messageBoxIconOf(item->getType()), QMessageBox::Ok, 0, 0, parent,
                                                kvr::ui::qt::MessageBox::staticFormFlags);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    }
}

} // namespace kvr::ui::qt::base
