#pragma once
// The installer's main window: reads the install script from the archive appended to
// the program's own file, adds the pages the script asks for, checks the chosen
// directory and starts the installation run when its page is entered.

#include "kvr/app/install/InstallScript.h"
#include "kvr/app/installer/UpgradePage.h"
#include "kvr/os/WindowsPath.h"
#include "kvr/ui/qt/dialogs/Wizard.h"

#include <cstdint>

namespace kvr::app::installer {

class FinalPage;
class InstallationPage;
class LicenseAgreementPage;
class LinkPage;
class SelectDirectoryPage;

class InstallationWizard : public kvr::ui::qt::Wizard {
    Q_OBJECT

public:
    enum PageId : int {
        AgreementPageId = 1,
        DirectoryPageId = 2,
        UpgradePageId = 3,
        LinkPageId = 5,
        InstallationPageId = 6,
        FinalPageId = 7,
    };

    // Raises kvr::Exception when the own file carries no readable install script. When
    // the script enables the take-over of earlier settings, the upgrade page is an
    // UpgradeVornPage, or what `upgradePageFactory` makes when one is given.
    InstallationWizard(const kvr::os::WindowsPath& ownPath, const std::u16string& caption, QWidget* parent = nullptr,
                       Qt::WindowFlags flags = {}, const UpgradePageFactory& upgradePageFactory = {});
    ~InstallationWizard() override;

    void loadInstallScript(const kvr::os::WindowsPath& ownPath);
    const kvr::base::SmartPointer<kvr::app::install::InstallScript>& getScript() const { return script_; }

    int nextId() const override;
    bool validateCurrentPage() override;

    LicenseAgreementPage* agreementPage() const { return agreementPage_; }
    SelectDirectoryPage* directoryPage() const { return directoryPage_; }
    InstallationPage* installationPage() const { return installationPage_; }
    UpgradePage* upgradePage() const { return upgradePage_; }
    LinkPage* linkPage() const { return linkPage_; }
    FinalPage* finalPage() const { return finalPage_; }

public slots:
    // Cancel, Escape and the window's close button do nothing while the run goes; on
    // the final page, after a complete run, they finish the wizard.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onCurrentIdChanged(int id);

private:
    bool validateDirectoryPage();
    bool isRunning() const;

    kvr::base::SmartPointer<kvr::app::install::InstallScript> script_;
    LicenseAgreementPage* agreementPage_ = nullptr;
    SelectDirectoryPage* directoryPage_ = nullptr;
    InstallationPage* installationPage_ = nullptr;
    UpgradePage* upgradePage_ = nullptr;
    LinkPage* linkPage_ = nullptr;
    FinalPage* finalPage_ = nullptr;
    bool upgradeNeeded_ = true;
};

} // namespace kvr::app::installer
