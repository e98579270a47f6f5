// The wizard's pages on their own: the common title bar, the agreement page's Next,
// the directory page's preset and Browse, the final page, and the shortcut page with
// its boxes and the shortcuts it creates, read back by lnkinfo.

#include "support/InstallerFixture.h"

#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/app/installer/FinalPage.h"
#include "kvr/app/installer/LicenseAgreementPage.h"
#include "kvr/app/installer/LinkPage.h"
#include "kvr/app/installer/SelectDirectoryPage.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/win32/com/Messages.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/widgets/LineEdit.h"
#include "kvr/ui/qt/base/LicenseAgreementWidget.h"

#include "support/GuiTestSupport.h"
#include "support/Raises.h"
#include "support/ScriptedFileChooser.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace installertest;
using namespace kvr::app::installer;
using kvr::app::install::InstallScript;
using kvr::app::install::WindowsDirectoriesTemplate;
using kvr::os::FileSystem;
using kvr::os::WindowsPath;

// The pages take an InstallScript, so the test's Script is turned into its array form and a fresh
// InstallScript is filled from that array. The pages therefore read what fromArray made of the
// record, not the record itself.
SmartPointer<InstallScript> scriptOf(const Script& script)
{
    auto result = makeSmartPointer<InstallScript>();
    result->fromArray(*toArray(script), false);
    return result;
}

// A wizard holding the page under test and a page after it, so that Next exists.
struct PageHost {
    // The factory receives the wizard as parent, because the page has to belong to the wizard that
    // shows it.
    explicit PageHost(const std::function<QWizardPage*(QWidget*)>& make)
    {
        // QWizard's default style depends on the platform; a fixed one keeps layout and
        // screenshots comparable.
        wizard.setWizardStyle(QWizard::ClassicStyle);
        page = make(&wizard);
        wizard.setPage(1, page);
        wizard.setPage(2, new QWizardPage);
        wizard.resize(500, 450);
        // Showing a QWizard for the first time starts it at its lowest page id, here 1, so the
        // page under test is current and the buttons reflect its state.
        wizard.show();
    }
    kvr::ui::qt::Wizard wizard;
    // Not owned here: the wizard deletes the page, so the pointer is good only while the host
    // lives.
    QWizardPage* page = nullptr;
};

class Pages : public testsupport::PrefixTest {};

TEST_F(Pages, EveryPageHasTheTitleBarOverItsOwnWidgets)
{
    // The table holds factories instead of pages, since each page can be made only once its host's
    // wizard exists.
    const struct {
        const char* screenshot;
        const char* title;
        std::function<QWizardPage*(QWidget*)> make;
    } pages[] = {
        {"installer-agreement-page", "License agreement",
         [](QWidget* parent) { return new LicenseAgreementPage(u"Licence text", parent); }},
        {"installer-directory-page", "Select installation directory",
         [](QWidget* parent) { return new SelectDirectoryPage(2, WindowsPath(), parent); }},
        {"installer-final-page", "Installation has finished",
         [](QWidget* parent) { return new FinalPage(scriptOf({}), parent); }},
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.title);
        PageHost host(c.make);
        auto* frame = host.page->findChild<kvr::ui::qt::Frame*>(QStringLiteral("titleFrame"));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->styleSheet().toStdU16String(), InstallationWizardMainPage::titleFrameStyleSheet);
        const QList<QLabel*> labels = frame->findChildren<QLabel*>();
        // Must stop the test on a mismatch, because both labels are indexed below. findChildren
        // keeps the order of the children, so the title is expected first and the picture second.
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(labels[0]->text(), QString::fromLatin1(c.title));
        EXPECT_TRUE(labels[0]->font().bold());
        // The colour group is named explicitly, so the result does not depend on whether the test
        // window has the focus.
        EXPECT_EQ(labels[0]->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::white));
        EXPECT_FALSE(labels[1]->pixmap().isNull());
        EXPECT_TRUE(kvr::test::saveScreenshot(host.wizard, QString::fromLatin1(c.screenshot)));
    }
}

