/*
 * Lays out a static wizard page that tells the user, in the middle of the page, that the
 * installation is complete.
 */
#include "kvr/app/installer/FinalPage.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"

namespace kvr::app::installer {

FinalPage::FinalPage(const kvr::base::SmartPointer<kvr::app::install::InstallScript>& script, QWidget* parent)
    : InstallationWizardMainPage(u"Installation has finished", parent), script_(script)
{
    // This stretch and the one after the label share the spare room equally.
    pageLayout()->addStretch();
    auto* label = new kvr::ui::qt::Label(kvr::tr(u"Installation completed"), this);
    label->setAlignment(Qt::AlignCenter);
    pageLayout()->addWidget(label);
    pageLayout()->addStretch();
}

} // namespace kvr::app::installer
