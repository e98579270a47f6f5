#pragma once
// The framework's wizard and wizard page: every wizard of the system gets the same
// title bar and the same translated navigation texts, and a start page without title
// and subtitle is laid out correctly in the classic style.

#include <QWizard>
#include <QWizardPage>

#include <string>

namespace kvr::ui::qt {

class Wizard : public QWizard {
    Q_OBJECT

public:
    // Flags without Qt::CustomizeWindowHint get it, with a title and a system menu
    // but no context-help button; flags with it are used as they are.
    explicit Wizard(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void setButtonText(QWizard::WizardButton which, const std::u16string& text);
    void setWindowTitle(const std::u16string& title);

    // The flags the wizard's window gets for the flags asked for.
    static Qt::WindowFlags adjustFlags(Qt::WindowFlags flags);

private slots:
    void onCurrentIdChanged(int id);
};

class WizardPage : public QWizardPage {
public:
    explicit WizardPage(QWidget* parent = nullptr) : QWizardPage(parent) {}
};

} // namespace kvr::ui::qt
