#pragma once
// Page 1: the script's agreement; Next stays disabled until the user accepts.

#include "kvr/app/installer/InstallationWizardMainPage.h"

namespace kvr::app::installer {

class LicenseAgreementPage : public InstallationWizardMainPage {
    Q_OBJECT

public:
    LicenseAgreementPage(const std::u16string& agreementText, QWidget* parent);

    bool isComplete() const override { return accepted_; }

private slots:
    void onAcceptanceChanged(bool accepted);

private:
    bool accepted_ = false;
};

} // namespace kvr::app::installer
