#include "kvr/app/installer/InstallationPage.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/PayloadCopy.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/app/installer/LinkPage.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/app/installer/UpgradePage.h"
#include "kvr/os/AccessRights.h"
#include "kvr/os/FileSystem.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/base/LogMessageBox.h"
#include "kvr/util/ArchiveGlobals.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWizard>

#include <exception>
#include <optional>

namespace kvr::app::installer {

using kvr::app::install::InstallFile;
using kvr::os::FileSystem;
using kvr::os::WindowsPath;
using namespace kvr::ui::qt;

namespace {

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

// The box of a log item: what the log keeps behind its reason goes into the box's first
// view too, so that it says which file is concerned and why without a look at the log.
kvr::base::SmartPointer<kvr::base::MessageBoxData> boxOf(const std::u16string& title, const LogItemBase& item)
{
    const kvr::base::SmartPointer<kvr::base::MessageBoxData> box =
        kvr::ui::qt::base::LogMessageBox::createMessageBoxData(title, item, 1, 0, 1);
    return kvr::base::SmartPointer<kvr::base::MessageBoxData>(new kvr::base::MessageBoxData(
        box->getTitle(), box->getText() + detailsOf(item), item, box->getIcon(), box->getButton1(), box->getButton2(),
        box->getButton3(), box->getDefaultButton()));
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
    std::optional<LogItem> settingsLeftOut;
    if (upgradePage_ &&
        !runStep([&] { settingsLeftOut = upgradePage_->upgradeSettings(); }, u"Could not upgrade the settings."))
        return;
    // Settings that other users changed meanwhile are left out; the installation goes on.
    if (settingsLeftOut)
        kvr::ui::qt::base::LogMessageBox::execute(nullptr, boxOf(u"Warning", *settingsLeftOut), true, this);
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
    return kvr::app::install::PayloadCopy::findInstallFile(*script_, entryPath);
}

void InstallationPage::copyFiles()
{
    kvr::app::install::PayloadCopy copy(ownPath_, script_);
    copy.setThreads(copyThreads_);
    copy.run(directories_.get(), [this](const WindowsPath& destination) {
        statusLabel_->setText(StringConverter::formatString(kvr::tr(u"Installing...\n%1"), destination.getText()));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
    statusLabel_->setText(kvr::tr(u"All files have been copied."));
}

void InstallationPage::showError(const Exception& exception, const std::u16string& message)
{
    information_ = boxOf(u"Information", exception);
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
