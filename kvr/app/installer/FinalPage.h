/*
 * Declares the wizard's closing page, which is set up in its constructor and holds a reference to
 * the install script.
 */
#pragma once
// Page 7: the installation has finished.

#include "kvr/app/install/InstallScript.h"
#include "kvr/app/installer/InstallationWizardMainPage.h"

namespace kvr::app::installer {

class FinalPage : public InstallationWizardMainPage {
    Q_OBJECT

public:
    FinalPage(const kvr::base::SmartPointer<kvr::app::install::InstallScript>& script, QWidget* parent);

private:
    kvr::base::SmartPointer<kvr::app::install::InstallScript> script_;
};

} // namespace kvr::app::installer
