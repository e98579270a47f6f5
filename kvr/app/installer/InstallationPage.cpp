#include "kvr/app/installer/InstallationPage.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/app/installer/LinkPage.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/app/installer/UpgradePage.h"
#include "kvr/os/AccessRights.h"
#include "kvr/os/DirectoryParser.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/base/LogMessageBox.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/archive/ParallelZipExtraction.h"
#include "kvr/util/archive/ZipArchive.h"
#include "kvr/util/archive/ZipfileHandler.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWizard>

#include <exception>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace kvr::app::installer {

using kvr::app::install::InstallFile;
using kvr::os::FileSystem;
using kvr::os::WindowsFileProperties;
using kvr::os::WindowsPath;
using kvr::util::ParallelZipExtraction;
using namespace kvr::ui::qt;

namespace {

void applyProperties(const WindowsFileProperties& properties, const WindowsPath& path)
{
    if (!properties.applyTo(path))
        throw Exception(LogText(&cat::MSG_SetAttributesFailed, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_copyFiles, cat::CLS_InstallationPage),
                        std::make_unique<LogDataWString>(markDeveloperText(kvr::os::getLastErrorText())));
}

// What making ready for an entry changed at its destination, undone when an entry
// before it fails.
struct PreparedTarget {
    // The older file's properties when its read-only flag was cleared.
    std::optional<WindowsFileProperties> older;
    // The folders made for the entry, outermost first.
    std::vector<WindowsPath> madeFolders;
    std::exception_ptr failure;
    // The folder could not be made: an installation one by one would fail before
    // showing the entry, not after.
    bool folderFailed = false;
};

// The destination's folder, with its missing parents, and an older read-only file made
// writable so that the new file can be renamed over it.
void prepareTarget(const WindowsPath& destination, PreparedTarget& prepared)
{
    WindowsPath folder;
    folder.setToDirectoryOf(destination);
    if (!folder.isEmpty() && !FileSystem::isDirectory(folder)) {
        std::vector<WindowsPath> missing;
        for (WindowsPath level = folder; !level.isEmpty() && !FileSystem::exists(level);) {
            missing.push_back(level);
            WindowsPath parent;
            parent.setToDirectoryOf(level);
            if (parent == level)
                break;
            level = parent;
        }
        prepared.madeFolders.assign(missing.rbegin(), missing.rend());
        prepared.folderFailed = true;
        FileSystem::createPath(folder);
        prepared.folderFailed = false;
    }
    // A link at the destination is replaced, and what it points to is left alone.
    if (FileSystem::isPlainFile(destination)) {
        WindowsFileProperties older(destination);
        if (older.isReadOnly()) {
            WindowsFileProperties writable = older;
            writable.setReadOnly(false);
            applyProperties(writable, destination);
            prepared.older = older;
        }
    }
}

// The first file record of each source, by the source's path kind and its case-folded
// text: what findInstallFile finds, without a walk over every record per entry.
class RecordIndex {
public:
    explicit RecordIndex(const kvr::app::install::InstallScript& script)
    {
        const std::uint32_t count = script.getFileCount();
        for (std::uint32_t index = 0; index < count; ++index) {
            kvr::base::SmartPointer<InstallFile> file = script.getFile(index);
            records_.try_emplace(key(file->getSource()), file);
        }
    }

    kvr::base::SmartPointer<InstallFile> find(const WindowsPath& entryPath) const
    {
        const auto found = records_.find(key(entryPath));
        return found == records_.end() ? kvr::base::SmartPointer<InstallFile>() : found->second;
    }

private:
    static std::u16string key(const WindowsPath& path)
    {
        std::u16string text(1, static_cast<char16_t>(path.getKind()));
        for (char16_t c : path.getText())
            text.push_back(StringConverter::foldCase(c));
        return text;
    }

