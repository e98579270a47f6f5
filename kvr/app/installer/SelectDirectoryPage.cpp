/*
 * Builds a wizard page around one line edit that holds the path. The constructor fills it,
 * browse() overwrites it and getInstallDir() reads it back. No second copy of the path is kept, so
 * typed and picked folders reach the caller the same way.
 */
#include "kvr/app/installer/SelectDirectoryPage.h"

#include "kvr/SoftwareModule.h"
#include "kvr/Translation.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/os/FileSystem.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/dialogs/FileDialog.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/widgets/LineEdit.h"
#include "kvr/ui/qt/ToQString.h"

namespace kvr::app::installer {

using kvr::os::WindowsPath;
using namespace kvr::ui::qt;

SelectDirectoryPage::SelectDirectoryPage(std::uint16_t moduleId, const WindowsPath& directoryTemplate, QWidget* parent)
    : InstallationWizardMainPage(u"Select installation directory", parent), moduleId_(moduleId)
{
    const kvr::app::install::WindowsDirectoriesTemplate directories(getDefaultInstallDir(moduleId_));
    const WindowsPath directory = directories.expand(directoryTemplate, true);

    pageLayout()->addWidget(new Label(kvr::tr(u"Installation directory:"), this));
    auto* row = new HBoxLayout();
    row->setSpacing(6);
    // Must exist before the button is connected: browse() and getInstallDir() dereference this
    // pointer without a null check.
    directoryEdit_ = new LineEdit(this);
    directoryEdit_->setText(directory.getText());
    row->addWidget(directoryEdit_);
    auto* browseButton = new PushButton(kvr::tr(u"Browse..."), this);
    row->addWidget(browseButton);
    connect(browseButton, SIGNAL(clicked()), this, SLOT(browse()));
    pageLayout()->addLayout(row);
    pageLayout()->addStretch(0);
}

WindowsPath SelectDirectoryPage::getInstallDir() const { return WindowsPath(directoryEdit_->text().toStdU16String()); }

WindowsPath SelectDirectoryPage::getDefaultInstallDir(std::uint16_t moduleId)
{
    WindowsPath directory = kvr::os::FileSystem::getProgramFilesDirectory();
    if (directory.isEmpty())
        directory = WindowsPath(u"c:\\Program Files");
    // The name is translated, so the default folder can differ with the interface language.
    directory.append(kvr::tr(kvr::getSoftwareModuleLongName(moduleId)));
    return directory;
}

void SelectDirectoryPage::browse()
{
    guardQtEntry("SelectDirectoryPage::browse", [this] {
        // getInstallDir() is evaluated on each click, so the dialog gets the text as edited so
        // far, not the original preset.
        const WindowsPath chosen =
            FileDialog::getExistingDirectory(getInstallDir(), this, kvr::tr(u"Select installation directory"));
        // An empty path leaves the edit untouched, so what the user typed earlier is kept.
        if (!chosen.isEmpty())
            directoryEdit_->setText(chosen.getText());
    });
}

} // namespace kvr::app::installer
