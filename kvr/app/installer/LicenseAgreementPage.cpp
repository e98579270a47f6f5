/*
 * Shows the agreement in a widget and turns its acceptance signal into the page's completeness,
 * which QWizard reads through isComplete() to enable Next.
 */
#include "kvr/app/installer/LicenseAgreementPage.h"

#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/base/LicenseAgreementWidget.h"

namespace kvr::app::installer {

LicenseAgreementPage::LicenseAgreementPage(const std::u16string& agreementText, QWidget* parent)
    : InstallationWizardMainPage(u"License agreement", parent)
{
    auto* agreement = new kvr::ui::qt::base::LicenseAgreementWidget(agreementText, this);
    pageLayout()->addWidget(agreement);
    connect(agreement, SIGNAL(acceptanceChanged(bool)), this, SLOT(onAcceptanceChanged(bool)));
}

void LicenseAgreementPage::onAcceptanceChanged(bool accepted)
{
    kvr::ui::qt::guardQtEntry("LicenseAgreementPage::onAcceptanceChanged", [&] {
        // Stored before the signal is sent, because QWizard answers completeChanged() by calling
        // isComplete() at once.
        accepted_ = accepted;
        emit completeChanged();
    });
}

} // namespace kvr::app::installer
