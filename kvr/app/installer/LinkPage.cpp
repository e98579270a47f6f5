/*
 * Offers the kinds of shortcut the script uses and creates the chosen ones during the run. The
 * constructor turns the script's destination counts into check boxes; createLinks() later reads
 * those boxes and walks through the script's links, writing up to three files for each.
 * setInstallDir() has to be called before createLinks(), since the paths are expanded against that
 * folder.
 */
#include "kvr/app/installer/LinkPage.h"

#include "kvr/Translation.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/win32/com/Com.h"
#include "kvr/os/win32/com/ShellLink.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"

namespace kvr::app::installer {

using kvr::app::install::InstallLink;
using kvr::app::install::WindowsDirectoriesTemplate;
using kvr::os::FileSystem;
using kvr::os::WindowsPath;
using kvr::os::win32::com::ShellLink;
using namespace kvr::ui::qt;

LinkPage::LinkPage(const kvr::base::SmartPointer<kvr::app::install::InstallScript>& script, QWidget* parent)
    : InstallationWizardMainPage(u"Create program shortcuts", parent), script_(script)
{
    int programs = 0, desktop = 0, startMenu = 0, other = 0;
    script_->countShortcutDestinations(programs, desktop, startMenu, other);
    // COM settles its security for the whole process, so this stands before the first ShellLink is
    // made.
    kvr::os::win32::com::initializeComSecurity();

    // Serves as a probe for whether shortcuts can be made at all; createLinks() makes its own
    // object.
    const ShellLink shellLink;
    auto addBox = [this](const char16_t* text, bool checked) {
        auto* box = new CheckBox(kvr::tr(text), this);
        box->setChecked(checked);
        pageLayout()->addWidget(box);
        return box;
    };
    // A kind with a count of 0 gets no box, and without a valid ShellLink none is made. The
    // pointers then stay null, which createLinks() treats like a cleared box.
    if (shellLink.isValid()) {
        if (programs != 0)
            programGroupBox_ = addBox(u"Create shortcuts in the program group", true);
        if (desktop != 0)
            desktopBox_ = addBox(u"Create shortcuts on the desktop", true);
        // Unlike the other two, this box starts cleared, so start menu shortcuts need the user's
        // choice.
        if (startMenu != 0)
            startMenuBox_ = addBox(u"Create shortcuts in the start menu", false);
    }
    messageLabel_ = new Label(this);
    pageLayout()->addWidget(messageLabel_);
    pageLayout()->addItem(new SpacerItem(0, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    if (!shellLink.isValid())
        messageLabel_->setText(kvr::tr(u"Shortcuts cannot be created."));
}

void LinkPage::createLinks()
{
    // Returns without an error, as the page has already told the user that shortcuts cannot be
    // created.
    ShellLink shellLink;
    if (!shellLink.isValid())
        return;
    const bool programs = programGroupBox_ && programGroupBox_->isChecked();
    const bool desktop = desktopBox_ && desktopBox_->isChecked();
    const bool startMenu = startMenuBox_ && startMenuBox_->isChecked();
    const WindowsDirectoriesTemplate directories(installDir_);
    const std::uint32_t count = script_->getLinkCount();
    for (std::uint32_t index = 0; index < count; ++index)
        createShortcutsForLink(directories, *script_->getLink(index), shellLink, programs, desktop, startMenu);
}

void LinkPage::createShortcutsForLink(const WindowsDirectoriesTemplate& directories, const InstallLink& link,
                                      ShellLink& shellLink, bool programs, bool desktop, bool startMenu)
{
    // The same ShellLink serves every link in turn, so each field is set anew, even to an empty
    // value; a field left out would carry over from the link before.
    shellLink.setPath(directories.expand(link.getFile(), true));
    shellLink.setArguments(directories.expand(link.getArguments(), 1));
    shellLink.setWorkingDirectory(directories.expand(link.getWorkingDirectory(), true));
    shellLink.setIconLocation(directories.expand(link.getIconFile(), false),
                              static_cast<std::int32_t>(link.getIconIndex()));
    shellLink.setDescription(link.getDescription());

    // The kinds are independent. With programs and desktop chosen, a link that has both
    // destinations is saved twice, and one that has just a desktop destination is saved once.
    if (programs && link.programsDestinationExists())
        saveShortcut(directories.expand(WindowsPath(link.getProgramsDestination()), false), link.getName(), shellLink);
    if (desktop && link.desktopDestinationExists())
        saveShortcut(directories.expand(WindowsPath(link.getDesktopDestination()), false), link.getName(), shellLink);
    if (startMenu && link.startMenuDestinationExists())
        saveShortcut(directories.expand(WindowsPath(link.getStartMenuDestination()), false), link.getName(),
                     shellLink);
}

void LinkPage::saveShortcut(const WindowsPath& folder, const std::u16string& name, ShellLink& shellLink)
{
    if (!FileSystem::isDirectory(folder))
        FileSystem::createPath(folder);
    // The save raises when the file cannot be written, so that a missing shortcut is
    // never taken for a created one.
    shellLink.save(folder + (name + u".lnk"), true);
}

} // namespace kvr::app::installer