TEST_F(Pages, NextOnTheAgreementPageFollowsTheAcceptance)
{
    PageHost host([](QWidget* parent) { return new LicenseAgreementPage(u"Licence text", parent); });
    // This button belongs to QWizard, which enables it from the current page's isComplete() and
    // looks again when the page emits completeChanged. Checking it beside isComplete() also proves
    // that the page sends the signal.
    QAbstractButton* next = host.wizard.button(QWizard::NextButton);
    auto* agreement = host.page->findChild<kvr::ui::qt::base::LicenseAgreementWidget*>();
    ASSERT_TRUE(agreement);
    EXPECT_FALSE(next->isEnabled());
    // The middle step withdraws the acceptance and the last one gives it again, so a page that
    // only ever switches Next on would fail.
    for (bool accepted : {true, false, true}) {
        agreement->setAccepted(accepted);
        EXPECT_EQ(host.page->isComplete(), accepted);
        EXPECT_EQ(next->isEnabled(), accepted);
    }
}

TEST_F(Pages, TheDirectoryPageStartsFromTheScriptsTemplate)
{
    const std::u16string programFiles = FileSystem::getProgramFilesDirectory().getText();
    const std::u16string commonData = FileSystem::getCommonAppDataDirectory().getText();
    // With an empty root the expected texts would shrink to the likes of \Vantrel, and a page
    // built on the same empty root could still match them.
    ASSERT_FALSE(programFiles.empty());
    const struct {
        const char16_t* directoryTemplate;
        std::u16string shown;
    } cases[] = {
        {u"", programFiles + u"\\Vantrel"},
        {u"$${COMMON_APPDATA}\\Vorn", commonData + u"\\Vorn"},
        {u"Sub\\Folder", programFiles + u"\\Vantrel\\Sub\\Folder"},
        {u"D:\\Measuring", u"D:\\Measuring"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.directoryTemplate).toStdString());
        SelectDirectoryPage page(2, WindowsPath(c.directoryTemplate), nullptr);
        EXPECT_EQ(page.directoryEdit()->text().toStdU16String(), c.shown);
        EXPECT_EQ(page.getInstallDir().getText(), c.shown);
    }
    // The static default has to agree with what the page shows for an empty template.
    EXPECT_EQ(SelectDirectoryPage::getDefaultInstallDir(2).getText(), programFiles + u"\\Vantrel");
}

TEST_F(Pages, BrowseTakesTheChosenDirectoryAndACancelKeepsTheText)
{
    makeDirectory("Chosen");
    SelectDirectoryPage page(2, WindowsPath(u"C:\\Start"), nullptr);
    auto* browse = page.findChild<kvr::ui::qt::PushButton*>();
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->text(), "Browse...");
    {
        // A null string is what a Qt file dialog returns on cancel. The inner block ends this
        // chooser before the next one is set up.
        kvr::test::ScriptedChooser chooser{{QString()}};
        browse->click();
        ASSERT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].caption, "Select installation directory");
        // The chooser works on host paths while the page shows Windows paths, so the start
        // directory arrives converted.
        EXPECT_EQ(chooser.calls[0].path, QString::fromStdString(FileSystem::toHostPath(WindowsPath(u"C:\\Start"))));
        EXPECT_EQ(page.getInstallDir().getText(), u"C:\\Start");
    }
    // The answer is a host path too; the page has to turn it back into C:\Chosen.
    kvr::test::ScriptedChooser chooser{{QString::fromStdString(prefix.host("Chosen"))}};
    browse->click();
    EXPECT_EQ(page.getInstallDir().getText(), u"C:\\Chosen");
}

TEST_F(Pages, TheFinalPageSaysTheInstallationIsComplete)
{
    FinalPage page(scriptOf({}), nullptr);
    bool found = false;
    // The title bar brings labels of its own, so one label must match in both text and alignment;
    // which one does not matter.
    for (QLabel* label : page.findChildren<QLabel*>())
        found |= label->text() == "Installation completed" && label->alignment() == Qt::AlignCenter;
    EXPECT_TRUE(found);
}

// --- shortcut page --------------------------------------------------------------------

LinkRecord vantrelLink(std::vector<std::u16string> destinations)
{
    // The file is relative and the arguments hold a quoted variable, so the shortcut is right only
    // after the install directory is put in front and the variable expanded.
    return {u"Vantrel", u"bin\\Vorn.exe", u"/log \"$${PROGRAM_FILES}\"", u"", u"", std::move(destinations)};
}

