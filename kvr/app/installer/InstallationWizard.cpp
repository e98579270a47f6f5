/*
 * Builds the installer's wizard and steers it from page to page. The constructor loads the script
 * first, since the script decides which pages exist, then hands the optional pages to the
 * installation page. Leaving the directory page settles the target folder, passes it to the pages
 * that need it and records in upgradeNeeded_ whether nextId() goes through the upgrade page.
 * Entering the installation page starts the run, and while isRunning() holds, both reject() and
 * closeEvent() refuse to end the wizard.
 */
#include "kvr/app/installer/InstallationWizard.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/installer/FinalPage.h"
#include "kvr/app/installer/InstallationPage.h"
#include "kvr/app/installer/LicenseAgreementPage.h"
#include "kvr/app/installer/LinkPage.h"
#include "kvr/app/installer/LogItemBox.h"
#include "kvr/app/installer/SelectDirectoryPage.h"
#include "kvr/app/installer/UpgradeVornPage.h"
#include "kvr/os/FileSystem.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/dialogs/MessageBox.h"
#include "kvr/ui/qt/base/LogMessageBox.h"
#include "kvr/util/archive/ZipArchive.h"

#include <QAbstractButton>
#include <QCloseEvent>

namespace kvr::app::installer {

using kvr::app::install::InstallScript;
using kvr::os::WindowsPath;
using kvr::ui::qt::guardQtEntry;

InstallationWizard::InstallationWizard(const WindowsPath& ownPath, const std::u16string& caption, QWidget* parent,
                                       Qt::WindowFlags flags, const UpgradePageFactory& upgradePageFactory)
    : Wizard(parent, flags)
{
    setWindowIcon(QIcon(kvr::ui::qt::ImageProvider::getPixmap(4, u"Setup")));
    setWizardStyle(QWizard::ClassicStyle);
    // After a complete run there is nothing to go back to, so Back is disabled on the final page.
    setOption(QWizard::DisabledBackButtonOnLastPage, true);

    // Has to come before the first use of script_: the caption, the agreement, the directory and
    // the choice of pages are all read from it. An exception from here leaves the constructor, so
    // no wizard without a script comes about.
    loadInstallScript(ownPath);
    // The cast keeps the low 16 bits: an id of 65537 would become 1.
    const auto moduleId = static_cast<std::uint16_t>(script_->getModuleId());

    // The caption is a developer text: shown as it is, never substituted again.
    const std::u16string shownCaption = caption.empty() ? script_->getCaption() : caption;
    // With the caption "Probe" and no translations the title reads "Probe - Installer".
    setWindowTitle(StringConverter::formatString(kvr::tr(u"%1 - Installer"), kvr::tr(markDeveloperText(shownCaption))));

    if (script_->hasAgreement()) {
        agreementPage_ = new LicenseAgreementPage(script_->getAgreement(), this);
        agreementPage_->setObjectName(QStringLiteral("agreementPage"));
        setPage(AgreementPageId, agreementPage_);
    }
    directoryPage_ = new SelectDirectoryPage(moduleId, script_->getDirectory(), this);
    directoryPage_->setObjectName(QStringLiteral("directoryPage"));
    setPage(DirectoryPageId, directoryPage_);
    if (script_->isUpgradeEnabled()) {
        upgradePage_ = upgradePageFactory ? upgradePageFactory(this) : new UpgradeVornPage(this);
        upgradePage_->setObjectName(QStringLiteral("upgradeVornPage"));
        setPage(UpgradePageId, upgradePage_);
    }
    if (script_->hasShortcuts()) {
        linkPage_ = new LinkPage(script_, this);
        linkPage_->setObjectName(QStringLiteral("linkPage"));
        setPage(LinkPageId, linkPage_);
    }
    // Made after the upgrade and link pages because it receives their pointers here. Either one is
    // null when the script does not ask for that page.
    installationPage_ = new InstallationPage(ownPath, script_, moduleId, upgradePage_, linkPage_, this);
    installationPage_->setObjectName(QStringLiteral("installationPage"));
    setPage(InstallationPageId, installationPage_);
    finalPage_ = new FinalPage(script_, this);
    finalPage_->setObjectName(QStringLiteral("finalPage"));
    setPage(FinalPageId, finalPage_);

    setButtonText(QWizard::BackButton, kvr::tr(u"< &Back"));
    setButtonText(QWizard::NextButton, kvr::tr(u"&Next >"));
    // Commit carries the same text as Next, so a page that uses the commit button looks like the
    // others.
    setButtonText(QWizard::CommitButton, kvr::tr(u"&Next >"));
    setButtonText(QWizard::CancelButton, kvr::tr(u"&Cancel"));
    setButtonText(QWizard::HelpButton, kvr::tr(u"&Help"));

    // The signal and slot are matched by their text at run time: a renamed slot would still
    // compile, but the installation would no longer start when its page is entered.
    connect(this, SIGNAL(currentIdChanged(int)), this, SLOT(onCurrentIdChanged(int)));
    resize(500, 450);
}

InstallationWizard::~InstallationWizard() = default;

void InstallationWizard::loadInstallScript(const WindowsPath& ownPath)
{
    auto archive = kvr::base::makeSmartPointer<kvr::util::ZipArchive>(
        ownPath, kvr::util::Archive::ModeReadOnly, kvr::app::install::getArchivePassword(), false);
    const auto array = archive->readArray(WindowsPath(u"__info__"));
    auto script = kvr::base::makeSmartPointer<InstallScript>();
    // The script is filled while still a local object and assigned to script_ last, so a failed
    // read leaves the member as it was. LinkPage holds its own pointer from construction, so a
    // later load does not reach it.
    script->fromArray(*array, false);
    script_ = script;
}

int InstallationWizard::nextId() const
{
    // With an upgrade page present but nothing to upgrade, page 2 leads to 5 when there is a link
    // page and to 6 otherwise, passing over 3. QWizard asks for the next id after
    // validateCurrentPage() succeeds, so the flag is fresh by then.
    if (currentId() == DirectoryPageId && upgradePage_ && !upgradeNeeded_)
        return linkPage_ ? LinkPageId : InstallationPageId;
    return Wizard::nextId();
}

bool InstallationWizard::validateCurrentPage()
{
    if (currentId() != DirectoryPageId)
        return Wizard::validateCurrentPage();
    bool valid = false;
    // An exception of the checks (an upgrade page's search among them) is shown, and
    // the wizard stays on the page.
    guardQtEntry(
        "InstallationWizard::validateCurrentPage", [this, &valid] { valid = validateDirectoryPage(); },
        [](const Exception& exception) {
            kvr::ui::qt::base::LogMessageBox::showLogItem(nullptr, u"Error", exception, 1, 0, 1, true, nullptr);
        });
    return valid;
}

bool InstallationWizard::validateDirectoryPage()
{
    const WindowsPath directory = directoryPage_->getInstallDir();
    // Answering No keeps the user on the page. Otherwise the folder is created now, ahead of the
    // run, so that a path that cannot be made is noticed while it can still be changed.
    if (!kvr::os::FileSystem::isDirectory(directory)) {
        if (kvr::ui::qt::MessageBox::question(kvr::tr(u"The directory does not exist, do you want to create it?"),
                                              this, {}) == QMessageBox::No)
            return false;
        kvr::os::FileSystem::createPath(directory);
    }
    if (upgradePage_) {
        upgradePage_->setInstallDir(directory);
        // The answer depends on the folder set just before. It is asked for again each time the
        // page is validated, so going back and choosing another folder renews the decision.
        upgradeNeeded_ = upgradePage_->isUpgradeNeeded();
        // The installer keeps no log the administrator could read: a search that did not
        // look everywhere is told here, with what told of its bound first, whether it
        // found anything or not.
        if (const LogItem* warning = upgradePage_->getSearchWarning())
            kvr::ui::qt::base::LogMessageBox::execute(nullptr, boxWithDetails(u"Upgrade Vantrel", *warning), false,
                                                      this);
    }
    installationPage_->setInstallDir(directory);
    if (linkPage_)
        linkPage_->setInstallDir(directory);
    // The base class is asked last, when the pages already know the folder. Calling this class's
    // own validateCurrentPage() here would recurse.
    return Wizard::validateCurrentPage();
}

// The null test covers calls that arrive before the constructor has made the installation page.
bool InstallationWizard::isRunning() const { return installationPage_ && installationPage_->isRunning(); }

void InstallationWizard::reject()
{
    if (isRunning())
        return;
    // The final page is reached only by a complete run, and offers nothing but
    // Finish: closing it there ends the wizard as Finish does.
    if (currentId() == FinalPageId) {
        accept();
        return;
    }
    Wizard::reject();
}

void InstallationWizard::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open during a run. Otherwise QDialog's close handling
    // leads to reject(), which finishes the wizard on the final page.
    if (isRunning()) {
        event->ignore();
        return;
    }
    Wizard::closeEvent(event);
}

void InstallationWizard::onCurrentIdChanged(int id)
{
    // Qt calls this slot, and an exception must not travel through its signal delivery, hence the
    // guard.
    guardQtEntry("InstallationWizard::onCurrentIdChanged", [this, id] {
        if (id == InstallationPageId)
            installationPage_->run();
        else if (id == FinalPageId)
            button(QWizard::CancelButton)->setEnabled(false);
    });
}

} // namespace kvr::app::installer
