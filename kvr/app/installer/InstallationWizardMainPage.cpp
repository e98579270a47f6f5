/*
 * Lays out the shared head of a page in its constructor: a coloured frame with title and picture,
 * then a sunken line. Derived constructors run afterwards and append to pageLayout(), so their
 * widgets land below the line.
 */
#include "kvr/app/installer/InstallationWizardMainPage.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/ToQString.h"

#include <QPalette>

namespace kvr::app::installer {

using namespace kvr::ui::qt;

InstallationWizardMainPage::InstallationWizardMainPage(const std::u16string& title, QWidget* parent)
    : WizardPage(parent), pageLayout_(new VBoxLayout(this))
{
    pageLayout_->setContentsMargins(0, 0, 0, 0);

    auto* titleFrame = new Frame(this);
    // The style sheet selects the frame by this object name; if the two differ, the gradient is
    // not applied.
    titleFrame->setObjectName(QStringLiteral("titleFrame"));
    titleFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    titleFrame->setStyleSheet(toQString(titleFrameStyleSheet));
    auto* titleLayout = new HBoxLayout(titleFrame);
    titleLayout->setContentsMargins(8, 8, 8, 8);
    titleLayout->setSpacing(0);

    auto* titleLabel = new Label(titleFrame);
    QPalette palette = titleLabel->palette();
    // A palette stores a colour per group. Setting all three keeps the title white on the dark
    // green when the window loses focus or the label is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, QColor(255, 255, 255, 255));
    titleLabel->setPalette(palette);
    titleLabel->setMinimumHeight(50);
    titleLabel->setBold(true);
    titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleLabel->setText(kvr::tr(title));
    titleLayout->addWidget(titleLabel);

    auto* imageLabel = new Label(titleFrame);
    imageLabel->setPixmap(ImageProvider::getPixmap(4, u"Setup"));
    titleLayout->addWidget(imageLabel);

    pageLayout_->addWidget(titleFrame);
    auto* separator = new Frame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    pageLayout_->addWidget(separator);
}

} // namespace kvr::app::installer
