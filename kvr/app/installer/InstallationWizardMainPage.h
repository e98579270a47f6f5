#pragma once
// The common base of the installation wizard's pages: a title bar with the page title
// on a green gradient and the setup picture, a separator below it, and a vertical page
// layout for the derived page's widgets.

#include "kvr/ui/qt/dialogs/Wizard.h"

#include <string>

namespace kvr::ui::qt {
class VBoxLayout;
}

namespace kvr::app::installer {

class InstallationWizardMainPage : public kvr::ui::qt::WizardPage {
    Q_OBJECT

public:
    static constexpr char16_t titleFrameStyleSheet[] =
        u"kvr--ui--qt--Frame#titleFrame {background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        u"stop:0 rgb(0, 63, 0),stop:1 white);}";

    // `title` is translated here.
    InstallationWizardMainPage(const std::u16string& title, QWidget* parent);

protected:
    kvr::ui::qt::VBoxLayout* pageLayout() const { return pageLayout_; }

private:
    kvr::ui::qt::VBoxLayout* pageLayout_;
};

} // namespace kvr::app::installer
