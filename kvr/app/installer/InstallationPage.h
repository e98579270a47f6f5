#pragma once
// Page 6: entering it runs the installation on the GUI thread, step by step:
// the common data directory, the payload files, the settings of an earlier
// installation (with an upgrade page) and the shortcuts (with a link page). A failing
// step shows its message and keeps the exception behind an "Information" button;
// Back then leads away, and entering the page again runs every step again.

#include "kvr/Exception.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/app/installer/InstallationWizardMainPage.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <memory>

namespace kvr::app::install {
class WindowsDirectoriesTemplate;
}
namespace kvr::base {
class MessageBoxData;
}
namespace kvr::util {
class Archive;
}
namespace kvr::ui::qt {
class Label;
class PushButton;
} // namespace kvr::ui::qt

namespace kvr::app::installer {

class LinkPage;
class UpgradePage;

class InstallationPage : public InstallationWizardMainPage {
    Q_OBJECT

public:
    InstallationPage(const kvr::os::WindowsPath& ownPath,
                     const kvr::base::SmartPointer<kvr::app::install::InstallScript>& script, std::uint16_t moduleId,
                     UpgradePage* upgradePage, LinkPage* linkPage, QWidget* parent);
    ~InstallationPage() override;

    void setInstallDir(const kvr::os::WindowsPath& directory);

    // The run; the wizard starts it when the page becomes current. Ends on the final
    // page, or on this page with the failed step's message.
    void run();
    // While the run goes, the wizard can be neither cancelled nor closed.
    bool isRunning() const { return running_; }
    // Next is never offered here: only the run's own success leaves the page forward.
    bool isComplete() const override { return false; }

    void configureCommonDataDirectory();
    // Installs every archive entry that a file record names, in archive order, through
    // kvr::app::install::PayloadCopy: before each file is put in place, the status
    // shows its destination and the events are processed once.
    void copyFiles();
    // The threads that read the payload; 0 (the default) means one per hardware thread.
    void setCopyThreads(unsigned threads) { copyThreads_ = threads; }
    // The first file record whose source equals the entry path, ignoring case; empty
    // when none does.
    kvr::base::SmartPointer<kvr::app::install::InstallFile> findInstallFile(const kvr::os::WindowsPath& entryPath) const;

    void showError(const kvr::Exception& exception, const std::u16string& message);

    kvr::ui::qt::Label* statusLabel() const { return statusLabel_; }
    kvr::ui::qt::PushButton* informationButton() const { return informationButton_; }

private slots:
    void onShowInformation();

private:
    // Runs one step; false when it failed (and the failure is shown).
    template <class Step>
    bool runStep(Step&& step, const char16_t* message);
    void setRunning(bool running);

    kvr::ui::qt::Label* statusLabel_;
    kvr::ui::qt::PushButton* informationButton_;
    std::uint16_t moduleId_;
    std::unique_ptr<kvr::app::install::WindowsDirectoriesTemplate> directories_;
    kvr::os::WindowsPath ownPath_;
    kvr::base::SmartPointer<kvr::app::install::InstallScript> script_;
    // The box of the failed step's exception, shown by the "Information" button.
    kvr::base::SmartPointer<kvr::base::MessageBoxData> information_;
    UpgradePage* upgradePage_;
    LinkPage* linkPage_;
    bool running_ = false;
    unsigned copyThreads_ = 0;
};

} // namespace kvr::app::installer
