#pragma once
// Page 5: where the script's shortcuts are created (the program group, the desktop,
// the start menu: a box for each kind that some shortcut uses), and the run's step
// that creates them.

#include "kvr/app/install/InstallScript.h"
#include "kvr/app/installer/InstallationWizardMainPage.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::os::win32::com {
class ShellLink;
}
namespace kvr::app::install {
class WindowsDirectoriesTemplate;
}
namespace kvr::ui::qt {
class CheckBox;
class Label;
} // namespace kvr::ui::qt

namespace kvr::app::installer {

class LinkPage : public InstallationWizardMainPage {
    Q_OBJECT

public:
    LinkPage(const kvr::base::SmartPointer<kvr::app::install::InstallScript>& script, QWidget* parent);

    void setInstallDir(const kvr::os::WindowsPath& directory) { installDir_ = directory; }

    // Null when no shortcut has a destination of the kind.
    kvr::ui::qt::CheckBox* programGroupBox() const { return programGroupBox_; }
    kvr::ui::qt::CheckBox* desktopBox() const { return desktopBox_; }
    kvr::ui::qt::CheckBox* startMenuBox() const { return startMenuBox_; }

    // One shortcut per record and chosen kind, into the kind's first destination.
    // Raises kvr::Exception when a folder cannot be created or a shortcut cannot be
    // saved; shortcuts saved before stay.
    void createShortcutsForLink(const kvr::app::install::WindowsDirectoriesTemplate& directories,
                                const kvr::app::install::InstallLink& link, kvr::os::win32::com::ShellLink& shellLink,
                                bool programs, bool desktop, bool startMenu);
    // Writes "<name>.lnk" into the folder, creating the folder first when needed.
    static void saveShortcut(const kvr::os::WindowsPath& folder, const std::u16string& name,
                             kvr::os::win32::com::ShellLink& shellLink);

public slots:
    // The installation run's step; raises kvr::Exception (the run calls it directly).
    void createLinks();

private:
    kvr::base::SmartPointer<kvr::app::install::InstallScript> script_;
    kvr::ui::qt::CheckBox* programGroupBox_ = nullptr;
    kvr::ui::qt::CheckBox* desktopBox_ = nullptr;
    kvr::ui::qt::CheckBox* startMenuBox_ = nullptr;
    kvr::ui::qt::Label* messageLabel_ = nullptr;
    kvr::os::WindowsPath installDir_;
};

} // namespace kvr::app::installer