    std::unordered_map<std::u16string, kvr::base::SmartPointer<InstallFile>> records_;
};

// A failure of another kind than kvr::Exception, as the exception its step shows.
Exception unexpectedFailure(std::exception_ptr error)
{
    const LogLocation site = KVR_SITE(cat::FNC_run, cat::CLS_InstallationPage);
    try {
        std::rethrow_exception(error);
    } catch (const LogItemBase& item) {
        return Exception(item, LogText(&cat::MSG_UnexpectedStepFailure, markDeveloperText(item.getReason())), site);
    } catch (const std::exception& standard) {
        std::u16string what;
        for (const char* c = standard.what(); *c; ++c)
            what.push_back(static_cast<unsigned char>(*c));
        return Exception(LogText(&cat::MSG_UnexpectedStepFailure, markDeveloperText(what)), site);
    } catch (...) {
        return Exception(LogText(&cat::MSG_UnexpectedStepFailure, markDeveloperText(u"unknown")), site);
    }
}

// The lines under an item's reason: its text data (a file name, the system's reason),
// then down its causes each reason that says something new and each one's text data.
std::u16string detailsOf(const LogItemBase& item)
{
    std::u16string lines;
    std::u16string previous = kvr::tr(item.getMarkedReason());
    for (const LogItemBase* level = &item; level; level = level->getCause()) {
        if (level != &item) {
            const std::u16string reason = kvr::tr(level->getMarkedReason());
            if (reason != previous)
                lines += u"\n" + reason;
            previous = reason;
        }
        const LogDataBase* data = level->getData();
        if (data && data->isOfType(LogDataWString::uid)) {
            std::u16string text = kvr::tr(data->toWString());
            // System texts end with a line break of their own.
            while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
                text.pop_back();
            if (!text.empty())
                lines += u"\n" + text;
        }
    }
    return lines;
}

} // namespace