TEST_F(Pages, TheLinkPageShowsABoxForEveryKindInUse)
{
    const struct {
        const char* name;
        std::vector<std::u16string> destinations;
        // Program group and desktop start checked, the start menu unchecked. Destinations of other
        // kinds, such as $${SENDTO} or a plain path, get no box.
        int programs, desktop, startMenu; // -1 no box, else the initial state
    } cases[] = {
        {"desktop and program group", {u"$${DESKTOP}", u"$${PROGRAMS}\\Vantrel"}, 1, 1, -1},
        {"start menu only", {u"$${STARTMENU}"}, -1, -1, 0},
        {"other kinds only", {u"$${SENDTO}", u"C:\\Links"}, -1, -1, -1},
    };
    // Folds a missing box and its check state into one number, so a null pointer compares as -1
    // instead of being dereferenced.
    auto state = [](kvr::ui::qt::CheckBox* box) { return box ? int(box->isChecked()) : -1; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        script.links = {vantrelLink(c.destinations)};
        LinkPage page(scriptOf(script), nullptr);
        EXPECT_EQ(state(page.programGroupBox()), c.programs);
        EXPECT_EQ(state(page.desktopBox()), c.desktop);
        EXPECT_EQ(state(page.startMenuBox()), c.startMenu);
    }
    Script script;
    script.links = {vantrelLink({u"$${DESKTOP}", u"$${PROGRAMS}\\Vantrel", u"$${STARTMENU}"})};
    PageHost host([&](QWidget* parent) { return new LinkPage(scriptOf(script), parent); });
    EXPECT_TRUE(kvr::test::saveScreenshot(host.wizard, "installer-link-page"));
}

class Shortcuts : public InstallerFixture {
protected:
    WindowsPath expanded(const std::u16string& pathTemplate) const
    {
        return WindowsDirectoriesTemplate(installDir).expand(WindowsPath(pathTemplate), false);
    }
    bool shortcutIn(const std::u16string& folderTemplate)
    {
        // The file name comes from the link's name, so this finds only links called Vantrel.
        return FileSystem::isFile(expanded(folderTemplate) + std::u16string(u"Vantrel.lnk"));
    }
    // lnkinfo's report of the shortcut, or empty without the tool.
    std::string lnkinfo(const std::u16string& folderTemplate)
    {
        const std::string path = FileSystem::toHostPath(expanded(folderTemplate) + std::u16string(u"Vantrel.lnk"));
        // EXPECT is needed because ASSERT returns without a value, which a function returning a
        // string cannot do. The output is read from tool.log.
        EXPECT_EQ(run("lnkinfo '" + path + "'"), 0) << read("tool.log");
        return read("tool.log");
    }

    const WindowsPath installDir{u"C:\\Target"};
};

