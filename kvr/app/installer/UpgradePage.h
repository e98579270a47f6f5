#pragma once
// What the wizard and the installation run need of page 3, the page that takes over
// the settings of earlier installations. The page itself lives elsewhere; the wizard
// makes it through the factory it is given.

#include "kvr/LogItem.h"
#include "kvr/app/installer/InstallationWizardMainPage.h"
#include "kvr/os/WindowsPath.h"

#include <functional>
#include <optional>

namespace kvr::app::installer {

class UpgradePage : public InstallationWizardMainPage {
    Q_OBJECT

public:
    using InstallationWizardMainPage::InstallationWizardMainPage;

    // Searches for earlier installations for the directory; may raise kvr::Exception.
    virtual void setInstallDir(const kvr::os::WindowsPath& directory) = 0;
    // Whether the wizard has to show the page for the directory last set.
    virtual bool isUpgradeNeeded() = 0;
    // The warning that the search for the directory last set stopped at a bound before
    // it had looked everywhere; null when it looked everywhere.
    virtual const kvr::LogItem* getSearchWarning() const { return nullptr; }
    // The settings step of the installation run; raises kvr::Exception on failure. A
    // warning when the earlier settings were left out, for the run to show before it
    // goes on.
    [[nodiscard]] virtual std::optional<LogItem> upgradeSettings() = 0;
};

// Makes the page with the wizard as its parent.
using UpgradePageFactory = std::function<UpgradePage*(QWidget* parent)>;

} // namespace kvr::app::installer