InstallationPage::InstallationPage(const WindowsPath& ownPath,
                                   const kvr::base::SmartPointer<kvr::app::install::InstallScript>& script,
                                   std::uint16_t moduleId, UpgradePage* upgradePage, LinkPage* linkPage,
                                   QWidget* parent)
    : InstallationWizardMainPage(u"Installation", parent), moduleId_(moduleId), ownPath_(ownPath), script_(script),
      upgradePage_(upgradePage), linkPage_(linkPage)
{
    pageLayout()->addItem(new SpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    statusLabel_ = new Label(this);
    statusLabel_->setAlignment(Qt::AlignCenter);
    pageLayout()->addWidget(statusLabel_);
    pageLayout()->addItem(new SpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto* row = new HBoxLayout();
    row->setSpacing(6);
    informationButton_ = new PushButton(u"Information", this);
    informationButton_->hide();
    informationButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(informationButton_, SIGNAL(clicked()), this, SLOT(onShowInformation()));
    row->addWidget(informationButton_);
    row->addItem(new SpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    pageLayout()->addLayout(row);
}

InstallationPage::~InstallationPage() = default;

void InstallationPage::setInstallDir(const WindowsPath& directory)
{
    directories_ = std::make_unique<kvr::app::install::WindowsDirectoriesTemplate>(directory);
}

void InstallationPage::setRunning(bool running)
{
    running_ = running;
    if (QWizard* owner = wizard()) {
        // Cancel would hide the wizard while the per-file event pass lets the run go on.
        if (QAbstractButton* cancel = owner->button(QWizard::CancelButton))
            cancel->setEnabled(!running);
        if (running) {
            owner->button(QWizard::NextButton)->setEnabled(false);
            owner->button(QWizard::BackButton)->setEnabled(false);
        }
    }
}

template <class Step>
bool InstallationPage::runStep(Step&& step, const char16_t* message)
{
    std::optional<Exception> failure;
    try {
        step();
        return true;
    } catch (const Exception& exception) {
        failure.emplace(exception);
    } catch (...) {
        failure.emplace(unexpectedFailure(std::current_exception()));
    }
    showError(*failure, message);
    setRunning(false);
    if (QWizard* owner = wizard())
        owner->button(QWizard::BackButton)->setEnabled(true);
    return false;
}

void InstallationPage::run()
{
    setRunning(true);
    informationButton_->hide();
    if (!runStep([this] { configureCommonDataDirectory(); }, u"Could not configure common data directory."))
        return;
    if (!runStep([this] { copyFiles(); }, u"Installation failed."))
        return;
    if (upgradePage_ && !runStep([this] { upgradePage_->upgradeSettings(); }, u"Could not upgrade the settings."))
        return;
    if (linkPage_ && !runStep([this] { linkPage_->createLinks(); }, u"Could not create shortcuts."))
        return;
    setRunning(false);
    if (QWizard* owner = wizard()) {
        owner->next();
        owner->button(QWizard::NextButton)->setFocus(Qt::OtherFocusReason);
    }
}

void InstallationPage::configureCommonDataDirectory()
{
    const WindowsPath directory = kvr::util::getCommonDataDirectory(moduleId_);
    if (!FileSystem::isDirectory(directory))
        FileSystem::createPath(directory);
    kvr::os::AccessRights::grantFullPermissionOnContentsToAllUsers(directory);
}

kvr::base::SmartPointer<InstallFile> InstallationPage::findInstallFile(const WindowsPath& entryPath) const
{
    const std::uint32_t count = script_->getFileCount();
    for (std::uint32_t index = 0; index < count; ++index) {
        kvr::base::SmartPointer<InstallFile> file = script_->getFile(index);
        if (file->getSource().getKind() == entryPath.getKind() && file->getSource() == entryPath)
            return file;
    }
    return {};
}

void InstallationPage::copyFiles()
{
    const kvr::util::ZipPassword password = kvr::app::install::getArchivePassword();
    std::vector<ParallelZipExtraction::Entry> entries;
    std::vector<bool> readOnly;
    // A failure met while the entries are listed is raised in its turn, after the
    // entries before it have been installed.
    std::exception_ptr listingFailure;
    {
        const RecordIndex records(*script_);
        auto archive = kvr::base::makeSmartPointer<kvr::util::ZipArchive>(
            ownPath_, kvr::util::Archive::ModeReadOnly, password, false);
        try {
            for (kvr::os::DirectoryIterator entry = archive->createParser(WindowsPath(), true); !entry.isEnd();
                 ++entry) {
                if (entry.isDirectory())
                    continue;
                const WindowsPath entryPath = *entry;
                const kvr::base::SmartPointer<InstallFile> record = records.find(entryPath);
                if (!record)
                    continue;
                if (!directories_)
                    throwFatalExceptionForInvalidAutoPointer();
                entries.push_back({entryPath, directories_->expand(WindowsPath(record->getDestination()), false,
                                                                   u"the file '" + record->getSource().getText() + u"'")});
                readOnly.push_back(record->isReadOnly());
            }
        } catch (...) {
            listingFailure = std::current_exception();
        }
    }

    std::vector<PreparedTarget> prepared(entries.size());
    // The folders cleared of what killed installations left, each once.
    std::set<WindowsPath, kvr::util::EntryPathLess> cleared;
    std::size_t current = 0;
    bool committed = false;
    try {
        ParallelZipExtraction extraction(ownPath_, password, entries, copyThreads_, [&](std::size_t index) {
            try {
                prepareTarget(entries[index].target, prepared[index]);
                WindowsPath folder;
                folder.setToDirectoryOf(entries[index].target);
                if (cleared.insert(folder).second)
                    kvr::os::ReplacementFile::removeLeftovers(folder);
                return true;
            } catch (...) {
                prepared[index].failure = std::current_exception();
                return false;
            }
        });
        for (; current < entries.size(); ++current) {
            committed = false;
            const WindowsPath& destination = entries[current].target;
            if (prepared[current].failure && prepared[current].folderFailed)
                std::rethrow_exception(prepared[current].failure);
            statusLabel_->setText(
                StringConverter::formatString(kvr::tr(u"Installing...\n%1"), destination.getText()));
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (prepared[current].failure)
                std::rethrow_exception(prepared[current].failure);
            extraction.take()->commit();
            committed = true;
            if (readOnly[current]) {
                WindowsFileProperties properties(destination);
                properties.setReadOnly(true);
                applyProperties(properties, destination);
            }
        }
    } catch (...) {
        // The extraction is gone with its workers and every file it had not handed
        // over; what the entries from the failing one on changed goes back too.
        for (std::size_t index = prepared.size(); index-- > current;) {
            PreparedTarget& target = prepared[index];
            if (target.older && !(index == current && committed)) {
                [[maybe_unused]] const bool restored = target.older->applyTo(entries[index].target);
            }
            if (index == current)
                continue;
            for (auto folder = target.madeFolders.rbegin(); folder != target.madeFolders.rend(); ++folder) {
                try {
                    FileSystem::deleteEmptyDirectory(*folder);
                } catch (const Exception&) {
                    // Not empty: an entry before the failing one installed a file there.
                }
            }
        }
        throw;
    }
    if (listingFailure)
        std::rethrow_exception(listingFailure);
    statusLabel_->setText(kvr::tr(u"All files have been copied."));
}

void InstallationPage::showError(const Exception& exception, const std::u16string& message)
{
    const kvr::base::SmartPointer<kvr::base::MessageBoxData> box =
        kvr::ui::qt::base::LogMessageBox::createMessageBoxData(u"Information", exception, 1, 0, 1);
    // What the log keeps behind the reason goes into the box's first view too, so that a
    // failure says which file could not be written and why without a look at the log.
    information_ = kvr::base::SmartPointer<kvr::base::MessageBoxData>(new kvr::base::MessageBoxData(
        box->getTitle(), box->getText() + detailsOf(exception), exception, box->getIcon(), box->getButton1(),
        box->getButton2(), box->getButton3(), box->getDefaultButton()));
    statusLabel_->setText(kvr::tr(message));
    informationButton_->show();
}

void InstallationPage::onShowInformation()
{
    guardQtEntry("InstallationPage::onShowInformation", [this] {
        if (information_)
            kvr::ui::qt::base::LogMessageBox::execute(nullptr, information_, true, nullptr);
    });
}

} // namespace kvr::app::installer
