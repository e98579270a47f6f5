#include "kvr/app/installer/InstallationPage.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/app/installer/ExceptionBox.h"
#include "kvr/app/installer/LinkPage.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/app/installer/UpgradePage.h"
#include "kvr/os/AccessRights.h"
#include "kvr/os/DirectoryParser.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/archive/ZipArchive.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWizard>

#include <exception>
#include <optional>

namespace kvr::app::installer {

using kvr::app::install::InstallFile;
using kvr::os::FileSystem;
using kvr::os::WindowsFileProperties;
using kvr::os::WindowsPath;
using namespace kvr::ui::qt;

namespace {

void applyProperties(const WindowsFileProperties& properties, const WindowsPath& path)
{
    if (!properties.applyTo(path))
        throw Exception(LogText(&cat::MSG_SetAttributesFailed, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_copyFiles, cat::CLS_InstallationPage),
                        std::make_unique<LogDataWString>(markDeveloperText(kvr::os::getLastErrorText())));
}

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
    auto archive = kvr::base::makeSmartPointer<kvr::util::ZipArchive>(
        ownPath_, kvr::util::Archive::ModeReadOnly, kvr::app::install::getArchivePassword(), false);
    for (kvr::os::DirectoryIterator entry = archive->createParser(WindowsPath(), true); !entry.isEnd(); ++entry) {
        if (entry.isDirectory())
            continue;
        const WindowsPath entryPath = *entry;
        const kvr::base::SmartPointer<InstallFile> record = findInstallFile(entryPath);
        if (!record)
            continue;
        if (!directories_)
            throwFatalExceptionForInvalidAutoPointer();
        const WindowsPath destination = directories_->expand(WindowsPath(record->getDestination()), false,
                                                             u"the file '" + record->getSource().getText() + u"'");
        WindowsPath folder;
        folder.setToDirectoryOf(destination);
        if (!folder.isEmpty())
            FileSystem::createPath(folder);
        statusLabel_->setText(StringConverter::formatString(kvr::tr(u"Installing...\n%1"), destination.getText()));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        installEntry(*archive, entryPath, destination, record->isReadOnly());
    }
    statusLabel_->setText(kvr::tr(u"All files have been copied."));
}

void InstallationPage::installEntry(kvr::util::Archive& archive, const WindowsPath& entryPath,
                                    const WindowsPath& destination, bool readOnly)
{
    // The new content is written beside the old file and takes its place only when the
    // entry was read completely with a matching CRC and size; until then the old file
    // keeps its bytes, and a read-only flag cleared for the replacement is set again.
    std::optional<WindowsFileProperties> old;
    if (FileSystem::isFile(destination)) {
        old.emplace(destination);
        if (old->isReadOnly()) {
            WindowsFileProperties writable = *old;
            writable.setReadOnly(false);
            applyProperties(writable, destination);
        }
    }
    try {
        kvr::os::ReplacementFile file(destination);
        archive.extract(entryPath, file);
        file.commit();
    } catch (...) {
        if (old && old->isReadOnly()) {
            [[maybe_unused]] const bool restored = old->applyTo(destination);
        }
        throw;
    }
    if (readOnly) {
        WindowsFileProperties properties(destination);
        properties.setReadOnly(true);
        applyProperties(properties, destination);
    }
}

void InstallationPage::showError(const Exception& exception, const std::u16string& message)
{
    error_ = std::make_unique<Exception>(exception);
    statusLabel_->setText(kvr::tr(message));
    informationButton_->show();
}

void InstallationPage::onShowInformation()
{
    guardQtEntry("InstallationPage::onShowInformation", [this] {
        if (error_)
            showExceptionBox(ExceptionBoxKind::Information, *error_);
    });
}

} // namespace kvr::app::installer