TEST_F(Shortcuts, OneShortcutPerChosenKindInItsFirstDestination)
{
    Script script;
    // Two destinations lie under $${PROGRAMS} to show that only the first of a kind is used, and
    // $${SENDTO} has no box that could choose it.
    script.links = {vantrelLink({u"$${DESKTOP}", u"$${PROGRAMS}\\Vantrel", u"$${PROGRAMS}\\Second",
                                 u"$${STARTMENU}\\Vantrel", u"$${SENDTO}"})};
    const struct {
        const char* name;
        bool programs, desktop, startMenu;
    } cases[] = {
        {"as offered", true, true, false},
        {"desktop unchecked", true, false, false},
        {"start menu checked", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shortcuts left by the previous case would otherwise be found again and hide a box that
        // was ignored.
        run("rm -rf '" + prefix.host("users") + "'");
        LinkPage page(scriptOf(script), nullptr);
        page.setInstallDir(installDir);
        // The three pointers are not null here, because the link has a destination of each kind.
        page.programGroupBox()->setChecked(c.programs);
        page.desktopBox()->setChecked(c.desktop);
        page.startMenuBox()->setChecked(c.startMenu);
        page.createLinks();
        EXPECT_EQ(shortcutIn(u"$${PROGRAMS}\\Vantrel"), c.programs);
        EXPECT_EQ(shortcutIn(u"$${DESKTOP}"), c.desktop);
        EXPECT_EQ(shortcutIn(u"$${STARTMENU}\\Vantrel"), c.startMenu);
        EXPECT_FALSE(shortcutIn(u"$${PROGRAMS}\\Second"));
        EXPECT_FALSE(shortcutIn(u"$${SENDTO}"));
    }
}

TEST_F(Shortcuts, LnkinfoReadsTargetWorkingDirectoryArgumentsAndDescription)
{
    if (!haveTool("lnkinfo"))
        GTEST_SKIP() << "lnkinfo is not installed (scripts/setup installs it)";
    Script script;
    LinkRecord withFolder = vantrelLink({u"$${DESKTOP}"});
    withFolder.name = u"Readme";
    withFolder.file = u"$${COMMON_DOCUMENTS}\\Readme.txt";
    withFolder.workingDirectory = u"docs";
    withFolder.arguments = u"";
    // Both links share the desktop box, which starts checked, so createLinks() writes both without
    // any box being touched.
    script.links = {vantrelLink({u"$${DESKTOP}"}), withFolder};
    LinkPage page(scriptOf(script), nullptr);
    page.setInstallDir(installDir);
    page.createLinks();

    const std::string programFiles = kvr::StringConverter::toUtf8(FileSystem::getProgramFilesDirectory().getText());
    const std::string vantrel = lnkinfo(u"$${DESKTOP}");
    EXPECT_NE(vantrel.find("C:\\Target\\bin\\Vorn.exe"), std::string::npos) << vantrel;
    // The line break at the end matters: it tells C:\Target itself from a folder below it such as
    // C:\Target\bin.
    EXPECT_NE(vantrel.find("Working directory\t\t: C:\\Target\n"), std::string::npos) << vantrel;
    EXPECT_NE(vantrel.find("/log \"" + programFiles + "\""), std::string::npos) << vantrel;
    // The description is made from the link's name, hence Starts Readme for the second link.
    EXPECT_NE(vantrel.find("Starts Vantrel"), std::string::npos) << vantrel;

    // The lnkinfo() helper looks only for Vantrel.lnk, so the second shortcut is read by hand.
    const std::string path =
        FileSystem::toHostPath(expanded(u"$${DESKTOP}") + std::u16string(u"Readme.lnk"));
    ASSERT_EQ(run("lnkinfo '" + path + "'"), 0) << read("tool.log");
    const std::string readme = read("tool.log");
    const std::string documents =
        kvr::StringConverter::toUtf8(FileSystem::getSpecialFolder(kvr::os::FolderCommonDocuments).getText());
    EXPECT_NE(readme.find(documents + "\\Readme.txt"), std::string::npos) << readme;
    EXPECT_NE(readme.find("C:\\Target\\docs"), std::string::npos) << readme;
    EXPECT_NE(readme.find("Starts Readme"), std::string::npos) << readme;
}

TEST_F(Shortcuts, AFolderOrAShortcutThatCannotBeWrittenIsAnError)
{
    Script script;
    script.links = {vantrelLink({u"$${DESKTOP}\\Blocked"})};
    LinkPage page(scriptOf(script), nullptr);
    page.setInstallDir(installDir);
    const WindowsPath folder = expanded(u"$${DESKTOP}\\Blocked");
    // A file where the folder should be: the folder cannot be made.
    FileSystem::createPath(expanded(u"$${DESKTOP}"));
    // write() is given a path relative to drive C, so the drive's host directory and the separator
    // after it are cut off. With a drive at /p/drive_c, ten characters long, /p/drive_c/x becomes
    // x.
    write(FileSystem::toHostPath(folder).substr(prefix.driveC().size() + 1), "file");
    EXPECT_TRUE(testsupport::raisedBy([&] { page.createLinks(); }));
    // A folder where the shortcut should be: the save fails and says so.
    FileSystem::deleteFile(folder);
    // The blocking file had to go first. createPath then makes the folder and, inside it, a
    // directory bearing the shortcut's name.
    FileSystem::createPath(folder + std::u16string(u"Vantrel.lnk"));
    // Only this second failure is tied to a particular message; the same page is used again after
    // the first one.
    EXPECT_TRUE(testsupport::raises([&] { page.createLinks(); }, kvr::os::win32::com::cat::MSG_SaveShortcutFailed));
}

} // namespace
