#pragma once
// Page 2: the installation directory, preset from the script's template and the
// module's default directory, typed or chosen with Browse. The wizard checks it.

#include "kvr/app/installer/InstallationWizardMainPage.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>

namespace kvr::ui::qt {
class LineEdit;
}

namespace kvr::app::installer {

class SelectDirectoryPage : public InstallationWizardMainPage {
    Q_OBJECT

public:
    SelectDirectoryPage(std::uint16_t moduleId, const kvr::os::WindowsPath& directoryTemplate, QWidget* parent);

    // The edit's text as it stands.
    kvr::os::WindowsPath getInstallDir() const;
    // The Program Files folder ("c:\Program Files" when the system names none) with the
    // module's translated long name appended.
    static kvr::os::WindowsPath getDefaultInstallDir(std::uint16_t moduleId);

    kvr::ui::qt::LineEdit* directoryEdit() const { return directoryEdit_; }

private slots:
    void browse();

private:
    kvr::ui::qt::LineEdit* directoryEdit_;
    std::uint16_t moduleId_;
};

} // namespace kvr::app::installer
