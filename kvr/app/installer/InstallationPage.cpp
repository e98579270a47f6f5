/*
 * Runs the installation as a chain of steps on the GUI thread and reports the outcome on the page
 * itself. run() passes each step as a lambda to runStep(), which turns whatever the step throws
 * into an Exception, shows it and answers false, at which run() stops. setInstallDir() has to come
 * before run(), because copyFiles() hands the template made there to the payload copy. The running
 * flag spans the steps and governs the wizard's buttons, since copyFiles() processes events while
 * it works.
 */
#include "kvr/app/installer/InstallationPage.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/PayloadCopy.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/app/installer/LinkPage.h"
#include "kvr/app/installer/LogItemBox.h"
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
        // Rethrowing lets the handlers below sort the failure by its type, from the most telling
        // to the unknown.
        std::rethrow_exception(error);
    } catch (const LogItemBase& item) {
        return Exception(item, LogText(&cat::MSG_UnexpectedStepFailure, markDeveloperText(item.getReason())), site);
    } catch (const std::exception& standard) {
        std::u16string what;
        // Each byte becomes one UTF-16 unit. The cast matters where char is signed: byte 0xE4
        // gives U+00E4, while without it the sign would be extended to 0xFFE4.
        for (const char* c = standard.what(); *c; ++c)
            what.push_back(static_cast<unsigned char>(*c));
        return Exception(LogText(&cat::MSG_UnexpectedStepFailure, markDeveloperText(what)), site);
    } catch (...) {
        return Exception(LogText(&cat::MSG_UnexpectedStepFailure, markDeveloperText(u"unknown")), site);
    }
}

} // namespace

// upgradePage and linkPage may be null; run() then leaves out their step.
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
    // The connection is made by text, so the slot's name and signature must match the header; a
    // mismatch shows up at run time, not when compiling.
    connect(informationButton_, SIGNAL(clicked()), this, SLOT(onShowInformation()));
    row->addWidget(informationButton_);
    row->addItem(new SpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    pageLayout()->addLayout(row);
}

InstallationPage::~InstallationPage() = default;

void InstallationPage::setInstallDir(const WindowsPath& directory)
{
    // Until the first call the pointer is null, and PayloadCopy::run() then throws at the first
    // archive entry that a record names. A later call replaces the template.
    directories_ = std::make_unique<kvr::app::install::WindowsDirectoriesTemplate>(directory);
}

void InstallationPage::setRunning(bool running)
{
    running_ = running;
    if (QWizard* owner = wizard()) {
        // Cancel would hide the wizard while the per-file event pass lets the run go on.
        if (QAbstractButton* cancel = owner->button(QWizard::CancelButton))
            cancel->setEnabled(!running);
        // Next and Back are only switched off here. After a failure runStep() enables Back again;
        // after a success the wizard moves on to the next page.
        if (running) {
            owner->button(QWizard::NextButton)->setEnabled(false);
            owner->button(QWizard::BackButton)->setEnabled(false);
        }
    }
}

template <class Step>
bool InstallationPage::runStep(Step&& step, const char16_t* message)
{
    // Holds a copy of the exception, so that the failure is shown after its handler has ended.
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
    // Comes after setRunning(false), so Cancel and Back are both usable once the message stands.
    if (QWizard* owner = wizard())
        owner->button(QWizard::BackButton)->setEnabled(true);
    return false;
}

void InstallationPage::run()
{
    setRunning(true);
    // Takes away the button that a failed earlier run left on the page.
    informationButton_->hide();
    // A failed step ends the run here without undoing the steps before it, so the steps must bear
    // being run again.
    if (!runStep([this] { configureCommonDataDirectory(); }, u"Could not configure common data directory."))
        return;
    if (!runStep([this] { copyFiles(); }, u"Installation failed."))
        return;
    // Two outcomes are kept apart: a returned item is a warning and the run goes on to the
    // shortcuts, while an exception from the same call ends the run. Without an upgrade page this
    // stays empty.
    std::optional<LogItem> settingsLeftOut;
    if (upgradePage_ &&
        !runStep([&] { settingsLeftOut = upgradePage_->upgradeSettings(); }, u"Could not upgrade the settings."))
        return;
    // Settings that other users changed meanwhile are left out; the installation goes on.
    if (settingsLeftOut)
        kvr::ui::qt::base::LogMessageBox::execute(nullptr, boxWithDetails(u"Warning", *settingsLeftOut), true, this);
    if (linkPage_ && !runStep([this] { linkPage_->createLinks(); }, u"Could not create shortcuts."))
        return;
    // Cancel is given back before the page is left. next() works although isComplete() is false,
    // because that value governs the Next button and not the call.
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
    // Runs for a directory that already existed as well as for a new one.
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
    // Called on this thread before each file is put in place. Processing events lets the label
    // repaint, but also delivers clicks, which is why setRunning(true) has to come first.
    copy.run(directories_.get(), [this](const WindowsPath& destination) {
        statusLabel_->setText(StringConverter::formatString(kvr::tr(u"Installing...\n%1"), destination.getText()));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
    // Reached only when the copy threw nothing; a failure leaves the label to showError().
    statusLabel_->setText(kvr::tr(u"All files have been copied."));
}

void InstallationPage::showError(const Exception& exception, const std::u16string& message)
{
    // Replaces the box of an earlier failure, and is set before the button that opens it appears.
    information_ = boxWithDetails(u"Information", exception);
    statusLabel_->setText(kvr::tr(message));
    informationButton_->show();
}

void InstallationPage::onShowInformation()
{
    guardQtEntry("InstallationPage::onShowInformation", [this] {
        // Empty until a step has failed once.
        if (information_)
            kvr::ui::qt::base::LogMessageBox::execute(nullptr, information_, true, nullptr);
    });
}

} // namespace kvr::app::installer
